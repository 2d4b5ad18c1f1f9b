'use strict';
// A room of either game: config, seats, robots, ready and start, the rounds,
// scores, the dissolve vote, kick, take-over, chat and emoji, and the per-user
// table messages with their push counters. The round itself is the game's, a
// module chosen by the config's "sceneId" (games.js): the regional mahjong
// ("qemo", qemo.js) or Shui Yu ("sy", sy/game.js).
//
//   const room = createRoom(config, seed, options)
//     config  (flat, as the create-room window sends it; every member optional):
//             sceneId ("qemo"), roomType 1 private / 2 gold / 3 practice (1),
//             ownerUid, and the game's own (see its normalize)
//     seed    a number or a text: the walls, dice and robot choices follow from it
//     options now() ms clock (Date.now), code (room id text, drawn from the seed),
//             turnSeconds (15), robotDelay seconds before a robot moves (0: at
//             once, inside the call that made the move due), robotUidBase (900000),
//             walls(roundNo, {hasZi, rng, seats}) -> a wall (tiles.buildWall) to rig
//
// Every call below returns {code, pushes: [{uid, route, msg}], ...}: the table
// messages to push now, each already numbered for its user ("pushCounts"). The
// route is "onGameRoomUpdated" (updates) or "onGameRoomAction" (chat, emoji).
// A stale, repeated or disallowed action (a kick or a robot from anyone but the
// owner, say) answers 200 and changes nothing, since the client takes any other
// answer to a table action as a way back to the lobby; code 500 means the user has
// no seat here.
//
//   room.join(uid, {nickname, avatar, sex, location?})  seat the user (or resend the table
//                                            to a seated one); the first is owner
//   room.addRobot()                          a robot in the first free seat
//   room.act(uid, type, action)              the "game.handler.action" types:
//     ready, start (owner: robots fill the free seats), addRobot (owner), updateRobot,
//     the game's own (mahjong: play {cards}, make {id, turn}), sync {inited, pushCount}, leave, kick {uid}
//     (owner, before the first deal; the answer names "kicked"), vote {id, value},
//     takeOver, cancelTakenOver, focus {on}, chat {type, ...}, emoji {type, target}
//   room.tick()                              time-outs (turn, vote) and delayed robots
//   room.view(uid)       the server's own view of that user's table
//   room.endView(uid, n) that view as it was when round n ended (the round's last
//                        message applied), with the user's push count then; null
//                        for a round not ended or a user without a seat then
//   room.history(uid)    messages sent to uid since its last initial message
//   room.rounds          [{round, players: [{uid, nickname, score, ...the game's}]}]
//   room.finalResult()   null until the last round ended, then the totals
//   room.over            the last round ended or the room was dissolved

const { createRandom } = require('./random');
const views = require('./views');
const { gameOf } = require('./games');
const { UPDATED } = require('./round');

const ACTED = 'onGameRoomAction';
const VOTE_SECONDS = 30;

// The config as the room keeps it: the game's own members and the room's.
function normalize(config) {
  const c = config || {};
  const game = gameOf(c.sceneId);
  const n = Number(c.roomType);
  const roomType = c.roomType === undefined || c.roomType === null || c.roomType === '' || !Number.isInteger(n) ? 1 : Math.min(3, Math.max(1, n));
  return Object.assign(game.normalize(c), { roomType });
}

function dateText(ms) {
  const d = new Date(ms);
  const p = (n) => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate()) + ' '
    + p(d.getHours()) + ':' + p(d.getMinutes()) + ':' + p(d.getSeconds());
}

// A message as a record holds it: a copy whose booleans are 0 or 1 (the record's
// encoding has no booleans).
function recorded(msg) {
  return JSON.parse(JSON.stringify(msg, (key, value) => (typeof value === 'boolean' ? (value ? 1 : 0) : value)));
}

class Room {
  constructor(config, seed, options = {}) {
    this.game = gameOf(config && config.sceneId);
    this.config = normalize(config);
    this.configDic = views.dic(this.config);
    this.rng = createRandom(seed);
    this.options = Object.assign({ turnSeconds: 15, robotDelay: 0, robotUidBase: 900000 }, options);
    this.now = this.options.now || Date.now;
    this.code = this.options.code || String(100000 + this.rng.int(900000));
    this.recordId = 'record-' + this.code;
    this.createdText = dateText(this.now());
    this.ownerUid = config && config.ownerUid ? Number(config.ownerUid) : 0;
    this.seats = new Array(this.config.maxPlayers).fill(null);
    this.totals = new Array(this.config.maxPlayers).fill(0);
    this.users = new Map();
    this.outbox = [];
    this.round = null;
    this.roundNo = 1;
    this.played = 0;
    this.banker = 0;
    this.turn = 0;
    this.deadline = 0;
    this.autoAt = 0;
    this.robotSeq = 0;
    this.vote = null;
    this.voteSeq = 0;
    this.lastFinished = null;
    this.rounds = [];
    // Per ended round: uid -> {view, pushCount} at its end. Kept for tests that compare
    // a client's table with the server's after the next round has been dealt.
    this.ends = [];
    // A private room's round under way as the recorder sees it, and the ended rounds'
    // records not taken yet: [{round, records}].
    this.recording = null;
    this.replays = [];
    this.over = false;
    this.game.setup(this);
  }

  // ---- public calls ----

  join(uid, profile) {
    uid = Number(uid);
    const p = profile && typeof profile === 'object' ? profile : {};
    const seated = this.seatIndex(uid);
    if (seated >= 0) {
      this.deliver(seated, UPDATED, views.initial(this, seated));
      return this.done();
    }
    const free = this.seats.indexOf(null);
    if (!uid || free < 0 || this.started()) return { code: 500, pushes: [] };
    const location = p.location && typeof p.location === 'object' && !Array.isArray(p.location) ? p.location : undefined;
    this.seat(free, { uid, nickname: String(p.nickname || 'player' + uid), avatar: String(p.avatar || ''), sex: Number(p.sex) || 0, robot: false, location });
    if (!this.ownerUid) this.ownerUid = uid;
    return this.done();
  }

  addRobot() {
    this.addRobotSeat();
    this.startIfReady();
    this.settle();
    return this.done();
  }

  act(uid, type, action) {
    uid = Number(uid);
    const seat = this.seatIndex(uid);
    if (seat < 0) return { code: 500, pushes: [] };
    const a = action && typeof action === 'object' ? action : {};
    // Only the table's own handlers: a type such as "__proto__" names nothing.
    const own = this.game.actions;
    const handler = typeof type !== 'string' ? null
      : Object.hasOwn(own, type) ? own[type] : Object.hasOwn(ACTIONS, type) ? ACTIONS[type] : null;
    const extra = handler ? handler.call(this, seat, a) : null;
    this.settle();
    return Object.assign(this.done(), extra || {});
  }

  tick() {
    const now = this.now();
    if (this.vote && this.vote.state === 0 && now >= this.vote.deadline) {
      this.vote.values.forEach((v, i) => { if (v === 0 && this.vote && this.vote.state === 0) this.answerVote(i, this.vote.id, 1); });
    }
    this.game.tick(this, now);
    this.settle();
    return this.done();
  }

  view(uid) {
    return this.game.view(this, this.seatIndex(Number(uid)));
  }

  endView(uid, roundNo) {
    const end = this.ends[Number(roundNo) - 1];
    const entry = end && end.get(Number(uid));
    return entry ? JSON.parse(JSON.stringify(entry)) : null;
  }

  history(uid) {
    const u = this.users.get(Number(uid));
    return u ? u.history.map((h) => ({ route: h.route, msg: JSON.parse(h.text) })) : [];
  }

  finalResult() {
    if (!this.over) return null;
    return {
      code: this.code,
      rounds: this.played,
      players: this.seats.map((s, i) => s && { uid: s.uid, nickname: s.nickname, score: this.totals[i], ...this.game.totalsOf(this, i) }).filter(Boolean),
    };
  }

  // ---- used by the round and the views ----

  state() { return this.game.state(this); }
  timeLeft() { return this.game.timeLeft(this); }
  roundOver() { return this.game.roundOver(this); }

  nextTurn() {
    this.turn++;
    this.deadline = this.now() + this.options.turnSeconds * 1000;
    this.autoAt = this.now() + this.options.robotDelay * 1000;
  }

  // One message per seated user, built for that user's seat (null: none); and, while a
  // round is recorded, the recorder's.
  send(route, build) {
    this.seats.forEach((s, i) => {
      if (!s) return;
      const body = build(i);
      if (body) this.deliver(i, route, body);
    });
    if (this.recording) {
      const body = build(views.RECORDER);
      if (body) this.recording.push(recorded(Object.assign({ id: this.code, timestamp: this.now() }, body)));
    }
  }

  // From a private room's deal on, every table message as the recorder sees it.
  startRecord() {
    this.recording = this.config.roomType === 1 ? [] : null;
  }

  // The ended rounds' records since the last call: [{round, records}].
  takeReplays() {
    const taken = this.replays;
    this.replays = [];
    return taken;
  }

  // An update for everyone: the parts of `build(viewer)` with the controls and
  // the viewer's open decisions, which every update repeats (one without them
  // clears the client's).
  broadcast(build) {
    this.send(UPDATED, (viewer) => {
      const msg = build(viewer);
      msg.controls = this.game.controls(this, viewer);
      const d = this.game.decisions(this, viewer);
      if (d) msg.decisions = d;
      return msg;
    });
  }

  deliver(i, route, body) {
    const seat = this.seats[i];
    const u = this.user(seat.uid);
    const msg = Object.assign({
      id: this.code,
      timestamp: this.now(),
      pushCounts: [{ uid: seat.uid, current: u.count + 1, last: u.count }],
    }, body);
    u.count++;
    if (body.init) u.history = [];
    u.history.push({ route, current: u.count, text: JSON.stringify(msg) });
    if (!seat.robot) this.outbox.push({ uid: seat.uid, route, msg });
  }

  changeScores(change) {
    change.forEach((c, i) => {
      this.totals[i] += c;
      if (this.round) this.round.delta[i] += c;
    });
    this.broadcast(() => ({
      finished: {
        type: 2,
        winners: [],
        results: this.seats.map((s, i) => ({ uid: s.uid, scores: [change[i], this.totals[i]] })),
      },
    }));
  }

  // The round ended with `change` per seat: the totals, the ready flags, the room's
  // rounds and the "finished" message, whose results are the game's resultOf(i, last);
  // playerOf(i) adds the game's members to each seat's entry of "players", roundOf(i)
  // to each seat's entry of the kept round; scores(i) is the round's whole change.
  closeRound({ change, winners, scores, resultOf, playerOf, roundOf }) {
    change.forEach((c, i) => { this.totals[i] += c; });
    this.played++;
    const last = this.played >= this.config.maxRound;
    this.seats.forEach((s, i) => { s.ready = this.auto(i); });
    const finished = {
      type: last ? 1 : 0,
      winners: winners.map((w) => this.seats[w].uid),
      results: this.seats.map((s, i) => resultOf(i, last)),
    };
    this.lastFinished = finished;
    this.rounds.push({
      round: this.played,
      players: this.seats.map((s, i) => Object.assign({ uid: s.uid, nickname: s.nickname, score: scores(i) }, roundOf ? roundOf(i) : {})),
    });
    if (last) this.over = true;
    this.autoAt = this.now() + this.options.robotDelay * 1000;
    this.broadcast(() => ({
      players: this.seats.map((s, i) => Object.assign({ uid: s.uid, ready: s.ready }, playerOf ? playerOf(i) : {})),
      finished: JSON.parse(JSON.stringify(finished)),
    }));
    if (this.recording) this.replays.push({ round: this.played, records: this.recording });
    this.recording = null;
    this.keepEnd(this.played);
  }

  finishRound(r) {
    this.game.finishRound(this, r);
  }

  // The views of the round that just ended, for every seated human.
  keepEnd(roundNo) {
    const end = new Map();
    for (const s of this.seats) {
      if (s && !s.robot) end.set(s.uid, { view: this.view(s.uid), pushCount: this.user(s.uid).count });
    }
    this.ends[roundNo - 1] = end;
  }

  // ---- seats ----

  started() { return this.played > 0 || this.round !== null; }
  seatIndex(uid) { return uid ? this.seats.findIndex((s) => s && s.uid === uid) : -1; }
  auto(i) { const s = this.seats[i]; return Boolean(s && (s.robot || s.takenOver)); }

  user(uid) {
    if (!this.users.has(uid)) this.users.set(uid, { count: 0, history: [] });
    return this.users.get(uid);
  }

  seat(i, occupant) {
    this.seats[i] = Object.assign({ ready: occupant.robot, takenOver: false, focus: true }, occupant);
    this.send(UPDATED, (viewer) => (viewer === i ? views.initial(this, viewer) : null));
    this.broadcastSeat(i, { exceptSeat: i });
  }

  broadcastSeat(i, { exceptSeat = -1 } = {}) {
    const s = this.seats[i];
    this.send(UPDATED, (viewer) => {
      if (viewer === exceptSeat) return null;
      const msg = { seats: [views.seatOf(this, i)], controls: this.game.controls(this, viewer) };
      if (s) msg.players = [{ uid: s.uid, ready: s.ready, status: this.game.status(this, i) }];
      const d = this.game.decisions(this, viewer);
      if (d) msg.decisions = d;
      return msg;
    });
  }

  addRobotSeat() {
    const free = this.seats.indexOf(null);
    if (free < 0 || this.started()) return false;
    const n = ++this.robotSeq;
    this.seat(free, { uid: this.options.robotUidBase + n, nickname: '机器人' + n, avatar: '', sex: 1 + (n % 2), robot: true });
    return true;
  }

  unseat(i) {
    this.seats[i] = null;
    this.broadcastSeat(i);
  }

  canStart() {
    return !this.over && !(this.vote && this.vote.state === 0) && this.game.roundOver(this)
      && this.seats.every((s) => s && s.ready);
  }

  startIfReady() {
    if (!this.canStart()) return;
    if (this.played === 0) {
      const owner = this.seatIndex(this.ownerUid);
      this.banker = owner >= 0 ? owner : 0;
    }
    this.roundNo = this.played + 1;
    this.lastFinished = null;
    this.game.begin(this);
  }

  // ---- robots and taken-over players ----

  settle() {
    for (let guard = 0; guard < 1000000; guard++) {
      if (this.options.robotDelay > 0 && this.now() < this.autoAt) return;
      const step = this.autoStep();
      if (!step) return;
      step();
    }
    throw new Error('the robots do not come to rest');
  }

  autoStep() {
    const v = this.vote;
    if (v && v.state === 0) {
      const i = v.values.findIndex((value, k) => value === 0 && this.auto(k));
      return i >= 0 ? () => this.answerVote(i, v.id, 1) : null;
    }
    if (this.canStart()) return () => this.startIfReady();
    return this.game.autoStep(this);
  }

  // ---- the vote ----

  startVote(seat) {
    this.vote = {
      id: 'vote-' + this.code + '-' + (++this.voteSeq),
      state: 0,
      info: ['申请解散房间', this.seats[seat].nickname + '申请解散房间，是否同意？'],
      options: [{ text: '同意', auto: VOTE_SECONDS, value: 1 }, { text: '拒绝', auto: 0, value: 2 }],
      values: this.seats.map((s, i) => (i === seat ? 1 : 0)),
      deadline: this.now() + VOTE_SECONDS * 1000,
    };
    this.autoAt = this.now() + this.options.robotDelay * 1000;
    this.broadcast(() => ({ vote: views.vote(this) }));
  }

  answerVote(seat, id, value) {
    const v = this.vote;
    if (!v || v.state !== 0 || id !== v.id || v.values[seat] !== 0) return;
    v.values[seat] = Number(value) === 1 ? 1 : 2;
    if (v.values.includes(2)) v.state = 2;
    else if (v.values.every((x) => x === 1)) v.state = 1;
    if (v.state === 1) {
      this.dissolve();
      return;
    }
    this.broadcast(() => ({ vote: views.vote(this) }));
    if (v.state !== 0) this.vote = null;
  }

  // The vote passed: the room ends here with the totals so far.
  dissolve() {
    const r = this.round;
    this.game.stop(this);
    this.over = true;
    const finished = {
      type: 1,
      winners: [],
      results: this.seats.map((s, i) => Object.assign({ uid: s.uid, scores: [this.game.roundChange(this, i), this.totals[i]] }, this.game.cutResult(this, i))),
    };
    this.lastFinished = finished;
    this.broadcast(() => ({ vote: views.vote(this), finished: JSON.parse(JSON.stringify(finished)) }));
    this.vote = null;
    // A round cut short by the vote ends there.
    if (r && this.ends.length < this.roundNo) this.keepEnd(this.roundNo);
  }

  done() {
    const pushes = this.outbox;
    this.outbox = [];
    return { code: 200, pushes };
  }
}

// The action handlers, called with the room as `this`, the actor's seat and the
// action's arguments; anything out of turn or out of place is ignored.
const ACTIONS = {
  ready(seat) {
    const s = this.seats[seat];
    if (s.ready || !this.canStartLater()) return;
    s.ready = true;
    this.broadcast(() => ({ players: [{ uid: s.uid, ready: true }] }));
    this.startIfReady();
  },
  start(seat) {
    if (this.seats[seat].uid !== this.ownerUid || this.started()) return;
    while (this.addRobotSeat()) { /* fill every free seat */ }
    ACTIONS.ready.call(this, seat);
  },
  addRobot(seat) {
    // Every player sees the robot button: only the owner's adds a robot.
    if (this.seats[seat].uid !== this.ownerUid) return;
    if (this.addRobotSeat()) this.startIfReady();
  },
  updateRobot() {},
  sync(seat, a) {
    const s = this.seats[seat];
    const u = this.user(s.uid);
    const from = Number(a.pushCount);
    const held = u.history.filter((h) => h.current > from);
    if (a.inited === true && Number.isInteger(from) && from <= u.count && (held.length > 0 || from === u.count)) {
      if (!s.robot) for (const h of held) this.outbox.push({ uid: s.uid, route: h.route, msg: JSON.parse(h.text) });
      return;
    }
    this.deliver(seat, UPDATED, views.initial(this, seat));
  },
  leave(seat) {
    const s = this.seats[seat];
    if (!this.started()) {
      this.unseat(seat);
      return { left: s.uid };
    }
    if (this.over) return;
    if (this.config.roomType === 1) {
      if (!this.vote) this.startVote(seat);
      return;
    }
    ACTIONS.takeOver.call(this, seat);
  },
  kick(seat, a) {
    // Every player sees the kick button: only the owner's kick may remove anyone.
    if (this.seats[seat].uid !== this.ownerUid) return;
    const target = this.seatIndex(Number(a.uid));
    if (this.started() || target < 0 || target === seat) return;
    const uid = this.seats[target].uid;
    this.unseat(target);
    return { kicked: uid };
  },
  vote(seat, a) {
    if (this.vote) this.answerVote(seat, String(a.id), a.value);
  },
  takeOver(seat) {
    const s = this.seats[seat];
    if (s.takenOver || s.robot) return;
    s.takenOver = true;
    this.broadcast(() => ({ players: [{ uid: s.uid, status: this.game.status(this, seat) }] }));
  },
  cancelTakenOver(seat) {
    const s = this.seats[seat];
    if (!s.takenOver) return;
    s.takenOver = false;
    this.broadcast(() => ({ players: [{ uid: s.uid, status: this.game.status(this, seat) }] }));
  },
  focus(seat, a) {
    this.seats[seat].focus = a.on !== false && a.on !== 0;
    this.broadcastSeat(seat);
  },
  chat(seat, a) {
    const fields = {};
    for (const key of ['type', 'key', 'url', 'fileName', 'duration']) if (a[key] !== undefined) fields[key] = a[key];
    if (typeof fields.type !== 'string') return;
    const entry = Object.assign({ uid: this.seats[seat].uid }, views.dic(fields));
    this.send(ACTED, () => ({ action: { type: 'chat', players: [entry] } }));
  },
  emoji(seat, a) {
    if (typeof a.type !== 'string') return;
    const target = Number(a.target) || 0;
    // The dic's "type" is the emoji; the action's own "type" names the relay.
    const action = Object.assign({ type: 'emoji' }, views.dic({ type: a.type, source: this.seats[seat].uid, target }));
    this.send(ACTED, () => ({ action }));
  },
};

Room.prototype.canStartLater = function canStartLater() {
  return !this.over && this.game.roundOver(this);
};

function createRoom(config, seed, options) {
  return new Room(config, seed, options);
}

module.exports = { createRoom, Room, normalize, UPDATED, ACTED };
