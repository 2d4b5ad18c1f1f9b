'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { createRoom } = require('../lib/game');
const { makeTable } = require('./support/table');
const { BoardMirror, serverKnown } = require('./support/board_mirror');

// Four users who hand their seats to the robots; the robots move one step per
// second of the manual clock, so the test sees the table between moves.
function robotGame(seed, config = {}) {
  const t = makeTable({ seed, config: Object.assign({ maxRound: 3 }, config), ready: false, options: { robotDelay: 1 } });
  for (const u of [1, 2, 3, 4]) t.act(u, 'takeOver', {});
  for (const u of [1, 2, 3, 4]) t.act(u, 'ready', {});
  return t;
}

function tilesOnTable(room) {
  const r = room.round;
  let n = r.left();
  r.hands.forEach((h, i) => { n += h.length + r.discards[i].length + r.melds[i].reduce((k, m) => k + m.cards.length, 0); });
  return n;
}

test('four robots play a seeded room to its end; every user sees contiguous counts and what the server holds', () => {
  for (const seed of [11, 'seed-two', 2024]) {
    const t = robotGame(seed);
    let steps = 0;
    let walls = 0;
    while (!t.room.over && steps < 5000) {
      t.tick(1);
      steps++;
      const r = t.room.round;
      if (r && r.phase !== 'over' && r.phase !== 'deal') {
        // While a round is played every tile is in one place: the wall, a hand,
        // a discard pile or a meld.
        assert.equal(tilesOnTable(t.room), r.size);
        walls = r.size;
      }
      for (const u of [1, 2, 3, 4]) {
        const m = t.mirrors.get(u);
        assert.deepEqual(m.known(), serverKnown(t.room.view(u)), 'seed ' + seed + ' user ' + u + ' step ' + steps);
        // Other players' concealed tiles reach nobody while a round is played.
        if (t.room.state() === 30) {
          for (const s of m.seats) if (s.uid !== u) assert.ok((s.cards || []).every((id) => id === 0));
        }
      }
    }
    assert.ok(t.room.over, 'seed ' + seed + ' ends');
    assert.equal(walls, 136);
    for (const u of [1, 2, 3, 4]) {
      const msgs = t.log.get(u).map((p) => p.msg);
      msgs.forEach((msg, i) => {
        assert.deepEqual(msg.pushCounts, [{ uid: u, current: i + 1, last: i }]);
        assert.equal(msg.id, t.room.code);
      });
      const finished = msgs.filter((m) => m.finished && m.finished.type !== 2);
      assert.deepEqual(finished.map((m) => m.finished.type), [0, 0, 1], 'type 1 only at the last round');
      assert.ok(t.mirrors.get(u).gameOver);
    }
    assert.equal(t.room.rounds.length, 3);
    const final = t.room.finalResult();
    assert.equal(final.players.reduce((n, p) => n + p.score, 0), 0, 'scores sum to zero');
  }
});

test('the deal is an initial message in state 20 with 13 tiles each, then the banker draws in state 30', () => {
  for (const [hasZi, size] of [[1, 136], [0, 108]]) {
    const t = makeTable({ seed: 5, config: { hasZi } });
    const deal = t.log.get(2).find((p) => p.msg.init && p.msg.controls.playingState === 20).msg;
    assert.equal(deal.commons.maxCards, size);
    assert.equal(deal.controls.cardsLeft, size - 52);
    assert.equal(deal.commons.dealerUid, 1);
    assert.equal(deal.commons.dices.length, 2);
    for (const p of deal.players) {
      assert.equal(p.cards.length, 13);
      assert.ok(p.uid === 2 ? p.cards.every((id) => id > 0) : p.cards.every((id) => id === 0));
    }
    const draw = t.last(2);
    assert.equal(draw.controls.playingState, 30);
    assert.equal(draw.controls.playingUid, 1);
    assert.equal(draw.controls.cardsLeft, size - 53);
    assert.deepEqual(draw.players, [{ uid: 1, drawingCards: [0] }]);
    assert.equal(t.last(1).players[0].drawingCards[0], t.room.round.drawn);
  }
});

test('a seed makes the whole room reproducible; another seed another room', () => {
  const run = (seed) => {
    const t = robotGame(seed);
    for (let i = 0; i < 5000 && !t.room.over; i++) t.tick(1);
    return JSON.stringify([...t.log.values()]);
  };
  assert.equal(run(99), run(99));
  assert.notEqual(run(99), run(100));
});

test('robots alone finish a room inside one call; a user who joins a started room is refused', () => {
  const room = createRoom({ maxRound: 4, maxPlayers: 3, hasZi: 0 }, 8, { now: () => 0 });
  for (let i = 0; i < 3; i++) room.addRobot();
  assert.ok(room.over);
  assert.equal(room.rounds.length, 4);
  assert.equal(room.join(77, {}).code, 500);
  assert.equal(room.act(77, 'ready', {}).code, 500);
});
