'use strict';
// The regional mahjong as a game of the room (room.js): its config, its rounds
// (round.js), time-outs and robots, the server's view and the round's parts of the
// table messages (qemo_views.js). Every function takes the room.
//
// The config's own members (every one optional): maxPlayers 2-4 (4), maxRound (8),
// hasZi (1), ssy (0), phjp (1), canFengHuSanBi (0), bonusCount (0), paymentType
// ("aa"), baseScore (1). The room's option walls(roundNo, {hasZi, rng, seats}) -> a
// wall (tiles.buildWall) rigs the deals.

const tiles = require('./tiles');
const robot = require('./robot');
const qemoViews = require('./qemo_views');
const { Round } = require('./round');

function flag(value, fallback) {
  if (value === undefined || value === null) return fallback;
  return Number(value) ? 1 : 0;
}

function int(v, d, lo, hi) {
  const n = v === undefined || v === null || v === '' || !Number.isInteger(Number(v)) ? d : Number(v);
  return Math.min(hi, Math.max(lo, n));
}

function normalize(c) {
  return {
    gameType: 'qemo',
    roomType: 1,
    maxPlayers: int(c.maxPlayers, 4, 2, 4),
    maxRound: int(c.maxRound, 8, 1, 1000),
    hasZi: flag(c.hasZi, 1),
    ssy: flag(c.ssy, 0),
    phjp: flag(c.phjp, 1),
    canFengHuSanBi: flag(c.canFengHuSanBi, 0),
    bonusCount: int(c.bonusCount, 0, 0, 6),
    baseScore: int(c.baseScore, 1, 1, 1000000),
    paymentType: c.paymentType === 'normal' ? 'normal' : 'aa',
  };
}

function setup(room) {
  room.tileCount = tiles.allTiles(room.config.hasZi).length;
  room.stats = room.seats.map(() => ({ wins: 0, selfDrawn: 0, dealtIn: 0 }));
}

function begin(room) {
  const n = room.seats.length;
  const wall = room.options.walls
    ? room.options.walls(room.roundNo, { hasZi: room.config.hasZi, rng: room.rng, seats: n })
    : room.rng.shuffle(tiles.allTiles(room.config.hasZi));
  const dice = [1 + room.rng.int(6), 1 + room.rng.int(6)];
  room.round = new Round(room, wall, room.banker, dice);
  room.round.deal();
}

function roundOver(room) {
  return !room.round || room.round.phase === 'over';
}

function state(room) {
  const r = room.round;
  if (!r || r.phase === 'over') return 10;
  return r.phase === 'deal' ? 20 : 30;
}

function timing(room) {
  const r = room.round;
  return Boolean(r && ['discard', 'claim', 'rob'].includes(r.phase));
}

function timeLeft(room) {
  if (!timing(room)) return 0;
  return Math.max(0, Math.ceil((room.deadline - room.now()) / 1000));
}

function tick(room, now) {
  const r = room.round;
  if (!timing(room) || now < room.deadline) return;
  if (r.phase === 'discard') {
    const s = r.current;
    if (!room.auto(s)) {
      r.offers.delete(s);
      r.discard(s, r.drawn !== null ? r.drawn : robot.chooseDiscard(r.hands[s]));
    }
    return;
  }
  // Everyone still asked passes; stop when that decided the turn.
  const turn = room.turn;
  for (const s of [...r.offers.keys()]) {
    if (room.turn !== turn) break;
    if (!r.answers.has(s) && !room.auto(s)) r.answer(s, null);
  }
}

function autoStep(room) {
  const r = room.round;
  if (!r) return null;
  if (r.phase === 'discard' && room.auto(r.current)) {
    const s = r.current;
    const offers = r.offers.get(s);
    if (offers) return () => r.answer(s, robot.chooseOffer(offers, room.rng));
    return () => r.discard(s, robot.chooseDiscard(r.hands[s]));
  }
  if (r.phase === 'claim' || r.phase === 'rob') {
    for (const [s, offers] of r.offers) {
      if (!r.answers.has(s) && room.auto(s)) return () => r.answer(s, robot.chooseOffer(offers, room.rng));
    }
  }
  return null;
}

function view(room, me) {
  const r = room.round;
  return {
    seat: me,
    round: room.roundNo,
    state: state(room),
    hand: r && me >= 0 ? r.hands[me].slice().sort((a, b) => a - b) : [],
    seats: room.seats.map((s, i) => ({
      uid: s ? s.uid : 0,
      melds: r ? r.melds[i].map((m) => qemoViews.meld(room, m)) : [],
      discards: r ? r.discards[i].slice() : [],
      score: room.totals[i],
    })),
  };
}

function infoOf(room, i) {
  const s = room.stats[i];
  return ['胡牌' + s.wins + '次', '自摸' + s.selfDrawn + '次', '点炮' + s.dealtIn + '次'];
}

function resultOf(room, r, i, last) {
  const o = r.outcome;
  const entry = {
    uid: room.seats[i].uid,
    scores: [r.delta[i], room.totals[i]],
    fixedCardGroups: [{ type: 0, cards: r.hands[i].slice().sort((a, b) => a - b) }],
    types: o.results.has(i) ? o.results.get(i).texts.slice() : (o.loser === i && !o.selfDrawn && o.winners.length ? ['点炮'] : []),
  };
  if (o.bonuses.length > 0) {
    const winner = o.results.has(i);
    entry.bonuses = o.bonuses.map((card) => ({ card, type: winner && r.bonusHits(card, i) ? 1 : 0 }));
  }
  if (last) entry.info = infoOf(room, i);
  return entry;
}

function finishRound(room, r) {
  const o = r.outcome;
  o.change.forEach((c, i) => { r.delta[i] += c; });
  for (const w of o.winners) {
    room.stats[w].wins++;
    if (o.selfDrawn) room.stats[w].selfDrawn++;
  }
  if (o.loser !== null && o.winners.length > 0) room.stats[o.loser].dealtIn++;
  room.closeRound({
    change: o.change,
    winners: o.winners,
    scores: (i) => r.delta[i],
    resultOf: (i, last) => resultOf(room, r, i, last),
    playerOf: (i) => {
      if (o.results.has(i)) return { fixedCardGroups: [qemoViews.meld(room, o.results.get(i).meld)] };
      if (o.robbed && i === o.loser) return { fixedCardGroups: [qemoViews.meld(room, r.melds[i].find((m) => m.type === 801))] };
      return {};
    },
  });
  if (o.winners.length > 0 && !o.winners.includes(room.banker)) room.banker = (room.banker + 1) % room.seats.length;
}

// A round cut short by the dissolve vote.
function stop(room) {
  const r = room.round;
  if (r && r.phase !== 'over') {
    r.phase = 'over';
    r.setOffers(new Map());
  }
}

function roundChange(room, i) {
  return room.round ? room.round.delta[i] : 0;
}

function cutResult(room, i) {
  const r = room.round;
  const entry = { types: [], info: infoOf(room, i) };
  if (r) entry.fixedCardGroups = [{ type: 0, cards: r.hands[i].slice().sort((a, b) => a - b) }];
  return entry;
}

function totalsOf(room, i) {
  return Object.assign({}, room.stats[i]);
}

function status(room, i) {
  return { takenOver: room.seats[i].takenOver ? 1 : 0 };
}

// The mahjong's own table actions, called with the room as `this`.
const actions = {
  play(seat, a) {
    const r = this.round;
    const tile = Array.isArray(a.cards) ? Number(a.cards[0]) : NaN;
    if (!r || r.phase !== 'discard' || r.current !== seat || !r.hands[seat].includes(tile)) return;
    r.offers.delete(seat);
    r.discard(seat, tile);
  },
  make(seat, a) {
    const r = this.round;
    if (!r || Number(a.turn) !== this.turn || !r.offers.has(seat) || r.answers.has(seat)) return;
    if (r.phase === 'discard' && r.current !== seat) return;
    const id = Number(a.id);
    const offer = id === 0 ? null : r.offers.get(seat).find((o) => o.id === id);
    if (offer === undefined) return;
    r.answer(seat, offer);
  },
};

module.exports = {
  sceneId: 'qemo',
  normalize,
  setup,
  begin,
  roundOver,
  state,
  timeLeft,
  tick,
  autoStep,
  view,
  finishRound,
  stop,
  roundChange,
  cutResult,
  totalsOf,
  status,
  actions,
  commons: qemoViews.commons,
  player: qemoViews.player,
  controls: qemoViews.controls,
  decisions: qemoViews.decisions,
};
