'use strict';
// The win test and the claim options, over tile ids (see tiles.js).
//
//   winKind(concealed, {ssy})  -> "thirteenOrphans" | "sevenPairs" | "plain" | null
//                                 for the concealed tiles (3n + 2 of them); seven pairs
//                                 and thirteen orphans need all 14 tiles concealed,
//                                 thirteen orphans only when ssy is set
//   chows(hand, tile)          -> [[a, b], ...] hand tiles that make a run with tile
//   pairOf(hand, tile, n)      -> n hand tiles of tile's face, or null
//   concealedKongs(hand)       -> [[4 ids], ...]
//   addedKongs(hand, melds)    -> [{meld, tile}, ...] pungs whose fourth tile is in hand
//   WIN_TEXT                   -> the result's kind text of each win kind

const { faceOf, suitOf, rankOf } = require('./tiles');

const ORPHANS = [11, 19, 21, 29, 31, 39, 41, 42, 43, 44, 45, 46, 47];
const WIN_TEXT = { plain: '平胡', sevenPairs: '七对', thirteenOrphans: '十三幺' };

function counts(tiles) {
  const c = new Array(50).fill(0);
  for (const id of tiles) c[faceOf(id)]++;
  return c;
}

// Sets and one pair; always continues with the lowest face left, which must be in
// a triplet, the pair or a run starting at it.
function splits(c, hadPair) {
  let i = 0;
  while (i < c.length && c[i] === 0) i++;
  if (i === c.length) return hadPair;
  if (c[i] >= 3) {
    c[i] -= 3;
    const ok = splits(c, hadPair);
    c[i] += 3;
    if (ok) return true;
  }
  if (!hadPair && c[i] >= 2) {
    c[i] -= 2;
    const ok = splits(c, true);
    c[i] += 2;
    if (ok) return true;
  }
  if (i >= 40 || i % 10 > 7 || c[i + 1] === 0 || c[i + 2] === 0) return false;
  c[i]--; c[i + 1]--; c[i + 2]--;
  const ok = splits(c, hadPair);
  c[i]++; c[i + 1]++; c[i + 2]++;
  return ok;
}

function winKind(concealed, { ssy = 0 } = {}) {
  if (concealed.length % 3 !== 2) return null;
  const c = counts(concealed);
  if (concealed.length === 14) {
    if (ssy && ORPHANS.every((f) => c[f] >= 1) && ORPHANS.some((f) => c[f] === 2)) return 'thirteenOrphans';
    if (c.every((n) => n % 2 === 0)) return 'sevenPairs';
  }
  return splits(c, false) ? 'plain' : null;
}

function firstOfFace(hand, face, skip = []) {
  return hand.find((id) => faceOf(id) === face && !skip.includes(id));
}

function chows(hand, tile) {
  if (suitOf(tile) === 4) return [];
  const f = faceOf(tile);
  const r = rankOf(tile);
  const out = [];
  for (const [da, db] of [[-2, -1], [-1, 1], [1, 2]]) {
    if (r + da < 1 || r + db > 9) continue;
    const a = firstOfFace(hand, f + da);
    const b = firstOfFace(hand, f + db);
    if (a !== undefined && b !== undefined) out.push([a, b]);
  }
  return out;
}

function pairOf(hand, tile, n) {
  const same = hand.filter((id) => faceOf(id) === faceOf(tile) && id !== tile);
  return same.length >= n ? same.slice(0, n) : null;
}

function concealedKongs(hand) {
  const out = [];
  const seen = new Set();
  for (const id of hand) {
    const f = faceOf(id);
    if (seen.has(f)) continue;
    seen.add(f);
    const same = hand.filter((t) => faceOf(t) === f);
    if (same.length === 4) out.push(same);
  }
  return out;
}

function addedKongs(hand, melds) {
  const out = [];
  for (const meld of melds) {
    if (meld.kind !== 'pung') continue;
    const tile = firstOfFace(hand, faceOf(meld.cards[0]));
    if (tile !== undefined) out.push({ meld, tile });
  }
  return out;
}

module.exports = { winKind, chows, pairOf, concealedKongs, addedKongs, WIN_TEXT, ORPHANS };
