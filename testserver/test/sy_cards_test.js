'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const cards = require('../lib/game/sy/cards');
const { createRandom } = require('../lib/game/random');

test('decks hold each id once, named as the client names sprites and templates', () => {
  for (const [hasJoker, size] of [[0, 52], [1, 54]]) {
    const ids = cards.deck(hasJoker);
    assert.equal(ids.length, size);
    assert.equal(new Set(ids).size, size);
    for (const id of ids) {
      assert.ok(id >= 111, 'no id below 100 but the untold 0: ' + id);
      assert.equal(id % 10, 1);
    }
  }
  // The 5 of suit 2 is sprite Card_52 and template Poker_5.
  assert.ok(cards.deck(0).includes(521));
  assert.equal(Math.floor(521 / 10), 52);
});

test('halves rank pairs first, then points, then the high and low cards', () => {
  const cases = [
    // [a, b, sign of compare(a, b)]
    [[131, 132], [1411, 1421], -1], // a pair of kings under the jokers' pair
    [[211, 221], [911, 1011], 1], //   a pair over nine points
    [[911, 1011], [811, 1111], 1], //  9 points over 8
    [[411, 511], [311, 611], -1], //   9 points each: the 6 is the higher card
    [[1011, 1111], [1211, 1311], -1], // 0 points: the higher king wins
    [[111, 1311], [121, 1321], 0],
  ];
  for (const [a, b, sign] of cases) {
    assert.equal(Math.sign(cards.compareHalf(a, b)), sign, JSON.stringify([a, b]));
    assert.equal(Math.sign(cards.compareHalf(b, a)), sign === 0 ? 0 : -sign);
  }
});

test('a hand splits three ways, best first, and a group against the banker wins, draws or loses', () => {
  const g = cards.groups([111, 121, 911, 1011]);
  assert.equal(g.length, 3);
  assert.deepEqual(g[0].tail, [111, 121]); // the aces' pair leads
  for (const group of g) assert.ok(cards.compareHalf(group.head, group.tail) <= 0);
  const banker = { head: [511, 611], tail: [311, 421] }; // 1 point, 7 points
  const cases = [
    [{ head: [811, 1011], tail: [211, 221] }, 3],
    [{ head: [1011, 1111], tail: [211, 1011] }, 1],
    [{ head: [811, 1011], tail: [111, 1011] }, 2],
    [banker, 2],
  ];
  for (const [group, result] of cases) assert.equal(cards.outcome(group, banker), result, JSON.stringify(group));
  assert.equal(cards.describe([211, 221]), '对子');
  assert.equal(cards.describe([711, 1311]), '7点');
});

test('a seeded deal is the same for the same seed and every hand splits', () => {
  const deal = (seed) => createRandom(seed).shuffle(cards.deck(1)).slice(0, 16);
  assert.deepEqual(deal('sy-1'), deal('sy-1'));
  assert.notDeepEqual(deal('sy-1'), deal('sy-2'));
  const hands = deal(7);
  for (let s = 0; s < 4; s++) assert.equal(cards.groups(hands.slice(s * 4, s * 4 + 4)).length, 3);
});
