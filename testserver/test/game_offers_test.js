'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { makeTable } = require('./support/table');
const { faceOf, faces } = require('../lib/game/tiles');

// Dealing order from the banker (uid 1): uid 1 discards a five of dots, which
// uid 2 (the next seat) can chow, uid 3 can pung and uid 4 wins on.
const PRIORITY = {
  hands: ['5p 9p 19m 19s 1234z 567z', '46p 258m 258s 12345z', '55p 369m 369s 12367z', '123m 456m 789m 11s 46p'],
  draws: '8s',
};

function tileOf(t, uid, text) {
  const face = faces(text)[0];
  const id = t.hand(uid).find((x) => faceOf(x) === face);
  assert.ok(id, 'uid ' + uid + ' holds ' + text);
  return id;
}

test('a discard offers win, pung and chow to the seats that can take them; chow only to the next seat', () => {
  const t = makeTable({ rigs: PRIORITY });
  const five = tileOf(t, 1, '5p');
  t.discard(1, five);
  const types = (uid) => t.decisions(uid).map((d) => d.type);
  assert.deepEqual(types(2), [101]);
  assert.deepEqual(types(3), [201]);
  assert.deepEqual(types(4), [401], 'uid 4 holds a run around the five but is not the next seat');
  assert.deepEqual(types(1), []);
  for (const uid of [2, 3, 4]) {
    for (const d of t.decisions(uid)) {
      assert.ok(d.id > 0);
      assert.equal(d.turn, t.room.turn);
      assert.ok(d.cards.includes(five));
    }
  }
  const msg = t.last(2);
  assert.deepEqual(msg.players, [{ uid: 1, lastCards: [five] }]);
  assert.equal(msg.controls.playingUid, 0);
});

test('claims resolve win before pung before chow, once everyone offered has answered', () => {
  const cases = [
    { answers: [[2, 0], [3, 0], [4, 0]], drawer: 2 },
    { answers: [[2, 101], [3, 201], [4, 0]], melder: 3, type: 201 },
    { answers: [[3, 201], [4, 0], [2, 101]], melder: 3, type: 201 },
    { answers: [[2, 101], [3, 0], [4, 0]], melder: 2, type: 101 },
    { answers: [[4, 401], [3, 201], [2, 101]], winner: 4 },
    { answers: [[2, 101], [3, 201], [4, 401]], winner: 4 },
  ];
  for (const c of cases) {
    const t = makeTable({ rigs: PRIORITY });
    const five = tileOf(t, 1, '5p');
    t.discard(1, five);
    c.answers.forEach(([uid, type], k) => {
      const before = t.log.get(1).length;
      if (type === 0) t.pass(uid);
      else t.declare(uid, type);
      if (k < c.answers.length - 1) assert.equal(t.log.get(1).length, before, 'nothing is decided before the last answer');
    });
    const label = JSON.stringify(c.answers);
    if (c.drawer) {
      assert.equal(t.current(), c.drawer, label);
      assert.deepEqual(t.last(1).players, [{ uid: c.drawer, drawingCards: [0] }]);
    }
    if (c.melder) {
      const melds = t.log.get(1).map((p) => p.msg.players || []).flat().filter((p) => p.fixedCardGroups && p.fixedCardGroups.length);
      assert.equal(melds.length, 1, label);
      const m = melds[0].fixedCardGroups[0];
      assert.equal(melds[0].uid, c.melder);
      assert.equal(m.type, c.type);
      assert.equal(m.card, five);
      assert.equal(m.senderUid, 1, 'a claim names its giver');
      assert.equal(m.cards.length, 3);
      assert.equal(t.last(1).controls.playingUid, c.melder, 'the claimer discards next');
      assert.deepEqual(t.mirrors.get(1).known(), require('./support/board_mirror').serverKnown(t.room.view(1)));
      assert.ok(!t.room.view(1).seats[0].discards.includes(five), 'the claimed tile left the pile');
    }
    if (c.winner) {
      const end = t.last(1);
      assert.deepEqual(end.finished.winners, [c.winner], label);
      const win = end.players.find((p) => p.uid === c.winner).fixedCardGroups[0];
      assert.equal(win.type, 401);
      assert.equal(win.card, five);
      assert.equal(win.senderUid, 1);
      assert.equal(end.players.filter((p) => p.fixedCardGroups && p.fixedCardGroups.length).length, 1, 'the pung and the chow are not made');
    }
  }
});

test('a stale or repeated action is answered 200 and changes nothing', () => {
  const t = makeTable({ rigs: PRIORITY });
  const five = tileOf(t, 1, '5p');
  const oldTurn = t.room.turn;
  assert.deepEqual(t.act(2, 'play', { cards: [t.hand(2)[0]] }), { code: 200, pushes: [] }, 'not his turn');
  assert.deepEqual(t.act(1, 'play', { cards: [t.hand(2)[0]] }), { code: 200, pushes: [] }, 'not his tile');
  t.discard(1, five);
  const pung = t.offer(3, 201);
  assert.deepEqual(t.act(3, 'make', { id: pung.id, turn: oldTurn }), { code: 200, pushes: [] }, 'an old turn');
  assert.deepEqual(t.act(3, 'make', { id: 99, turn: pung.turn }), { code: 200, pushes: [] }, 'no such decision');
  t.pass(2);
  assert.deepEqual(t.act(2, 'make', { id: 1, turn: pung.turn }), { code: 200, pushes: [] }, 'answered already');
  t.pass(4);
  t.declare(3, 201);
  const state = JSON.stringify(t.room.view(3));
  assert.deepEqual(t.act(3, 'make', { id: pung.id, turn: pung.turn }), { code: 200, pushes: [] }, 'the turn moved on');
  assert.deepEqual(t.act(1, 'play', { cards: [t.hand(1)[0]] }), { code: 200, pushes: [] });
  assert.equal(JSON.stringify(t.room.view(3)), state);
  assert.deepEqual(t.act(2, 'noSuchAction', {}), { code: 200, pushes: [] });
});
