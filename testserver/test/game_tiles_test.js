'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const tiles = require('../lib/game/tiles');
const rules = require('../lib/game/rules');
const { createRandom } = require('../lib/game/random');

test('walls hold 136 tiles with honours and 108 without, each id once, decoded as the client does', () => {
  for (const [hasZi, size, faces] of [[1, 136, 34], [0, 108, 27]]) {
    const all = tiles.allTiles(hasZi);
    assert.equal(all.length, size);
    assert.equal(new Set(all).size, size);
    const byFace = new Map();
    for (const id of all) {
      const suit = Math.floor(id / 100) % 10;
      const face = Math.floor(id / 10) % 10;
      const copy = id % 10;
      assert.ok(suit >= 1 && suit <= 4, 'suit digit of ' + id);
      assert.ok(face >= 1 && face <= (suit === 4 ? 7 : 9), 'face digit of ' + id);
      assert.ok(copy >= 1 && copy <= 4, 'copy digit of ' + id);
      byFace.set(tiles.faceOf(id), (byFace.get(tiles.faceOf(id)) || 0) + 1);
    }
    assert.equal(byFace.size, faces);
    assert.ok([...byFace.values()].every((n) => n === 4));
    assert.equal(all.some(tiles.isHonour), Boolean(hasZi));
  }
});

test('face texts give distinct copies and refuse a fifth copy or an unknown face', () => {
  assert.deepEqual(tiles.ids('113m 7z'), [111, 112, 131, 471]);
  const taken = new Set();
  assert.deepEqual(tiles.ids('11p', taken).concat(tiles.ids('11p', taken)), [211, 212, 213, 214]);
  assert.throws(() => tiles.ids('1p', taken), /more than four/);
  assert.throws(() => tiles.ids('8z'), /bad face/);
});

test('a rigged wall deals the given hands, then the draws from the head and the tail from the end', () => {
  const rng = createRandom(3);
  const hand = tiles.ids('1111m');
  const draws = tiles.ids('9p');
  const tail = tiles.ids('5z 6z');
  const wall = tiles.buildWall({ hasZi: 1, rng, seats: 4, hands: [[], hand], draws, tail });
  assert.equal(wall.length, 136);
  assert.equal(new Set(wall).size, 136);
  assert.deepEqual(wall.slice(13, 17), hand);
  assert.equal(wall[52], draws[0]);
  assert.deepEqual([wall[135], wall[134]], tail);
});

test('the random source repeats itself for one seed and differs for another', () => {
  const seq = (seed) => { const r = createRandom(seed); return Array.from({ length: 8 }, () => r.int(1000)); };
  assert.deepEqual(seq(7), seq(7));
  assert.deepEqual(seq('soak-1'), seq('soak-1'));
  assert.notDeepEqual(seq(7), seq(8));
});

test('the win test knows sets and a pair, seven pairs and thirteen orphans', () => {
  const cases = [
    ['123m 456m 789m 123p 55s', {}, 'plain'],
    ['111m 234m 55z', {}, 'plain'],
    ['111z 55z', {}, 'plain'],
    ['11m', {}, 'plain'],
    ['11m 22m 33m 44p 55p 66s 77z', {}, 'sevenPairs'],
    ['11m 11m 33m 44p 55p 66s 77z', {}, 'sevenPairs'],
    ['19m 19p 19s 1234567z 1z', { ssy: 1 }, 'thirteenOrphans'],
    ['19m 19p 19s 1234567z 1z', { ssy: 0 }, null],
    ['19m 19p 19s 1234567z 5p', { ssy: 1 }, null],
    ['123z 55z', {}, null],
    ['89m 1p 55p', {}, null],
    ['111m', {}, null],
    ['123m 456m 789m 123p 5s', {}, null],
  ];
  for (const [text, config, kind] of cases) {
    assert.equal(rules.winKind(tiles.ids(text), config), kind, text);
  }
});

test('claim options: runs only in suits, pungs and kongs by face', () => {
  const hand = tiles.ids('2345m 99p 999s 1z');
  const three = tiles.ids('3m', new Set(hand))[0];
  assert.deepEqual(rules.chows(hand, three).map((p) => p.map(tiles.faceOf)), [[12, 14], [14, 15]]);
  const honour = tiles.ids('11z');
  assert.deepEqual(rules.chows(honour, tiles.ids('2z')[0]), []);
  const nine = tiles.ids('9p', new Set(hand))[0];
  assert.equal(rules.pairOf(hand, nine, 2).length, 2);
  assert.equal(rules.pairOf(hand, nine, 3), null);
  assert.deepEqual(rules.concealedKongs(tiles.ids('1111m 2p')).map((k) => k.length), [4]);
});
