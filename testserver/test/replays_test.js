'use strict';
// Round records of private rooms: every round of a seeded room is recorded from its
// initial message to its result with every tile in sight, and its replay file decodes back
// equal to the record. The framework's encoder writes no empty list, so the record is
// compared without them; members the schema lacked would be dropped silently and show here.
const test = require('node:test');
const assert = require('node:assert/strict');
const { makeTable } = require('./support/table');
const replays = require('../lib/replays');

const withoutEmptyLists = (v) => {
  if (Array.isArray(v)) return v.map(withoutEmptyLists);
  if (!v || typeof v !== 'object') return v;
  return Object.fromEntries(Object.entries(v)
    .filter(([, x]) => !(Array.isArray(x) && x.length === 0))
    .map(([k, x]) => [k, withoutEmptyLists(x)]));
};

function playedRoom(seed, config) {
  const t = makeTable({ config: Object.assign({ roomType: 1, maxPlayers: 4, maxRound: 3 }, config), seed, users: [1], ready: false });
  for (let i = 0; i < 3; i++) t.take(t.room.addRobot());
  t.act(1, 'ready', {});
  t.act(1, 'takeOver', { enable: true });
  for (let i = 0; i < 5000 && !t.room.over; i++) t.tick(1);
  assert.ok(t.room.over, 'the room ends');
  return t.room;
}

test('every round of a seeded room decodes back equal to its record', () => {
  for (const [seed, config] of [[5, {}], [6, { bonusCount: 2 }], [7, { hasZi: 0 }]]) {
    const room = playedRoom(seed, config);
    const taken = room.takeReplays();
    assert.deepEqual(taken.map((r) => r.round), [1, 2, 3]);
    for (const r of taken) {
      const first = r.records[0];
      const last = r.records[r.records.length - 1];
      assert.equal(first.init, 1, 'from the initial message, booleans as 0/1');
      assert.ok(last.finished, 'to the result');
      for (const m of r.records) {
        assert.equal(m.decisions, undefined);
        assert.equal(m.pushCounts, undefined);
        for (const p of m.players || []) for (const c of p.cards || []) assert.notEqual(c, 0, 'every tile in sight');
      }
      const back = replays.decode(replays.encode(r.records));
      assert.deepStrictEqual(back.records, withoutEmptyLists(r.records), `seed ${seed} round ${r.round}`);
    }
    assert.deepEqual(room.takeReplays(), [], 'taken once');
  }
});

test('gold and practice rooms record nothing; the schema is given for its key only', () => {
  const t = makeTable({ config: { roomType: 2, maxPlayers: 4 }, seed: 3, users: [1], ready: false });
  for (let i = 0; i < 3; i++) t.take(t.room.addRobot());
  t.act(1, 'ready', {});
  t.act(1, 'takeOver', { enable: true });
  for (let i = 0; i < 600; i++) t.tick(1);
  assert.deepEqual(t.room.takeReplays(), []);
  assert.equal(replays.fileName('record-1', 2), 'record-1-2_qemo_1');
  assert.equal(typeof replays.protosFor('qemo_1'), 'string');
  assert.equal(replays.protosFor('other_1'), null);
});
