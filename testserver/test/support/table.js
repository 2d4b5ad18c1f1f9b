'use strict';
// A test table: a room with four human users (uids 1-4, uid 1 the owner and the
// first banker), a manual clock, a rigged wall when asked, every push applied to
// one board mirror per user, and helpers to act and to read the last messages.

const { createRoom } = require('../../lib/game');
const tiles = require('../../lib/game/tiles');
const { BoardMirror } = require('./board_mirror');

// hands: face texts in dealing order from the banker; draws: the head draws after
// the deal, in order; tail: the replacement draws.
function rig({ hands = [], draws = '', tail = '' }) {
  const taken = new Set();
  const h = hands.map((t) => tiles.ids(t, taken));
  const d = tiles.ids(draws, taken);
  const t = tiles.ids(tail, taken);
  return { hands: h, draws: d, tail: t };
}

function makeTable({ config = {}, seed = 1, rigs = null, users = [1, 2, 3, 4], ready = true, options = {} } = {}) {
  const clock = { t: 1700000000000 };
  const walls = rigs
    ? (roundNo, { hasZi, rng, seats }) => {
      const r = typeof rigs === 'function' ? rigs(roundNo) : rigs;
      return r ? tiles.buildWall(Object.assign({ hasZi, rng, seats }, rig(r))) : rng.shuffle(tiles.allTiles(hasZi));
    }
    : undefined;
  const room = createRoom(Object.assign({ maxPlayers: users.length, maxRound: 2 }, config), seed,
    Object.assign({ now: () => clock.t, walls }, options));
  const mirrors = new Map(users.map((u) => [u, new BoardMirror(u)]));
  const log = new Map(users.map((u) => [u, []]));
  const take = (result) => {
    for (const p of result.pushes) {
      if (!log.has(p.uid)) {
        log.set(p.uid, []);
        mirrors.set(p.uid, new BoardMirror(p.uid));
      }
      log.get(p.uid).push(p);
      mirrors.get(p.uid).apply(p);
    }
    return result;
  };
  for (const u of users) take(room.join(u, { nickname: 'p' + u }));
  if (ready) for (const u of users) take(room.act(u, 'ready', {}));
  const t = {
    room,
    clock,
    mirrors,
    log,
    take,
    act: (uid, type, action) => take(room.act(uid, type, action)),
    tick: (seconds) => {
      clock.t += seconds * 1000;
      return take(room.tick());
    },
    last: (uid) => log.get(uid)[log.get(uid).length - 1].msg,
    // The open decisions of uid, as its last message lists them.
    decisions: (uid) => (t.last(uid).decisions || []),
    offer: (uid, type) => t.decisions(uid).find((d) => d.type === type),
    seat: (uid) => room.seatIndex(uid),
    hand: (uid) => room.round.hands[room.seatIndex(uid)],
    // Declares uid's decision of that type (it must be offered).
    declare(uid, type) {
      const d = t.offer(uid, type);
      if (!d) throw new Error('uid ' + uid + ' has no decision ' + type + ': ' + JSON.stringify(t.decisions(uid)));
      return t.act(uid, 'make', { id: d.id, turn: d.turn });
    },
    pass: (uid) => t.act(uid, 'make', { id: 0, turn: room.turn }),
    discard: (uid, id) => t.act(uid, 'play', { cards: [id] }),
    current: () => room.seats[room.round.current].uid,
  };
  return t;
}

module.exports = { makeTable, rig };

// Plays on (everyone passes every offer and discards the tile just drawn) until
// uid is to discard the tile it has just drawn, or the round is over.
function playUntilDraw(t, uid, limit = 400) {
  const { room } = t;
  for (let i = 0; i < limit; i++) {
    const r = room.round;
    if (!r || r.phase === 'over') return false;
    if (r.phase === 'discard' && room.seats[r.current].uid === uid && r.drawn !== null && i > 0) return true;
    const open = [...r.offers.keys()].filter((s) => !r.answers.has(s));
    if (open.length > 0) {
      t.pass(room.seats[open[0]].uid);
      continue;
    }
    if (r.phase === 'discard') {
      const s = r.current;
      t.discard(room.seats[s].uid, r.drawn !== null ? r.drawn : r.hands[s][0]);
    }
  }
  throw new Error('uid ' + uid + ' never drew');
}

module.exports.playUntilDraw = playUntilDraw;
