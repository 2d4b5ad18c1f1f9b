'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { makeTable } = require('./support/table');
const { serverKnown } = require('./support/board_mirror');
const { createRandom } = require('../lib/game/random');

const TYPES = ['ready', 'start', 'addRobot', 'updateRobot', 'play', 'make', 'sync', 'leave', 'kick', 'vote',
  'takeOver', 'cancelTakenOver', 'focus', 'chat', 'emoji', 'bet', '', null, 42, '__proto__', 'constructor', 'toString'];
const JUNK = [null, undefined, 0, -1, 1, 2.5, 'x', '', [], [0], {}, { id: 'x' }, 1e12, true];

test('a join with a missing or odd profile seats the user with a made-up name', () => {
  const t = makeTable({ users: [1], config: { maxPlayers: 2 }, ready: false });
  for (const profile of [null, 'x', { nickname: 7 }]) {
    const uid = 10 + t.room.seats.filter(Boolean).length;
    if (t.room.seats.indexOf(null) < 0) break;
    assert.equal(t.take(t.room.join(uid, profile)).code, 200);
    assert.equal(typeof t.room.seats[t.room.seatIndex(uid)].nickname, 'string');
  }
});

test('random and malformed actions never throw; every board chains and stays equal to the server', () => {
  for (const seed of [1, 2, 3]) {
    const rng = createRandom('junk' + seed);
    const t = makeTable({ seed, config: { maxRound: 2 } });
    const junk = () => JUNK[rng.int(JUNK.length)];
    for (let i = 0; i < 3000 && !t.room.over; i++) {
      const uid = 1 + rng.int(4);
      const r = t.room.round;
      let type = TYPES[rng.int(TYPES.length)];
      let action = { cards: [junk()], id: junk(), turn: junk(), uid: junk(), value: junk(), inited: junk(), pushCount: junk(), on: junk(), type: junk(), key: junk(), target: junk() };
      // Mostly sensible moves, so that the rounds go on.
      const v = t.room.vote;
      if (v && v.state === 0 && rng.next() < 0.5) {
        const s = v.values.findIndex((x) => x === 0);
        t.act(t.room.seats[s].uid, 'vote', { id: v.id, value: 2 });
        continue;
      }
      if (rng.next() < 0.6 && r && r.phase !== 'over') {
        const open = [...r.offers.keys()].filter((s) => !r.answers.has(s));
        if (open.length > 0) {
          const s = open[0];
          const offers = r.offers.get(s);
          const pick = rng.next() < 0.5 ? offers[rng.int(offers.length)].id : 0;
          t.act(t.room.seats[s].uid, 'make', { id: pick, turn: t.room.turn });
          continue;
        }
        if (r.phase === 'discard') {
          const s = r.current;
          t.discard(t.room.seats[s].uid, r.hands[s][rng.int(r.hands[s].length)]);
          continue;
        }
      }
      if (r && r.phase === 'over' && rng.next() < 0.5) type = 'ready';
      if (type === 'leave' || type === 'takeOver') action = {};
      const result = t.act(uid, type, rng.next() < 0.1 ? junk() : action);
      assert.equal(result.code, 200);
    }
    assert.ok(t.room.played >= 1, 'seed ' + seed + ': a round was played through');
    for (const u of [1, 2, 3, 4]) {
      assert.deepEqual(t.mirrors.get(u).known(), serverKnown(t.room.view(u)), 'seed ' + seed);
      // The mirror refuses anything that does not chain (resends start at an initial message).
      assert.equal(t.mirrors.get(u).pushCount, t.room.users.get(u).count);
    }
  }
});
