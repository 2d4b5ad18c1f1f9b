'use strict';
// The client's own board (the qemo-board tool) fed with one user's messages of a
// seeded robot room must end where the server is. Runs when QEMO_BOARD names the
// built tool (the CTest entry sets it).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { makeTable } = require('./support/table');

const TOOL = process.env.QEMO_BOARD;

function feed(t, uid) {
  const lines = [{ user: uid, scene: 'GameTable', sceneId: 'qemo' }]
    .concat(t.log.get(uid).map((p) => ({ push: p.route, message: p.msg })));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qemo-game-board-'));
  const file = path.join(dir, 'case.jsonl');
  fs.writeFileSync(file, lines.map((l) => JSON.stringify(l)).join('\n') + '\n');
  try {
    return JSON.parse(execFileSync(TOOL, [file], { maxBuffer: 64 << 20 }).toString('utf8'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function compare(t, uid, out, label) {
  const view = t.room.view(uid);
  const board = out.board;
  assert.deepEqual(out.warnings, [], label);
  assert.equal(out.pushCount, t.room.users.get(uid).count, label);
  assert.equal(board.players[0].uid, uid, 'seat 0 is the viewer');
  assert.deepEqual((board.players[0].cards || []).slice().sort((a, b) => a - b), view.hand, label + ' hand');
  for (const seat of board.players) {
    const mine = view.seats.find((s) => s.uid === seat.uid);
    assert.deepEqual((seat.melds || []).map((m) => [m.type, m.card, m.cards]), mine.melds.map((m) => [m.type, m.card, m.cards]), label + ' melds of ' + seat.uid);
    assert.deepEqual(seat.discards || [], mine.discards, label + ' discards of ' + seat.uid);
    assert.equal(seat.score || 0, mine.score, label + ' score of ' + seat.uid);
  }
  assert.equal(board.state, t.room.state());
}

test('the client\'s board, fed one user\'s messages, holds what the server holds', { skip: !TOOL && 'QEMO_BOARD is not set' }, () => {
  const cases = [
    { seed: 21, ticks: 45, users: [1, 2, 3, 4], config: { bonusCount: 2 } },
    { seed: 21, ticks: 100000, users: [1, 2, 3, 4], config: { bonusCount: 2 } },
    { seed: 'board-2', ticks: 100000, users: [1, 2, 3, 4], config: { ssy: 1, phjp: 0 } },
    { seed: 'three', ticks: 100000, users: [1, 2, 3], config: { hasZi: 0 } },
    { seed: 'two', ticks: 100000, users: [1, 2], config: { bonusCount: 1 } },
  ];
  for (const { seed, ticks, users, config } of cases) {
    const t = makeTable({ seed, users, config: Object.assign({ maxRound: 2 }, config), ready: false, options: { robotDelay: 1 } });
    for (const u of users) t.act(u, 'takeOver', {});
    for (const u of users) t.act(u, 'ready', {});
    t.act(users[users.length - 1], 'chat', { type: 'emote', key: 'k1' });
    for (let i = 0; i < ticks && !t.room.over; i++) t.tick(1);
    for (const uid of users.slice(1)) {
      const out = feed(t, uid);
      compare(t, uid, out, 'seed ' + seed + ' after ' + ticks + ' user ' + uid);
      const keys = out.events.map((e) => e.key);
      assert.equal(keys.filter((k) => k === 'board.dealt').length, Math.min(2, t.room.roundNo));
      if (t.room.over) {
        assert.equal(keys.filter((k) => k === 'board.finished').length, 2);
        assert.equal(out.board.gameOver, true);
      }
    }
  }
});
