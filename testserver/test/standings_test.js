'use strict';
// The leaderboards from the rounds the rooms played: the day's scores and wins per
// player and game, ties sharing a rank, pages, the asking player's own row, an unknown
// key, and "rankShift" moving the rounds that end later to another day.
const test = require('node:test');
const assert = require('node:assert/strict');
const { createRoom } = require('../lib/game');
const standings = require('../lib/standings');

const NOON = new Date(2026, 5, 10, 12, 0, 0).getTime();
const DAY = 24 * 3600 * 1000;

// A room as take() reads it, with rounds of these score changes and these win counts.
function fakeRoom(game, players, rounds, wins) {
  return {
    config: { gameType: game },
    seats: players.map(([uid, nickname]) => ({ uid, nickname })),
    rounds: rounds.map((scores, k) => ({ round: k + 1, players: players.map(([uid, nickname], i) => ({ uid, nickname, score: scores[i] })) })),
    stats: wins.map((w) => ({ wins: w })),
  };
}

const list = (args, now = NOON) => standings.list(Object.assign({ game: 'qemo', timeOffset: 0, pageIndex: 1, pageSize: 20 }, args), now);

test('a room played by robots gives each seat its summed score and its wins', () => {
  standings.reset();
  const room = createRoom({ maxRound: 4, maxPlayers: 4 }, 8, { now: () => 0 });
  for (let i = 0; i < 4; i++) room.addRobot();
  assert.ok(room.over);
  standings.take(room, NOON);
  standings.take(room, NOON); // nothing new: counted once
  const totals = new Map();
  for (const r of room.rounds) for (const p of r.players) totals.set(p.uid, (totals.get(p.uid) || 0) + p.score);
  const score = list({ rankKey: 'score', uid: room.seats[0].uid });
  assert.equal(score.code, 200);
  assert.equal(score.total, 4);
  const byUid = new Map(room.seats.map((s) => [s.nickname, s.uid]));
  for (const row of score.rankRecords) assert.equal(row.score, totals.get(byUid.get(row.nickname)), row.nickname);
  const sorted = score.rankRecords.map((r) => r.score);
  assert.deepEqual(sorted, [...sorted].sort((a, b) => b - a));
  const own = score.rankRecords.find((r) => r.nickname === room.seats[0].nickname);
  assert.equal(score.selfScore, own.score);
  assert.equal(score.selfRankNumber, own.number);
  const wins = list({ rankKey: 'wins' });
  const won = wins.rankRecords.reduce((n, r) => n + r.score, 0);
  assert.equal(won, room.stats.reduce((n, s) => n + s.wins, 0));
});

test('ties share a rank, pages cut the board and the asker without a row is out of rank', () => {
  standings.reset();
  const players = [[11, 'a'], [12, 'b'], [13, 'c'], [14, 'd']];
  standings.take(fakeRoom('qemo', players, [[5, 3, 3, 1], [0, 0, 0, 0]], [1, 0, 0, 0]), NOON);
  const page = (pageIndex, uid) => list({ rankKey: 'score', pageIndex, pageSize: 2, uid });
  assert.deepEqual(page(1, 13).rankRecords, [{ number: 1, nickname: 'a', score: 5 }, { number: 2, nickname: 'b', score: 3 }]);
  assert.deepEqual(page(2, 13).rankRecords, [{ number: 2, nickname: 'c', score: 3 }, { number: 4, nickname: 'd', score: 1 }]);
  assert.deepEqual(page(3, 13).rankRecords, []);
  assert.equal(page(2, 13).total, 4);
  assert.deepEqual([page(1, 13).selfScore, page(1, 13).selfRankNumber], [3, 2]);
  assert.deepEqual([page(1, 99).selfScore, page(1, 99).selfRankNumber], [0, 0]);
  // Wins: one winner, the three others share the second place with 0.
  assert.deepEqual(list({ rankKey: 'wins' }).rankRecords.map((r) => r.number), [1, 2, 2, 2]);
  // Another game's board is empty; an unknown board does not exist.
  assert.deepEqual(list({ rankKey: 'score', game: 'sy' }).rankRecords, []);
  assert.equal(list({ rankKey: 'score', game: 'sy' }).total, 0);
  assert.equal(list({ rankKey: 'luck' }).code, 404);
  assert.equal(list({ rankKey: 'score', pageIndex: 0 }).code, 400);
});

test('after a shift of -1 the rounds that end count for yesterday', () => {
  standings.reset();
  const players = [[21, 'x'], [22, 'y']];
  const room = fakeRoom('qemo', players, [[2, -2]], [1, 0]);
  standings.take(room, NOON);
  assert.deepEqual(standings.commands.rankShift({ days: -1 }), { days: -1 });
  room.rounds.push({ round: 2, players: [{ uid: 21, nickname: 'x', score: -5 }, { uid: 22, nickname: 'y', score: 5 }] });
  room.stats[1].wins = 1;
  standings.take(room, NOON);
  assert.deepEqual(list({ rankKey: 'score' }).rankRecords.map((r) => [r.nickname, r.score]), [['x', 2], ['y', -2]]);
  assert.deepEqual(list({ rankKey: 'score', timeOffset: -1 }).rankRecords.map((r) => [r.nickname, r.score]),
    [['y', 5], ['x', -5]]);
  assert.deepEqual(list({ rankKey: 'wins', timeOffset: -1 }).rankRecords,
    [{ number: 1, nickname: 'y', score: 1 }, { number: 2, nickname: 'x', score: 0 }]);
  // Seen from tomorrow, yesterday is today's board and two days back the shifted one.
  assert.deepEqual(list({ rankKey: 'score', timeOffset: -1 }, NOON + DAY).rankRecords.map((r) => r.score), [2, -2]);
  assert.deepEqual(list({ rankKey: 'score', timeOffset: -2 }, NOON + DAY).rankRecords.map((r) => r.score), [5, -5]);
  assert.throws(() => standings.commands.rankShift({ days: 'x' }), /days/);
  standings.reset();
});
