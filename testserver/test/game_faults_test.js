'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { createFaults } = require('../lib/game');
const { makeTable } = require('./support/table');
const { BoardMirror } = require('./support/board_mirror');

const push = (uid, current, extra = {}) => ({ uid, route: 'onGameRoomUpdated', msg: Object.assign({ pushCounts: [{ uid, current, last: current - 1 }] }, extra) });

test('drop, duplicate and delay the next N table messages of one user', () => {
  const cases = [
    { knob: { drop: 2 }, sent: [[], [], [3], [4]], later: [] },
    { knob: { duplicate: 1 }, sent: [[1, 1], [2], [3], [4]], later: [] },
    { knob: { delay: 2, seconds: 3 }, sent: [[], [], [3], [4]], later: [1, 2] },
    { knob: { drop: 1, duplicate: 1 }, sent: [[], [2, 2], [3], [4]], later: [] },
  ];
  for (const c of cases) {
    const f = createFaults();
    f.set(7, c.knob);
    const sent = [1, 2, 3, 4].map((n) => f.pass(push(7, n), 1000).map((p) => p.msg.pushCounts[0].current));
    assert.deepEqual(sent, c.sent, JSON.stringify(c.knob));
    assert.deepEqual(f.due(3999), [], 'held until its time');
    assert.deepEqual(f.due(4000).map((p) => p.msg.pushCounts[0].current), c.later);
    assert.deepEqual(f.pass(push(8, 1), 1000).length, 1, 'other users are untouched');
  }
});

test('initial messages and other routes pass untouched unless the knob includes them; silence swallows all', () => {
  const f = createFaults();
  f.set(7, { drop: 1 });
  assert.equal(f.pass(push(7, 1, { init: true }), 0).length, 1);
  assert.equal(f.pass({ uid: 7, route: 'onCommands', msg: {} }, 0).length, 1);
  assert.equal(f.pass(push(7, 2), 0).length, 0);
  f.set(7, { drop: 1, includeInitial: true });
  assert.equal(f.pass(push(7, 3, { init: true }), 0).length, 0);
  assert.deepEqual(f.stats(7), { dropped: 2, duplicated: 0, delayed: 0 });
  f.silence(7);
  assert.equal(f.pass({ uid: 7, route: 'onCommands', msg: {} }, 0).length, 0);
  f.silence(7, false);
  assert.equal(f.pass(push(7, 4), 0).length, 1);
  f.set(7, { delay: 1 });
  f.pass(push(7, 5), 0);
  f.clear(7);
  assert.deepEqual(f.due(1e9), [], 'clearing drops what was held');
});

test('a dropped table message is found again through "sync": the board ends equal', () => {
  const t = makeTable({ seed: 12 });
  const f = createFaults();
  f.set(2, { drop: 1 });
  const board = new BoardMirror(2);
  for (const p of t.log.get(2)) board.apply(p);
  // As the board does: hold what does not chain yet, drop what is old.
  let held = [];
  const deliver = (result) => {
    for (const p of result.pushes) for (const q of f.pass(p, t.clock.t)) if (q.uid === 2) held.push(q);
    held.sort((a, b) => a.msg.pushCounts[0].current - b.msg.pushCounts[0].current);
    for (const q of held.slice()) {
      const c = q.msg.pushCounts[0];
      if (c.current <= board.pushCount) held = held.filter((x) => x !== q);
      else if (c.last === board.pushCount || q.msg.init) {
        board.apply(q);
        held = held.filter((x) => x !== q);
      }
    }
  };
  const pushCount = board.pushCount;
  deliver(t.room.act(t.current(), 'play', { cards: [t.room.round.drawn] }));
  assert.equal(board.pushCount, pushCount, 'the next one was dropped, the one after it is held');
  assert.ok(held.length > 0);
  deliver(t.room.act(2, 'sync', { inited: true, pushCount: board.pushCount }));
  assert.equal(board.pushCount, t.room.users.get(2).count);
  assert.deepEqual(held, []);
  assert.deepEqual(board.known().hand, t.room.view(2).hand);
});
