'use strict';
// The fault filter's ledger: which table messages became gaps for the client, whether
// its syncs asked for them and were answered, and which syncs had no such cause.
const test = require('node:test');
const assert = require('node:assert/strict');
const { createFaults } = require('../lib/game');

const push = (uid, current, extra = {}) => ({
  uid, route: 'onGameRoomUpdated', msg: Object.assign({ id: '123456', pushCounts: [{ uid, current, last: current - 1 }] }, extra),
});
const countsOf = (pushes) => pushes.map((p) => p.msg.pushCounts[0].current);

// Runs steps against one filter for user 7 and returns what reached the client and the ledger.
// Steps: ['knob', knob], ['send', count, ms], ['init', count, ms], ['due', ms],
// ['sync', pushCount, serverCount, ms, inited = true] (its cause is kept).
function run(steps) {
  const f = createFaults();
  const got = [];
  const causes = [];
  for (const [kind, a, b, c, d] of steps) {
    if (kind === 'knob') f.set(7, a);
    if (kind === 'send') got.push(...f.pass(push(7, a), b));
    if (kind === 'init') got.push(...f.pass(push(7, a, { init: true }), b));
    if (kind === 'due') got.push(...f.due(a));
    if (kind === 'sync') causes.push(f.synced(7, '123456', { inited: d !== false, pushCount: a }, b, c));
  }
  return { got: countsOf(got), causes, ledger: f.ledger(7) };
}

test('gaps are the messages the client lacks while a later one reached it, until they are sent', () => {
  const cases = [
    {
      name: 'a drop, asked for and resent',
      steps: [['knob', { drop: 1 }], ['send', 1, 0], ['send', 2, 0], ['sync', 0, 2, 50], ['send', 1, 60], ['send', 2, 60]],
      got: [2, 1, 2], causes: ['gap'], gaps: { made: 1, asked: 1, resolved: 1 }, open: [],
    },
    {
      name: 'two drops covered by one sync, one still missing',
      steps: [['send', 1, 0], ['knob', { drop: 2 }], ['send', 2, 0], ['send', 3, 0], ['send', 4, 0], ['sync', 1, 4, 10],
        ['send', 2, 20]],
      got: [1, 4, 2], causes: ['gap'], gaps: { made: 2, asked: 2, resolved: 1 }, open: [{ room: '123456', count: 3 }],
    },
    {
      name: 'a delayed message overtaken by the next one, then sent late',
      steps: [['send', 1, 0], ['knob', { delay: 1, seconds: 1 }], ['send', 2, 0], ['send', 3, 100], ['sync', 1, 3, 150],
        ['due', 1000]],
      got: [1, 3, 2], causes: ['gap'], gaps: { made: 1, asked: 1, resolved: 1 }, open: [],
    },
    {
      name: 'a delayed message sent before the next one is no gap',
      steps: [['send', 1, 0], ['knob', { delay: 1, seconds: 1 }], ['send', 2, 0], ['due', 1000], ['send', 3, 1100]],
      got: [1, 2, 3], causes: [], gaps: { made: 0, asked: 0, resolved: 0 }, open: [],
    },
    {
      name: 'a duplicate is no gap',
      steps: [['knob', { duplicate: 1 }], ['send', 1, 0], ['send', 2, 0]],
      got: [1, 1, 2], causes: [], gaps: { made: 0, asked: 0, resolved: 0 }, open: [],
    },
    {
      name: 'dropping a copy of a message the client has makes no gap',
      steps: [['send', 1, 0], ['send', 2, 0], ['knob', { drop: 1 }], ['send', 2, 10], ['send', 3, 10]],
      got: [1, 2, 3], causes: [], gaps: { made: 0, asked: 0, resolved: 0 }, open: [],
    },
    {
      name: 'an initial message ends every open gap',
      steps: [['knob', { drop: 1 }], ['send', 1, 0], ['send', 2, 0], ['init', 3, 10]],
      got: [2, 3], causes: [], gaps: { made: 1, asked: 0, resolved: 1 }, open: [],
    },
  ];
  for (const c of cases) {
    const r = run(c.steps);
    assert.deepEqual(r.got, c.got, c.name);
    assert.deepEqual(r.causes, c.causes, c.name);
    assert.deepEqual(r.ledger.gaps, c.gaps, c.name);
    assert.deepEqual(r.ledger.open, c.open, c.name);
  }
});

test('a sync is filed as a gap\'s, as the idle timer\'s after 10 s without a new message, or as other', () => {
  const cases = [
    { name: 'up to date and quiet', steps: [['send', 1, 0], ['send', 2, 0], ['sync', 2, 2, 10000]], cause: 'idle' },
    { name: 'up to date but a message just went out', steps: [['send', 1, 0], ['send', 2, 5000], ['sync', 2, 2, 10000]], cause: 'other' },
    { name: 'a lost message no fault made', steps: [['send', 1, 0], ['send', 3, 0], ['sync', 1, 3, 10]], cause: 'other' },
    { name: 'a fresh table asked for when quiet', steps: [['send', 1, 0], ['sync', 0, 1, 12000, false]], cause: 'idle' },
    { name: 'a fresh table asked for at once', steps: [['send', 1, 0], ['sync', 0, 1, 100, false]], cause: 'other' },
    // A resent copy is nothing new to the client: its timer runs on.
    { name: 'quiet but for a copy', steps: [['send', 1, 0], ['send', 1, 8000], ['sync', 1, 1, 10000]], cause: 'idle' },
    { name: 'a gap asked for a second time', steps: [['knob', { drop: 1 }], ['send', 1, 0], ['send', 2, 0], ['send', 1, 10], ['sync', 0, 2, 20]], cause: 'gap' },
  ];
  for (const c of cases) {
    const r = run(c.steps);
    assert.deepEqual(r.causes, [c.cause], c.name);
    const expected = { gap: 0, idle: 0, other: 0 };
    expected[c.cause] = 1;
    assert.deepEqual(r.ledger.syncs, expected, c.name);
    assert.equal(r.ledger.others.length, c.cause === 'other' ? 1 : 0, c.name);
  }
  const other = run([['send', 1, 0], ['send', 3, 0], ['sync', 1, 3, 10]]).ledger.others[0];
  assert.deepEqual(other, { pushCount: 1, inited: true, serverCount: 3, quietMs: 10 });
});

test('the random knob puts faults by chance on later messages, the same for the same seed', () => {
  const faulted = (knob, n = 400) => {
    const f = createFaults();
    f.set(7, knob);
    const out = [];
    for (let i = 1; i <= n; i++) out.push(f.pass(push(7, i, i === 1 ? { init: true } : {}), i * 10).length);
    out.push(f.due(1e9).length);
    return { out, stats: f.stats(7), ledger: f.ledger(7) };
  };
  const a = faulted({ random: { rate: 0.2, seed: 'soak-1', seconds: 1.5 } });
  const b = faulted({ random: { rate: 0.2, seed: 'soak-1', seconds: 1.5 } });
  const c = faulted({ random: { rate: 0.2, seed: 'soak-2', seconds: 1.5 } });
  assert.deepEqual(a, b);
  assert.notDeepEqual(a.out, c.out);
  assert.equal(a.out[0], 1, 'the initial message passes');
  const { dropped, duplicated, delayed } = a.stats;
  for (const n of [dropped, duplicated, delayed]) assert.ok(n > 10 && n < 50, JSON.stringify(a.stats));
  assert.ok(dropped + duplicated + delayed > 50 && dropped + duplicated + delayed < 110, JSON.stringify(a.stats));
  assert.equal(a.ledger.gaps.made >= dropped, true, 'every drop of a new message is a gap');
  assert.deepEqual(faulted({ random: { rate: 0 } }).stats, { dropped: 0, duplicated: 0, delayed: 0 });
  const all = faulted({ random: { rate: 1, seed: 3 } }, 30).stats;
  assert.equal(all.dropped + all.duplicated + all.delayed, 29);
  // The counted knobs go first.
  const f = createFaults();
  f.set(7, { drop: 2, random: { rate: 1, seed: 3 } });
  f.pass(push(7, 1), 0);
  f.pass(push(7, 2), 0);
  assert.deepEqual(f.stats(7).dropped, 2);
});
