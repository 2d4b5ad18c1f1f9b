'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { makeTable, playUntilDraw } = require('./support/table');
const { serverKnown } = require('./support/board_mirror');
const { faceOf, faces } = require('../lib/game/tiles');

const tileOf = (t, uid, text) => t.hand(uid).find((x) => faceOf(x) === faces(text)[0]);
const resultsOf = (msg) => Object.fromEntries(msg.finished.results.map((r) => [r.uid, r]));
const mirrored = (t) => { for (const u of [1, 2, 3, 4]) assert.deepEqual(t.mirrors.get(u).known(), serverKnown(t.room.view(u))); };

test('a self-drawn win has no sender, every other seat pays and the hand is revealed without the winning tile', () => {
  const t = makeTable({ rigs: { hands: ['123m 456m 789m 11s 46p'], draws: '5p' } });
  const win = t.offer(1, 401);
  assert.ok(win, 'offered with the draw');
  t.declare(1, 401);
  const end = t.last(2);
  assert.equal(end.finished.type, 0);
  assert.deepEqual(end.finished.winners, [1]);
  const meld = end.players.find((p) => p.uid === 1).fixedCardGroups[0];
  assert.equal(meld.type, 401);
  assert.equal(meld.senderUid, undefined);
  assert.equal(meld.card, win.cards[0]);
  const r = resultsOf(end);
  assert.deepEqual(r[1].types, ['自摸', '平胡']);
  assert.deepEqual([1, 2, 3, 4].map((u) => r[u].scores), [[6, 6], [-2, -2], [-2, -2], [-2, -2]]);
  assert.equal(r[1].fixedCardGroups[0].type, 0);
  assert.equal(r[1].fixedCardGroups[0].cards.length, 13);
  assert.ok(!r[1].fixedCardGroups[0].cards.includes(win.cards[0]));
  for (const u of [2, 3, 4]) assert.equal(r[u].fixedCardGroups[0].cards.length, 13);
  assert.equal(end.controls.playingState, 10);
  assert.equal(t.mirrors.get(2).events.filter((e) => e.key === 'lost').length, 0, 'a self-drawn win has no payer');
  // The hands are public now: every mirror holds every revealed hand.
  assert.deepEqual(t.mirrors.get(3).seats[0].cards, r[1].fixedCardGroups[0].cards);
  mirrored(t);
});

// uid 1 discards the tile of `discard`; uid 4 holds `waiting` (and uid 2 `other`).
function discardWin({ config = {}, waiting, other = '258m 2s 12345z 369p 1p', discard, first = '1m 9p 19s 1234z 567z 8p' }) {
  const hands = [discard + ' ' + first, other, '258p 36m 67z 4s 9m 8m 1s 25s', waiting];
  const t = makeTable({ config, rigs: { hands, draws: '3p' } });
  t.discard(1, tileOf(t, 1, discard));
  return t;
}

test('discard wins: seven pairs, thirteen orphans when the room allows it, plain hands when "phjp" allows it', () => {
  const cases = [
    { name: 'plain', waiting: '123m 456p 789s 11z 46p', discard: '5p', config: {}, kind: '平胡', points: 2 },
    { name: 'plain without phjp', waiting: '123m 456p 789s 11z 46p', discard: '5p', config: { phjp: 0 }, offered: false },
    { name: 'seven pairs without phjp', waiting: '11m 22m 33m 44p 55p 66s 7z', discard: '7z', first: '9m 9p 19s 1234z 56z 8p', config: { phjp: 0 }, kind: '七对', points: 4 },
    { name: 'thirteen orphans', waiting: '19m 19p 19s 1234567z', discard: '1m', first: '2m 3p 23s 2346z 8p 56m', other: '258m 2s 345z 369p 2p 4m', config: { ssy: 1 }, kind: '十三幺', points: 8 },
    { name: 'thirteen orphans not allowed', waiting: '19m 19p 19s 1234567z', discard: '1m', first: '2m 3p 23s 2346z 8p 56m', other: '258m 2s 345z 369p 2p 4m', config: { ssy: 0 }, offered: false },
  ];
  for (const c of cases) {
    const t = discardWin(c);
    const win = t.offer(4, 401);
    if (c.offered === false) {
      assert.equal(win, undefined, c.name);
      continue;
    }
    assert.ok(win, c.name);
    for (const [s] of t.room.round.offers) if (t.room.seats[s].uid !== 4) t.pass(t.room.seats[s].uid);
    t.declare(4, 401);
    const end = t.last(1);
    const meld = end.players.find((p) => p.uid === 4).fixedCardGroups[0];
    assert.equal(meld.senderUid, 1, c.name);
    const r = resultsOf(end);
    assert.deepEqual(r[4].types, ['接炮', c.kind], c.name);
    assert.deepEqual(r[1].types, ['点炮'], c.name);
    assert.deepEqual([r[1].scores[0], r[4].scores[0]], [-c.points, c.points], c.name);
    assert.equal(r[4].fixedCardGroups[0].cards.length, 13, 'the claimed tile is in the win meld, not the hand');
    assert.deepEqual(t.mirrors.get(2).events.filter((e) => e.key === 'lost').map((e) => e.index), [0], 'uid 1 pays (the mirror keeps the server order)');
    mirrored(t);
  }
});

test('an exhausted wall ends the round without a winner once the last tile is played', () => {
  for (const [hasZi, size] of [[1, 136], [0, 108]]) {
    const t = makeTable({ seed: 3, config: { hasZi } });
    let draws = 1;
    while (playUntilDraw(t, t.room.seats[(t.room.round.current + 1) % 4].uid)) {
      draws++;
      // A draw that would win is passed like every other offer.
    }
    const end = t.last(1);
    assert.equal(end.finished.type, 0);
    assert.deepEqual(end.finished.winners, []);
    assert.equal(draws, size - 52, 'every tile of the wall was drawn');
    assert.equal(end.controls.cardsLeft, 0);
    for (const r of end.finished.results) {
      assert.equal(r.scores[0], 0);
      assert.deepEqual(r.types, []);
      assert.equal(r.fixedCardGroups[0].cards.length, 13);
    }
    assert.equal(t.room.banker, 0, 'the banker stays after a drawn round');
    mirrored(t);
  }
});

test('results carry the bonus tiles; the next round deals after everyone is ready; type 1 only at the last', () => {
  const rigs = (roundNo) => (roundNo === 1
    ? { hands: ['123m 456m 789m 11s 46p'], draws: '5p 1p 2p' }
    : { hands: ['19m 19p 19s 1234z 567z', '123m 456m 789m 11s 46p'], draws: '8s', tail: '' });
  const t = makeTable({ rigs, config: { bonusCount: 2, maxRound: 2 } });
  t.declare(1, 401);
  const first = t.last(3);
  const r = resultsOf(first);
  assert.deepEqual(r[1].bonuses.map((b) => [faceOf(b.card), b.type]), [[21, 1], [22, 0]], 'a one hits for the banker');
  assert.deepEqual(r[2].bonuses.map((b) => b.type), [0, 0]);
  assert.deepEqual([1, 2, 3, 4].map((u) => r[u].scores[0]), [9, -3, -3, -3], 'the hit adds a point from each payer');
  assert.equal(first.finished.type, 0);
  assert.equal(first.players.find((p) => p.uid === 3).ready, false);
  // Round two: after every user is ready; the banker who won stays.
  for (const u of [1, 2, 3]) t.act(u, 'ready', {});
  assert.equal(t.room.round.phase, 'over');
  t.act(4, 'ready', {});
  const deal = t.log.get(2).map((p) => p.msg).filter((m) => m.init).pop();
  assert.equal(deal.commons.round, 2);
  assert.equal(deal.commons.dealerUid, 1);
  assert.deepEqual(deal.seats.map((s) => s.score), [9, -3, -3, -3], 'the initial message carries the totals');
  t.discard(1, t.room.round.drawn);
  const win = t.offer(2, 401);
  assert.equal(win, undefined, 'uid 2 waits on a five of dots, uid 1 threw the eight of bamboo');
  playUntilDraw(t, 2);
  // The last round ends when someone wins or the wall runs out.
  while (!t.room.over) {
    const w = [1, 2, 3, 4].find((u) => t.offer(u, 401));
    if (w) t.declare(w, 401);
    else playUntilDraw(t, t.current());
  }
  const last = t.log.get(2).map((p) => p.msg).filter((m) => m.finished && m.finished.type !== 2);
  assert.deepEqual(last.map((m) => m.finished.type), [0, 1]);
  for (const e of last[1].finished.results) assert.equal(e.info.length, 3);
  assert.ok(t.mirrors.get(2).gameOver);
  const final = t.room.finalResult();
  assert.equal(final.rounds, 2);
  assert.deepEqual(final.players.map((p) => p.score), t.room.totals);
  assert.deepEqual(t.act(1, 'ready', {}).pushes, [], 'nothing follows the last round');
  mirrored(t);
});

test('two seats win on one discard: both win melds name the giver, who pays each', () => {
  const hands = ['5p 1m 9p 19s 1234z 567z 8p', '258m 2s 12345z 369p 1p', '123s 456s 789m 22z 46p', '123m 456p 789s 11z 46p'];
  const t = makeTable({ rigs: { hands, draws: '3p' } });
  t.discard(1, tileOf(t, 1, '5p'));
  for (const [s] of t.room.round.offers) if (![3, 4].includes(t.room.seats[s].uid)) t.pass(t.room.seats[s].uid);
  t.declare(4, 401);
  t.declare(3, 401);
  const end = t.last(2);
  assert.deepEqual(end.finished.winners, [3, 4]);
  const wins = end.players.filter((p) => p.fixedCardGroups).map((p) => [p.uid, p.fixedCardGroups[0].senderUid]);
  assert.deepEqual(wins, [[3, 1], [4, 1]]);
  const r = resultsOf(end);
  assert.deepEqual([r[1].scores[0], r[3].scores[0], r[4].scores[0]], [-4, 2, 2]);
  assert.deepEqual(t.mirrors.get(2).events.filter((e) => e.key === 'lost').map((e) => [e.index, e.winnerCount]), [[0, 2]]);
  assert.equal(t.room.banker, 1, 'the banker did not win: the next seat deals');
  mirrored(t);
});
