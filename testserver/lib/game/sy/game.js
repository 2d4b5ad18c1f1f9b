'use strict';
// Shui Yu as a game of the room (../room.js): the rounds of round.js, their time-outs
// and robots, and the table messages of the poker table. Every function takes the room.
//
// The config's own members (every one optional): game "sy" / "dhsy" ("sy"), maxPlayers
// 2-6 (4), maxRound (10), hasJoker (0), decideDealerType (1), winRule (1), paymentType
// ("aa"), timeoutAutoStart (0); the server's own bets (whole numbers, [1, 2, 3, 5]) and
// baseScore (1). The room's option sySeconds {21, 22, 30, 31} sets the phases' seconds.
//
// The wire, per viewer:
//   - a round starts with an initial message: the whole table, "preparingData" [0, 0]
//     for all;
//   - each change of the scrambles or bets: "preparingData" {players: [{uid, values:
//     [scramble, bet]}]}; the banker as
//     "commons"."dealerUid" (0 while it is scrambled for);
//   - the viewer's groups as "decisions" [{uid, id, cards, info, turn}] only in the
//     update that opens the choice (30) and in initial messages;
//   - a group made: that seat's "fixedCardGroups" [{id, type 1, cards, info}], the cards
//     as 0 to the other seats in "sy";
//   - a call: the addressed seat's whole "status" {role, takenOver, values};
//   - the end: "finished" {type 0 (1 on the last round), winners, results: [{uid, scores:
//     [change, total], winResult, fixedCardGroups: [the group]}]} with state 10 (60 when
//     the room is over), the humans not ready.
// Idle humans are acted for when the phase's time is up, in gold rooms only after a grace
// (their own client acts first).

const views = require('../views');
const { UPDATED } = require('../round');
const { SyRound, SCRAMBLE, CHOOSING, OVER } = require('./round');

const GOLD_GRACE_SECONDS = 2;
const BANKER_MARK = '庄';

function int(v, d, lo, hi) {
  const n = v === undefined || v === null || v === '' || !Number.isInteger(Number(v)) ? d : Number(v);
  return Math.min(hi, Math.max(lo, n));
}

function flag(value, fallback) {
  if (value === undefined || value === null) return fallback;
  return Number(value) ? 1 : 0;
}

function betsOf(value) {
  const bets = Array.isArray(value) ? value.map(Number).filter((b) => Number.isInteger(b) && b > 0) : [];
  return bets.length > 0 ? [...new Set(bets)] : [1, 2, 3, 5];
}

function normalize(c) {
  return {
    gameType: 'sy',
    roomType: 1,
    game: c.game === 'dhsy' ? 'dhsy' : 'sy',
    maxPlayers: int(c.maxPlayers, 4, 2, 6),
    maxRound: int(c.maxRound, 10, 1, 1000),
    hasJoker: flag(c.hasJoker, 0),
    decideDealerType: int(c.decideDealerType, 1, 0, 10),
    winRule: int(c.winRule, 1, 0, 10),
    paymentType: c.paymentType === 'normal' ? 'normal' : 'aa',
    timeoutAutoStart: flag(c.timeoutAutoStart, 0),
    bets: betsOf(c.bets),
    baseScore: int(c.baseScore, 1, 1, 1000000),
  };
}

function setup(room) {
  // The bets go as one dic entry of several values, which views.dic leaves out.
  const { bets, ...flat } = room.config;
  room.configDic = views.dic(flat);
  room.configDic.intData.push({ key: 'bets', values: bets.slice() });
  room.stats = room.seats.map(() => ({ wins: 0, draws: 0, losses: 0 }));
  room.sySent = null;
  room.syShownState = 0;
}

function begin(room) {
  const seats = room.seats.map((s, i) => ({
    get uid() { return room.seats[i] ? room.seats[i].uid : 0; },
    playing: true,
    get auto() { return room.auto(i); },
  }));
  const c = room.config;
  room.round = new SyRound({
    seats,
    banker: room.banker,
    config: { game: c.game, bets: c.bets, baseScore: c.baseScore, hasJoker: c.hasJoker, roomType: c.roomType },
    rng: room.rng,
    now: room.now,
    seconds: room.options.sySeconds,
  });
  // A round starts with the whole table, as a fresh board: the last round's groups,
  // calls and result are gone.
  const r = room.round;
  room.sySent = {
    state: r.state,
    preparing: JSON.stringify(r.preparing()),
    banker: -1,
    made: room.seats.map(() => false),
    values: room.seats.map(() => '[]'),
  };
  r.changed = false;
  room.startRecord();
  room.send(UPDATED, (viewer) => views.initial(room, viewer));
  room.autoAt = room.now() + room.options.robotDelay * 1000;
}

function roundOver(room) {
  return !room.round || room.round.state === OVER;
}

function state(room) {
  if (room.syShownState) return room.syShownState;
  const r = room.round;
  if (!r || r.state === OVER) return room.over ? 60 : 10;
  return r.state;
}

function timeLeft(room) {
  return room.round && room.round.state !== OVER ? room.round.timeLeft() : 0;
}

function status(room, i) {
  const r = room.round;
  return { role: 0, takenOver: room.seats[i].takenOver ? 1 : 0, values: r ? r.values[i].slice() : [] };
}

// The seat's group as the viewer sees it: its cards hidden from the others in "sy"
// until the round is over.
function groupFor(room, seat, viewer, hidden = false) {
  const g = room.round.groupOf(seat);
  if (!g) return null;
  const open = views.sees(viewer, seat) || room.config.game === 'dhsy' || (room.round.state === OVER && !hidden);
  if (!open) g.cards = g.cards.map(() => 0);
  return g;
}

function bankerUid(room) {
  const r = room.round;
  if (r && r.state === SCRAMBLE) return 0;
  const s = room.seats[room.banker];
  return s ? s.uid : 0;
}

// The table's messages after the round moved: what changed since the last one sent.
function flush(room) {
  const r = room.round;
  if (!r || !r.changed) return;
  r.changed = false;
  const sent = room.sySent;
  room.banker = r.banker;
  const preparing = JSON.stringify(r.preparing());
  const opens = r.state === CHOOSING && sent.state !== CHOOSING;
  const parts = {};
  if (preparing !== sent.preparing) parts.preparingData = JSON.parse(preparing);
  if (r.state !== SCRAMBLE && sent.banker !== r.banker) parts.commons = true;
  const seatsChanged = [];
  room.seats.forEach((s, i) => {
    const values = JSON.stringify(r.values[i]);
    const made = Boolean(r.made[i]);
    if (values !== sent.values[i] || made !== sent.made[i]) seatsChanged.push(i);
    sent.values[i] = values;
    sent.made[i] = made;
  });
  sent.preparing = preparing;
  if (parts.commons) sent.banker = r.state === SCRAMBLE ? -1 : r.banker;
  const was = sent.state;
  sent.state = r.state;
  room.autoAt = room.now() + room.options.robotDelay * 1000;
  const over = r.state === OVER;
  // The last group made goes out on its own, still in its phase, before the end.
  if (over) room.syShownState = was;
  if (!over || seatsChanged.length > 0) {
    room.broadcast((viewer) => {
      const msg = {};
      if (parts.commons) msg.commons = views.commons(room);
      if (parts.preparingData) msg.preparingData = JSON.parse(preparing);
      if (seatsChanged.length > 0) {
        msg.players = seatsChanged.map((i) => {
          const p = { uid: room.seats[i].uid, status: status(room, i) };
          const g = groupFor(room, i, viewer, over);
          if (g) p.fixedCardGroups = [g];
          return p;
        });
      }
      const d = opens ? r.decisions(viewer) : undefined;
      if (d) msg.decisions = d;
      return msg;
    });
  }
  room.syShownState = 0;
  if (over) finish(room);
}

function finish(room) {
  const r = room.round;
  const o = r.outcome;
  const change = room.seats.map((s, i) => {
    const res = o.results.find((x) => x.seat === i);
    return res ? res.change : 0;
  });
  const resultOf = (i) => o.results.find((x) => x.seat === i);
  for (const res of o.results) {
    const s = room.stats[res.seat];
    if (res.winResult === 3) s.wins++;
    else if (res.winResult === 1) s.losses++;
    else s.draws++;
  }
  room.closeRound({
    change,
    winners: o.winners,
    scores: (i) => change[i],
    resultOf: (i) => {
      const res = resultOf(i);
      const entry = { uid: room.seats[i].uid, scores: [change[i], room.totals[i]], winResult: res ? res.winResult : 0 };
      const g = r.groupOf(i);
      entry.fixedCardGroups = g ? [g] : [];
      return entry;
    },
    playerOf: (i) => ({ status: status(room, i) }),
    roundOf: (i) => {
      const g = r.groupOf(i);
      const score = (change[i] > 0 ? '+' : '') + change[i];
      return {
        values: g ? g.cards.slice() : [],
        info: (i === r.banker ? BANKER_MARK : '') + '|' + (g ? g.info.join(' ') : '') + '|' + score,
      };
    },
  });
}

function tick(room) {
  const r = room.round;
  if (!r || r.state === OVER) return;
  if (r.tick(room.config.roomType === 2 ? GOLD_GRACE_SECONDS : 0)) flush(room);
}

function autoStep(room) {
  const r = room.round;
  if (!r || r.state === OVER) return null;
  const step = r.autoStep();
  return step ? () => { step(); flush(room); } : null;
}

function view(room, me) {
  const r = room.round;
  return {
    seat: me,
    round: room.roundNo,
    played: room.played,
    state: state(room),
    banker: r && r.state !== SCRAMBLE ? room.banker : -1,
    groups: r && me >= 0 && r.state === CHOOSING && !r.made[me] ? r.decisions(me).map((d) => ({ id: d.id, cards: d.cards })) : [],
    seats: room.seats.map((s, i) => {
      const g = r ? groupFor(room, i, me) : null;
      return {
        uid: s ? s.uid : 0,
        scramble: r ? r.scrambles[i] : 0,
        bet: r ? r.bets[i] : 0,
        group: g ? { id: g.id, cards: g.cards } : null,
        calls: r ? r.values[i].slice() : [],
        score: room.totals[i],
      };
    }),
  };
}

function commons(room) {
  return { dealerUid: bankerUid(room) };
}

function player(room, i, viewer) {
  const s = room.seats[i];
  const r = room.round;
  const p = { uid: s.uid, ready: s.ready, status: status(room, i), values: room.options.configId ? [room.options.configId] : [] };
  if (!r) return p;
  const dealt = r.state !== SCRAMBLE;
  const open = views.sees(viewer, i) || r.state === OVER;
  p.cards = dealt ? r.hands[i].map((c) => (open ? c : 0)) : [];
  const g = groupFor(room, i, viewer);
  p.fixedCardGroups = g ? [g] : [];
  return p;
}

function controls(room) {
  const r = room.round;
  return { playingState: state(room), turn: r ? r.turn : 0, playingTimeLeft: timeLeft(room), playingUid: 0 };
}

// The choice is offered in the update that opens it and in initial messages only: every
// message with decisions starts the client's choice again.
function decisions() {
  return undefined;
}

function initialDecisions(room, viewer) {
  const r = room.round;
  if (!r || r.state !== CHOOSING || viewer < 0 || r.made[viewer]) return undefined;
  return r.decisions(viewer);
}

function preparingData(room) {
  return room.round ? room.round.preparing() : undefined;
}

function stop(room) {
  const r = room.round;
  if (r && r.state !== OVER) r.state = OVER;
}

function roundChange() {
  return 0;
}

function cutResult(room, i) {
  const g = room.round ? room.round.groupOf(i) : null;
  return { winResult: 0, fixedCardGroups: g ? [g] : [] };
}

function totalsOf(room, i) {
  return Object.assign({}, room.stats[i]);
}

function move(room, fn) {
  if (room.round && room.round.state !== OVER) {
    fn(room.round);
    flush(room);
  }
}

// Shui Yu's own table actions, called with the room as `this`; anything out of phase,
// out of turn or repeated changes nothing and is answered 200.
const actions = {
  scrambleForDealer(seat, a) { move(this, (r) => r.scramble(seat, a.status)); },
  bet(seat, a) { move(this, (r) => r.bet(seat, a.bet)); },
  make(seat, a) { move(this, (r) => r.make(seat, a.id, a.turn)); },
  call(seat, a) { move(this, (r) => r.call(seat, a.uid, a.value)); },
};

module.exports = {
  sceneId: 'sy',
  normalize,
  setup,
  begin,
  roundOver,
  state,
  timeLeft,
  tick,
  autoStep,
  view,
  finishRound() {},
  stop,
  roundChange,
  cutResult,
  totalsOf,
  status,
  actions,
  commons,
  player,
  controls,
  decisions,
  initialDecisions,
  preparingData,
};
