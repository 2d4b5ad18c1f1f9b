'use strict';
// The leaderboards of the game server, from the rounds its rooms really played: each
// round counts for the server's day on which it ended (moved by the control command
// "rankShift"), for the room's game, for every seated player, robots too. Two boards:
// "score" (the day's round scores summed) and "wins" (rounds won). Ties share a rank
// (1, 2, 2, 4); equal values list by uid. One module instance per game worker (module
// state); nothing is kept on disk.
//
//   standings.take(room, now?)        counts the rounds of the room that ended since the
//                                     last call (tables.js calls it after every change)
//   standings.list(args, now?) -> answer of "lobby.rank.getList": args {game, rankKey,
//                                     timeOffset (days from today), pageIndex (from 1),
//                                     uid (the asking player), pageSize}
//   standings.commands.rankShift({days})  rounds that end from now on count for the day
//                                     that many days from today (0: today again)
//   standings.reset()

const KEYS = {
  score: (entry) => entry.score,
  wins: (entry) => entry.wins,
};
const DAY_MS = 24 * 3600 * 1000;
const DEFAULT_PAGE_SIZE = 20;

let shift = 0;
// day text -> game -> uid -> {uid, nickname, score, wins}
const days = new Map();
// room -> {rounds, wins}: what take() already counted
const seen = new WeakMap();

function dayText(ms) {
  const d = new Date(ms);
  const p = (n) => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate());
}

function boardOf(day, game, make) {
  if (!days.has(day)) {
    if (!make) return new Map();
    days.set(day, new Map());
  }
  const games = days.get(day);
  if (!games.has(game)) {
    if (!make) return new Map();
    games.set(game, new Map());
  }
  return games.get(game);
}

function entryOf(board, uid, nickname) {
  if (!board.has(uid)) board.set(uid, { uid, nickname, score: 0, wins: 0 });
  const entry = board.get(uid);
  entry.nickname = nickname;
  return entry;
}

function take(room, now = Date.now()) {
  const counted = seen.get(room) || { rounds: 0, wins: room.stats.map(() => 0) };
  seen.set(room, counted);
  if (room.rounds.length <= counted.rounds) return;
  // Rounds that ended together (the robots play on at once) end on one day.
  const board = boardOf(dayText(now + shift * DAY_MS), room.config.gameType, true);
  for (const round of room.rounds.slice(counted.rounds)) {
    for (const p of round.players) entryOf(board, Number(p.uid), p.nickname).score += Number(p.score) || 0;
  }
  room.stats.forEach((stats, i) => {
    const seat = room.seats[i];
    const won = stats.wins - (counted.wins[i] || 0);
    if (seat && won > 0) entryOf(board, Number(seat.uid), seat.nickname).wins += won;
  });
  counted.rounds = room.rounds.length;
  counted.wins = room.stats.map((s) => s.wins);
}

function whole(value, fallback) {
  const n = Number(value);
  return value === undefined || value === null || !Number.isInteger(n) ? fallback : n;
}

function list(args, now = Date.now()) {
  const valueOf = Object.hasOwn(KEYS, args.rankKey) ? KEYS[args.rankKey] : null;
  if (!valueOf) return { code: 404, cmds: [] };
  const offset = whole(args.timeOffset, 0);
  const pageIndex = whole(args.pageIndex, 1);
  const pageSize = whole(args.pageSize, DEFAULT_PAGE_SIZE);
  if (pageIndex < 1 || pageSize < 1) return { code: 400, cmds: [] };
  const board = boardOf(dayText(now + offset * DAY_MS), String(args.game), false);
  const entries = [...board.values()].map((e) => ({ uid: e.uid, nickname: e.nickname, score: valueOf(e) }));
  entries.sort((a, b) => b.score - a.score || a.uid - b.uid);
  entries.forEach((e, i) => {
    e.number = i > 0 && entries[i - 1].score === e.score ? entries[i - 1].number : i + 1;
  });
  const self = entries.find((e) => e.uid === Number(args.uid));
  return {
    code: 200,
    rankRecords: entries.slice((pageIndex - 1) * pageSize, pageIndex * pageSize)
      .map((e) => ({ number: e.number, nickname: e.nickname, score: e.score })),
    total: entries.length,
    selfScore: self ? self.score : 0,
    selfRankNumber: self ? self.number : 0,
    cmds: [],
  };
}

function reset() {
  shift = 0;
  days.clear();
}

const commands = {
  rankShift(args) {
    const d = Number(args.days);
    if (!Number.isInteger(d)) throw new Error('needs "days" (a whole number)');
    shift = d;
    return { days: shift };
  },
};

module.exports = { take, list, reset, commands, COMMANDS: new Set(Object.keys(commands)) };
