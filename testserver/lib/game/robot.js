'use strict';
// The robots' heuristic: always win; declare every kong and pung; chow half of
// the time; discard the tile that helps the hand least (lone honours first, then
// lone terminals, then tiles far from their neighbours).
//
//   chooseOffer(offers, rng)  -> the offer to take, or null to pass
//   chooseDiscard(hand)       -> the tile id to discard

const { faceOf, suitOf, rankOf } = require('./tiles');

const ORDER = { win: 0, kong: 1, pung: 2, chow: 3 };

function chooseOffer(offers, rng) {
  const sorted = offers.slice().sort((a, b) => ORDER[a.kind] - ORDER[b.kind]);
  const best = sorted[0];
  if (!best) return null;
  if (best.kind === 'chow') return rng.next() < 0.5 ? best : null;
  return best;
}

function usefulness(hand, id) {
  const f = faceOf(id);
  let score = 0;
  for (const other of hand) {
    if (other === id) continue;
    const g = faceOf(other);
    if (g === f) score += 3;
    else if (suitOf(id) !== 4 && suitOf(other) === suitOf(id)) {
      const d = Math.abs(g - f);
      if (d === 1) score += 2;
      else if (d === 2) score += 1;
    }
  }
  if (suitOf(id) !== 4 && rankOf(id) > 1 && rankOf(id) < 9) score += 0.5;
  return score;
}

function chooseDiscard(hand) {
  let best = hand[0];
  let bestScore = Infinity;
  for (const id of hand) {
    const s = usefulness(hand, id);
    if (s < bestScore || (s === bestScore && id > best)) {
      best = id;
      bestScore = s;
    }
  }
  return best;
}

module.exports = { chooseOffer, chooseDiscard };
