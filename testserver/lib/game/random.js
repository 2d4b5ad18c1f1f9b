'use strict';
// A seeded random source, so that a whole room (walls, dice, robot choices) is
// reproducible from one seed.
//
//   const rng = createRandom(seed)   seed: a number or a text
//   rng.next()        -> float in [0, 1)
//   rng.int(n)        -> integer in [0, n)
//   rng.pick(list)    -> one element
//   rng.shuffle(list) -> the same list, shuffled in place (Fisher-Yates)
//   rng.state()       -> the current 32-bit state (to continue elsewhere)

function seedNumber(seed) {
  if (typeof seed === 'number' && Number.isFinite(seed)) return seed >>> 0;
  // FNV-1a over the text, for seeds such as "soak-17".
  let h = 0x811c9dc5;
  for (const ch of String(seed)) {
    h ^= ch.codePointAt(0);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h;
}

function createRandom(seed) {
  let s = seedNumber(seed);
  // mulberry32: small, fast and good enough for a game peer.
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  return {
    next,
    int,
    pick: (list) => list[int(list.length)],
    shuffle(list) {
      for (let i = list.length - 1; i > 0; i--) {
        const j = int(i + 1);
        const t = list[i];
        list[i] = list[j];
        list[j] = t;
      }
      return list;
    },
    state: () => s,
  };
}

module.exports = { createRandom, seedNumber };
