'use strict';
// The cards and the ranking of the test server's Shui Yu rounds.
//
// Card ids: rank × 100 + suit × 10 + 1, rank 1 (A) to 13 (K), suit 1 to 4; the two
// jokers are 1411 (small) and 1421 (big). So id / 10 names the client's sprite
// ("Card_52" for the 5 of suit 2) and id / 100 its 3D template, and 0 stays the card
// the client has not been told.
//
// A hand is 4 cards, played as two halves of two ("head" and "tail"): a group is one
// of the 3 ways to split the 4 cards into two pairs of cards. The ranking of a half,
// of this server's own (no real table's):
//   - a pair (two cards of one rank, or the two jokers) beats every non-pair; pairs
//     compare by rank, the jokers' pair highest;
//   - non-pairs compare by points: the sum of the cards' points modulo 10 (A 1, 2-9
//     their rank, 10-K 0, a joker 0), then by the higher rank, then by the lower;
//   - equal halves are equal.
// The head of a group is its lower half, the tail its higher. A player's group against
// the banker's: both halves higher wins (winResult 3), both lower loses (1), anything
// else is a draw (2).
//
//   deck(hasJoker)                  every id, in order (52 or 54 cards)
//   groups(hand)                    the 3 groups of a hand of 4: [{head, tail}], heads
//                                   and tails as [id, id], best group first
//   compareHalf(a, b)               < 0, 0, > 0
//   outcome(group, bankerGroup)     3 win, 2 draw, 1 lose
//   describe(half)                  the half's text: "对子" for a pair, else its points
//                                   ("3点")

const JOKERS = [1411, 1421];

function deck(hasJoker) {
  const ids = [];
  for (let rank = 1; rank <= 13; rank++) {
    for (let suit = 1; suit <= 4; suit++) ids.push(rank * 100 + suit * 10 + 1);
  }
  return hasJoker ? ids.concat(JOKERS) : ids;
}

const rankOf = (id) => Math.floor(id / 100);
const isJoker = (id) => JOKERS.includes(id);
const pointsOf = (id) => (isJoker(id) || rankOf(id) >= 10 ? 0 : rankOf(id));

function isPair(half) {
  return rankOf(half[0]) === rankOf(half[1]);
}

// The half as numbers to compare in order: pair or not, then its values.
function key(half) {
  const ranks = half.map(rankOf).sort((a, b) => b - a);
  if (isPair(half)) return [1, ranks[0], 0, 0];
  return [0, (pointsOf(half[0]) + pointsOf(half[1])) % 10, ranks[0], ranks[1]];
}

function compareHalf(a, b) {
  const ka = key(a);
  const kb = key(b);
  for (let i = 0; i < ka.length; i++) if (ka[i] !== kb[i]) return ka[i] - kb[i];
  return 0;
}

function groups(hand) {
  const [a, b, c, d] = hand;
  const splits = [[[a, b], [c, d]], [[a, c], [b, d]], [[a, d], [b, c]]];
  const list = splits.map(([x, y]) => (compareHalf(x, y) <= 0 ? { head: x, tail: y } : { head: y, tail: x }));
  // Best first: the higher tail, then the higher head.
  return list.sort((g, h) => compareHalf(h.tail, g.tail) || compareHalf(h.head, g.head));
}

function outcome(group, bankerGroup) {
  const head = compareHalf(group.head, bankerGroup.head);
  const tail = compareHalf(group.tail, bankerGroup.tail);
  if (head > 0 && tail > 0) return 3;
  if (head < 0 && tail < 0) return 1;
  return 2;
}

function describe(half) {
  if (isPair(half)) return '对子';
  return (pointsOf(half[0]) + pointsOf(half[1])) % 10 + '点';
}

module.exports = { deck, groups, compareHalf, outcome, describe, rankOf, pointsOf, JOKERS };
