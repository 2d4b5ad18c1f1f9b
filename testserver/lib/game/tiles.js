'use strict';
// Tiles as the client decodes them: a decimal id whose hundreds digit is the suit
// (1 characters, 2 dots, 3 bamboo, 4 honours), tens digit the face (honours: 1-4
// East, South, West, North; 5-7 Red, Green, White) and units digit the copy (1-4).
// The face code is id / 10 (131 -> 13, the three of characters); 0 is a hidden tile.
//
//   allTiles(hasZi)           -> the 136 ids with honours, 108 without, in order
//   faceOf(id), suitOf(id), rankOf(id), isHonour(id), isTerminalOrHonour(id)
//   ids(text, taken?)         -> ids for a face text such as "123m 456p 11z": m
//                                characters, p dots, s bamboo, z honours (1-7);
//                                each face takes the lowest copy not yet in `taken`
//   buildWall(opts)           -> a wall (array of ids; head at 0, tail at the end)
//     opts: {hasZi, rng, seats, hands?, draws?, tail?}: hands[k] is dealt to the
//     k-th seat from the banker (13 each, contiguous), draws come next from the
//     head, tail[i] is the i-th replacement draw; every other tile is shuffled in.
//   HAND = 13

const HAND = 13;
const SUIT_LETTERS = { m: 1, p: 2, s: 3, z: 4 };

function faceOf(id) { return Math.floor(id / 10) % 100; }
function suitOf(id) { return Math.floor(id / 100) % 10; }
function rankOf(id) { return Math.floor(id / 10) % 10; }
function isHonour(id) { return suitOf(id) === 4; }
function isTerminalOrHonour(id) { return isHonour(id) || rankOf(id) === 1 || rankOf(id) === 9; }

function allTiles(hasZi) {
  const out = [];
  const add = (suit, rank) => { for (let c = 1; c <= 4; c++) out.push(suit * 100 + rank * 10 + c); };
  for (let suit = 1; suit <= 3; suit++) for (let rank = 1; rank <= 9; rank++) add(suit, rank);
  if (hasZi) for (let rank = 1; rank <= 7; rank++) add(4, rank);
  return out;
}

// Face codes of a face text ("123m 5z" -> [11, 12, 13, 45]).
function faces(text) {
  const out = [];
  for (const group of String(text).trim().split(/\s+/).filter(Boolean)) {
    const m = /^(\d+)([mpsz])$/.exec(group);
    if (!m) throw new Error('bad face group "' + group + '"');
    const suit = SUIT_LETTERS[m[2]];
    for (const d of m[1]) {
      const rank = Number(d);
      if (rank < 1 || rank > (suit === 4 ? 7 : 9)) throw new Error('bad face "' + d + m[2] + '"');
      out.push(suit * 10 + rank);
    }
  }
  return out;
}

function ids(text, taken = new Set()) {
  return faces(text).map((face) => {
    for (let c = 1; c <= 4; c++) {
      const id = face * 10 + c;
      if (!taken.has(id)) {
        taken.add(id);
        return id;
      }
    }
    throw new Error('more than four of face ' + face);
  });
}

function buildWall({ hasZi, rng, seats, hands = [], draws = [], tail = [] }) {
  const pool = allTiles(hasZi);
  const wall = new Array(pool.length).fill(0);
  const placed = new Set();
  const place = (index, id) => {
    if (!pool.includes(id)) throw new Error('tile ' + id + ' is not in this wall');
    if (placed.has(id)) throw new Error('tile ' + id + ' placed twice');
    placed.add(id);
    wall[index] = id;
  };
  hands.forEach((hand, k) => {
    if (k >= seats || hand.length > HAND) throw new Error('a rigged hand does not fit');
    hand.forEach((id, i) => place(k * HAND + i, id));
  });
  draws.forEach((id, i) => place(seats * HAND + i, id));
  tail.forEach((id, i) => place(pool.length - 1 - i, id));
  const rest = rng.shuffle(pool.filter((id) => !placed.has(id)));
  for (let i = 0; i < wall.length; i++) if (wall[i] === 0) wall[i] = rest.pop();
  return wall;
}

module.exports = { HAND, allTiles, faceOf, suitOf, rankOf, isHonour, isTerminalOrHonour, faces, ids, buildWall };
