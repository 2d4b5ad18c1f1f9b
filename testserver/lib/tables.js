'use strict';
// The game server's tables: the rooms of lib/game behind the framework. One instance
// per game worker (module state), used by its handler (table actions), its remote
// (the lobby's room requests) and app.js (the control commands).
//
//   tables.start({send, settings})  send(uid, sid, route, msg) delivers one push to a
//                                   client session; settings: the scenario's "game"
//                                   {seed, robotDelay, turnSeconds, tickMs}
//   tables.address(uid, to)          where uid's pushes go: {uid: session uid, sid: frontend}
//   tables.create / join / match    the lobby's room requests (see each)
//   tables.act(uid, type, action)   a table action -> {code}; the actor's pushes wait
//                                   for release(uid), once the answer is sent
//   tables.release(uid)             sends the pushes held for uid since its request
//   tables.rejoin(player, to)        the lobby entry of a player seated in a running room
//   tables.rounds(recordId)         the rounds of the room with that record id, each with
//                                   "replay" (its file's name) once its replay file is written
//   tables.records(uid, code, last, pageSize, games)  the player's ended private rooms
//   tables.commands                 the control commands (app.js)
//
// Every push of a room goes through the fault filter. From a room request on, the
// user's pushes are held until the lobby has answered and calls release, so that the
// client reads its "goto" before the table's first message.

const { createRegistry, createFaults } = require('./game');
const replays = require('./replays');
const roomCommands = require('./room_commands');
const standings = require('./standings');

const KICKED_CMDS = [roomCommands.toast('你已被房主请出房间'), roomCommands.goto('Lobby', 'qemo')];

let registry = null;
let faults = null;
let send = null;
let timer = null;
const addresses = new Map(); // player uid -> {uid: session uid, sid: frontend id}
// player uid -> {since, pushes}: every push to a user with a room request outstanding
// waits for the release (at most HOLD_MS, should the lobby never call it).
const held = new Map();
const HOLD_MS = 3000;
// Rounds of the rooms that ended, by record id: the client asks for them after the last
// round, when the room itself is gone. The oldest go first.
const finished = new Map();
const FINISHED_KEPT = 500;
// Ended rooms by code, for the views at their rounds' ends (control "tableView"); and
// the room each player sat in last, open or ended.
const ended = new Map();
const lastRoom = new Map();
// Where replay files go (none: not written), the names written by record id and round,
// and the records of ended private rooms, oldest first.
let replayDir = null;
const replayNames = new Map();
const records = [];

function now() {
  return Date.now();
}

function start(opts) {
  const settings = opts.settings || {};
  const roomOptions = {};
  if (Number(settings.robotDelay) >= 0) roomOptions.robotDelay = Number(settings.robotDelay);
  if (Number(settings.turnSeconds) > 0) roomOptions.turnSeconds = Number(settings.turnSeconds);
  registry = createRegistry({ seed: String(settings.seed || 'qemo'), roomOptions });
  faults = createFaults();
  send = opts.send;
  replayDir = opts.replayDir || null;
  const tickMs = Number(settings.tickMs) > 0 ? Number(settings.tickMs) : 200;
  timer = setInterval(tick, tickMs);
  timer.unref();
}

function stop() {
  if (timer) clearInterval(timer);
  timer = null;
  registry = null;
  faults = null;
  addresses.clear();
  held.clear();
  finished.clear();
  ended.clear();
  lastRoom.clear();
  replayNames.clear();
  records.length = 0;
  replayDir = null;
  standings.reset();
}

function deliver(push) {
  for (const p of faults.pass(push, now())) {
    const to = addresses.get(Number(p.uid));
    if (to) send(to.uid, to.sid, p.route, p.msg);
  }
}

function dispatch(result) {
  for (const push of result.pushes || []) {
    const h = held.get(Number(push.uid));
    if (h) h.pushes.push(push);
    else deliver(push);
  }
}

function hold(uid) {
  if (!held.has(uid)) held.set(uid, { since: now(), pushes: [] });
}

function release(uid) {
  const h = held.get(uid);
  if (!h) return;
  held.delete(uid);
  h.pushes.forEach(deliver);
}

// Writes the replay files of the rounds that ended.
function writeReplays(room) {
  const taken = room.takeReplays();
  if (!replayDir || taken.length === 0) return;
  try {
    replays.write(replayDir, room.recordId, taken);
    for (const r of taken) replayNames.set(room.recordId + '#' + r.round, replays.fileName(room.recordId, r.round));
  } catch (e) {
    console.error('table ' + room.code + ': replay files not written: ' + (e && e.message));
  }
}

function ranksOf(totals) {
  return totals.map((t) => 1 + totals.filter((o) => o > t).length);
}

// A private room's record as the lobby lists it (its "config" as text).
function recordOf(room) {
  const seated = room.seats.map((s, i) => ({ s, i })).filter((e) => e.s);
  const totals = seated.map((e) => room.totals[e.i]);
  const ranks = ranksOf(totals);
  const roundsOf = (uid, sign) => room.rounds.filter((r) => r.players.some((p) => p.uid === uid && Math.sign(p.score) === sign)).length;
  return {
    _id: room.recordId,
    code: room.code,
    ownerUid: room.ownerUid,
    game: room.config.gameType || 'qemo',
    updateTime: room.createdText,
    config: JSON.stringify(room.config),
    players: seated.map((e) => ({ uid: e.s.uid, nickname: e.s.nickname, avatar: e.s.avatar || '' })),
    finalRecordData: seated.map((e, k) => ({
      uid: e.s.uid, score: totals[k], rank: ranks[k], win: roundsOf(e.s.uid, 1), lose: roundsOf(e.s.uid, -1),
    })),
  };
}

// Drops the rooms whose last round ended, keeping their rounds.
function sweep() {
  for (const room of registry.list()) writeReplays(room);
  for (const room of registry.list()) {
    standings.take(room);
    if (!room.over) continue;
    if (room.config.roomType === 1 && room.played > 0) records.push(recordOf(room));
    finished.set(room.recordId, room.rounds);
    if (finished.size > FINISHED_KEPT) finished.delete(finished.keys().next().value);
    ended.delete(room.code);
    ended.set(room.code, room);
    if (ended.size > FINISHED_KEPT) ended.delete(ended.keys().next().value);
  }
  registry.sweep();
}

function tick() {
  if (!registry) return;
  for (const room of registry.list()) {
    try {
      dispatch(room.tick());
    } catch (e) {
      console.error('table ' + room.code + ': tick failed: ' + (e && e.stack));
    }
  }
  sweep();
  for (const [uid, h] of [...held]) if (now() - h.since >= HOLD_MS) release(uid);
  for (const push of faults.due(now())) {
    const to = addresses.get(Number(push.uid));
    if (to) send(to.uid, to.sid, push.route, push.msg);
  }
}

// to {uid: the session's bound uid, sid: its frontend server id}
function address(playerUid, to) {
  const uid = Number(playerUid);
  if (!uid || !to || typeof to.uid !== 'string' || to.uid === '' || typeof to.sid !== 'string') return;
  addresses.set(uid, { uid: to.uid, sid: to.sid });
}

// player uid -> the location fixes the player sent, oldest first
const fixes = new Map();

function lastFix(uid) {
  const list = fixes.get(Number(uid));
  return list ? list[list.length - 1] : undefined;
}

function profileOf(player) {
  return { nickname: player.nickname, avatar: player.avatar, sex: player.sex, location: lastFix(player.uid) };
}

// Keeps the fix and puts it on the player's seat at the open room, for its next messages.
function locate(playerUid, fix) {
  const uid = Number(playerUid);
  if (!uid || !fix || typeof fix !== 'object' || Array.isArray(fix)) return { code: 400 };
  if (!fixes.has(uid)) fixes.set(uid, []);
  fixes.get(uid).push(fix);
  const room = registry.roomOf(uid);
  const seat = room ? room.seatIndex(uid) : -1;
  if (seat >= 0) room.seats[seat].location = fix;
  return { code: 200 };
}

// Seats the player (or resends the table to a seated one); the first table message is
// held for release. -> {code, code text of the room, record id}
function seatIn(room, player) {
  const uid = Number(player.uid);
  hold(uid);
  const result = room.join(uid, profileOf(player));
  dispatch(result);
  if (result.code !== 200) {
    release(uid);
    return { code: result.code };
  }
  lastRoom.set(uid, room);
  return { code: 200, room: room.code, recordId: room.recordId, config: room.config };
}

// The ended room uid still sits in, if its last room is one: a client that missed the
// last messages asks for them with "sync", and any action there is a stale one (200).
function endedSeat(uid) {
  const room = lastRoom.get(uid);
  return room && room.over && room.seatIndex(uid) >= 0 ? room : null;
}

// A user sits in one open room at a time: a new room request leaves the old one.
function leaveOthers(uid, keep) {
  const room = registry.roomOf(uid);
  if (room && room !== keep) dispatch(room.act(uid, 'leave', {}));
}

const tables = {
  start,
  stop,
  address,
  started: () => registry !== null,

  // player {uid, nickname, avatar, sex}; config as the create-room window sent it.
  create(player, config) {
    const uid = Number(player.uid);
    leaveOthers(uid);
    const room = registry.create(Object.assign({}, config, { roomType: 1, ownerUid: uid }));
    return seatIn(room, player);
  },

  // -> {code: 404} for a code no open room has, 403 for a full or started room; a
  // player who already sits there gets the table again.
  join(player, code) {
    const room = typeof code === 'string' ? registry.get(code) : undefined;
    if (!room || room.over) return { code: 404 };
    const uid = Number(player.uid);
    if (room.seatIndex(uid) < 0) {
      if (room.seats.indexOf(null) < 0 || room.started()) return { code: 403 };
      leaveOthers(uid, room);
    }
    return seatIn(room, player);
  },

  // -> {code: 200, config, seated: uid sits there} or {code: 404}
  roomConfig(code, uid) {
    const room = typeof code === 'string' ? registry.get(code) : undefined;
    if (!room || room.over) return { code: 404 };
    return { code: 200, config: room.config, seated: room.seatIndex(Number(uid)) >= 0 };
  },

  // A fresh gold (2) or practice (3) room with robots in the other seats.
  match(player, roomType, config, configId) {
    const uid = Number(player.uid);
    leaveOthers(uid);
    const room = registry.create(Object.assign({}, config, { roomType }), configId ? { configId } : {});
    const result = seatIn(room, player);
    while (room.seats.indexOf(null) >= 0) dispatch(room.addRobot());
    return result;
  },

  release: (uid) => release(Number(uid)),

  // A player who comes back to the lobby while its room plays on (a restarted client)
  // is sent back to that table: its pushes go to the asking session from now on and a
  // fresh initial message is held for the release that follows the lobby's answer. The
  // seat itself was kept all along: a disconnected player's turns time out as any other.
  // A room that has not started yet, or has ended, is left alone.
  // -> {code: 200, room, sceneId} or {code: 404}
  rejoin(player, to) {
    const uid = Number(player.uid);
    const room = registry.roomOf(uid);
    if (!room || !room.started()) return { code: 404 };
    address(uid, to);
    const seated = seatIn(room, player);
    if (seated.code !== 200) return seated;
    return { code: 200, room: seated.room, sceneId: room.config.gameType };
  },

  // The actor's own pushes (a resend after "sync", say) are held for release, so that
  // they follow the action's answer.
  act(uid, type, action) {
    const room = registry.roomOf(Number(uid)) || endedSeat(Number(uid));
    if (!room) return { code: 500 };
    hold(Number(uid));
    if (type === 'sync') {
      const u = room.users.get(Number(uid));
      faults.synced(Number(uid), room.code, action, u ? u.count : 0, now());
    }
    const result = room.act(Number(uid), type, action);
    dispatch(result);
    if (result.kicked !== undefined) {
      // The removed player is sent back to the lobby; its table would wait for nothing.
      deliver({ uid: Number(result.kicked), route: 'onCommands', msg: { cmds: KICKED_CMDS } });
      addresses.delete(Number(result.kicked));
    }
    sweep();
    return { code: result.code };
  },

  rounds(recordId) {
    const room = registry.list().find((r) => r.recordId === recordId);
    const rounds = room ? room.rounds : finished.get(recordId);
    if (!rounds) return null;
    return rounds.map((r) => {
      const name = replayNames.get(recordId + '#' + r.round);
      return name ? Object.assign({ replay: name }, r) : r;
    });
  },

  // The ended private rooms uid sat in, newest first, of the games asked for (all when
  // games is not an array), of the room code when given, after the record "last" when
  // given, at most pageSize.
  records(uid, code, last, pageSize, games) {
    let list = records.filter((r) => r.players.some((p) => p.uid === Number(uid))).reverse();
    if (Array.isArray(games)) list = list.filter((r) => games.includes(r.game));
    if (typeof code === 'string') list = list.filter((r) => r.code === code);
    if (typeof last === 'string') {
      const at = list.findIndex((r) => r._id === last);
      list = at < 0 ? [] : list.slice(at + 1);
    }
    return list.slice(0, pageSize > 0 ? pageSize : 10).map((r) => {
      const { code: omitted, ...record } = r;
      return JSON.parse(JSON.stringify(record));
    });
  },

  roomOf: (uid) => registry.roomOf(Number(uid)),

  locate,
};

function uidArg(args) {
  const uid = Number(args.uid);
  if (!Number.isInteger(uid) || uid <= 0) throw new Error('needs "uid" (a player uid)');
  return uid;
}

// The control commands of the game server (see lib/control.js).
tables.commands = {
  // {uid, drop?, duplicate?, delay?, seconds?, includeInitial?, random?}: the next table
  // messages to uid; random {rate, seed?, seconds?} puts faults at random on the later ones.
  tableFault(args) {
    faults.set(uidArg(args), args);
    return {};
  },
  // {uid, on?}: no push at all to uid while on (default true).
  tableSilence(args) {
    faults.silence(uidArg(args), args.on !== false);
    return {};
  },
  // {uid?}: forgets the knobs of uid, or every knob.
  tableClear(args) {
    faults.clear(args.uid === undefined ? undefined : uidArg(args));
    return {};
  },
  // {uid, room?, round?}: the server's own view of uid's table, the room's code and
  // record id, the count of the last table message to uid, the faults applied so far
  // and the ledger of gaps and syncs. The room is uid's open room, or the one with
  // that code. With "round", the view and the count as they were when that round
  // ended (view null when it has not), by default in the room uid sat in last.
  tableView(args) {
    const uid = uidArg(args);
    let room = registry.roomOf(uid) || (args.round !== undefined && lastRoom.get(uid)) || null;
    if (args.room !== undefined) room = registry.get(String(args.room)) || ended.get(String(args.room)) || null;
    const answer = {
      room: room ? room.code : null,
      recordId: room ? room.recordId : null,
      view: room ? room.view(uid) : null,
      pushCount: room && room.users.has(uid) ? room.users.get(uid).count : 0,
      faults: faults.stats(uid),
      ledger: faults.ledger(uid),
    };
    if (args.round !== undefined) {
      const end = room ? room.endView(uid, args.round) : null;
      answer.round = Number(args.round);
      answer.view = end ? end.view : null;
      answer.pushCount = end ? end.pushCount : 0;
    }
    return answer;
  },
  // {uid, entry}: relays the chat entry ({type, key?, url?, fileName?, duration?}) as uid's
  // own, to everyone at uid's open room, with the room's counters.
  tableChat(args) {
    const uid = uidArg(args);
    const room = registry.roomOf(uid);
    if (!room) throw new Error(`player ${uid} sits at no open room`);
    if (!args.entry || typeof args.entry !== 'object' || Array.isArray(args.entry)) {
      throw new Error('needs "entry" (an object)');
    }
    const result = room.act(uid, 'chat', args.entry);
    dispatch(result);
    sweep();
    return { code: result.code };
  },
  // {uid, from, type, target}: in uid's open room the seated user "from" (a robot, say)
  // throws the emoji "type" at user "target", relayed to every seat as a player's own.
  tableEmoji(args) {
    const uid = uidArg(args);
    const room = registry.roomOf(uid);
    if (!room) throw new Error(`player ${uid} sits at no open room`);
    const from = Number(args.from);
    if (!Number.isInteger(from) || from <= 0) throw new Error('needs "from" (a seated user\'s uid)');
    if (typeof args.type !== 'string') throw new Error('needs "type" (an emoji name)');
    const result = room.act(from, 'emoji', { type: args.type, target: args.target });
    if (result.code !== 200) throw new Error(`user ${from} has no seat in room ${room.code}`);
    dispatch(result);
    sweep();
    return { code: result.code };
  },
  // {uid}: {"fixes": every location fix uid sent, oldest first, "last": the newest or null}.
  gps(args) {
    const uid = uidArg(args);
    const list = fixes.get(uid) || [];
    return { fixes: list, last: list.length ? list[list.length - 1] : null };
  },
  // {}: the open rooms.
  tableRooms() {
    return {
      rooms: registry.list().map((r) => ({
        code: r.code, config: r.config, over: r.over, seats: r.seats.map((s) => (s ? s.uid : 0)),
      })),
    };
  },
};

// The leaderboards' command ("rankShift", lib/standings.js).
Object.assign(tables.commands, standings.commands);

module.exports = tables;
