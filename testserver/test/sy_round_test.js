'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { SyRound, SCRAMBLE, BETTING, CHOOSING, CALLS, OVER } = require('../lib/game/sy/round');
const { createRandom } = require('../lib/game/random');

function makeRound({ game = 'sy', seed = 1, auto = [false, true, true, true], playing = [true, true, true, true], clock } = {}) {
  let t = 0;
  const now = clock || (() => t);
  const round = new SyRound({
    seats: [9, 5, 7, 3].map((uid, i) => ({ uid, playing: playing[i], auto: auto[i] })),
    banker: 0,
    config: { game, bets: [5, 2, 10], baseScore: 1, hasJoker: 1 },
    rng: createRandom(seed),
    now,
    seconds: { 21: 5, 22: 5, 30: 10, 31: 10 },
  });
  return { round, advance: (seconds) => { t += seconds * 1000; } };
}

function settle(round) {
  for (let step = round.autoStep(); step; step = round.autoStep()) step();
}

test('robots play a seeded classic round legally to a zero-sum end, the same for the same seed', () => {
  const play = (seed) => {
    const { round } = makeRound({ seed, auto: [true, true, true, true] });
    settle(round);
    return round;
  };
  const a = play('sy-3');
  assert.equal(a.state, OVER);
  assert.equal(a.outcome.results.reduce((sum, r) => sum + r.change, 0), 0);
  for (const r of a.outcome.results) {
    assert.ok([1, 2, 3].includes(r.winResult));
    const g = a.groupOf(r.seat);
    assert.ok(g.type !== 0 && g.cards.length === 4 && g.info.length === 2);
  }
  assert.deepEqual(play('sy-3').outcome, a.outcome);
  // Every card dealt once.
  const dealt = a.hands.flat();
  assert.equal(new Set(dealt).size, 16);
});

test('a human seat waits for its own moves; moves out of place change nothing', () => {
  const { round } = makeRound();
  settle(round);
  assert.equal(round.state, SCRAMBLE);
  assert.deepEqual(round.preparing().players[0], { uid: 9, values: [0, 0] });
  round.scramble(0, 3); // no such status
  round.bet(0, 5); //      not the phase
  assert.equal(round.state, SCRAMBLE);
  round.scramble(0, 1);
  assert.equal(round.state, BETTING);
  round.scramble(0, 2); // repeated: the phase is over
  settle(round);
  const banker = round.banker;
  if (banker !== 0) {
    round.bet(0, 3); // not among the bets
    assert.equal(round.state, BETTING);
    round.bet(0, 10);
    round.bet(0, 5); //  a second bet
    assert.equal(round.bets[0], 10);
  }
  round.bet(banker, 5); // the banker never bets
  assert.equal(round.bets[banker], 0);
  assert.equal(round.state, CHOOSING);
  const groups = round.decisions(0);
  assert.equal(groups.length, 3);
  assert.deepEqual(groups.map((g) => g.id), [1, 2, 3]);
  round.make(0, 2, round.turn - 1); // a stale turn
  assert.equal(round.groupOf(0), null);
  round.make(0, 2, groups[0].turn);
  settle(round);
  assert.equal(round.state, OVER);
  assert.deepEqual(round.groupOf(0).cards, groups[1].cards);
});

test('every call path of "dhsy" ends the seat and scores as the path says', () => {
  // [the player's first call, the banker's answer, the player's answer] -> how it scores
  const paths = [
    [[201], 'compare', 1],
    [[101, 103, 204], 'lose', 1],
    [[101, 103, 205], 'compare', 2],
    [[101, 104, 206], 'draw', 1],
    [[101, 104, 207], 'compare', 2],
    [[102, 202], 'compare', 1],
    [[102, 203], 'win', 1],
  ];
  for (const [calls, kind, times] of paths) {
    const { round } = makeRound({ game: 'dhsy', seed: 'calls', auto: [false, false, false, false], playing: [true, true, false, false] });
    round.scramble(0, 1);
    round.scramble(1, 2);
    assert.equal(round.banker, 0);
    round.bet(1, 5);
    round.make(0, 1, round.turn);
    round.make(1, 1, round.turn);
    assert.equal(round.state, CALLS);
    const banker = round.callsOf(0);
    assert.deepEqual(banker, []); // nothing to answer yet
    for (const value of calls) {
      const who = [103, 104, 202, 203].includes(value) ? 0 : 1;
      round.call(who, 5, value);
    }
    assert.equal(round.state, OVER, JSON.stringify(calls));
    assert.deepEqual(round.values[1], calls);
    const r = round.outcome.results.find((x) => x.seat === 1);
    const plain = require('../lib/game/sy/cards').outcome(round.made[1].group, round.made[0].group);
    const expected = { compare: plain, lose: 1, draw: 2, win: 3 }[kind];
    assert.equal(r.winResult, expected, JSON.stringify(calls));
    assert.equal(r.change, expected === 3 ? 5 * times : expected === 1 ? -5 * times : 0, JSON.stringify(calls));
    assert.equal(round.outcome.results.find((x) => x.seat === 0).change, 0 - r.change);
  }
});

test('a calls phase refuses calls that do not answer the addressed seat', () => {
  const { round } = makeRound({ game: 'dhsy', auto: [false, false, false, false], playing: [true, true, false, false] });
  round.scramble(0, 1);
  round.scramble(1, 2);
  round.bet(1, 2);
  round.make(0, 1, round.turn);
  round.make(1, 1, round.turn);
  round.call(0, 5, 103); // the banker before the player called
  round.call(1, 9, 101); // a player on the banker's seat
  round.call(1, 5, 204); // an answer to nothing
  assert.deepEqual(round.values, [[], [], [], []]);
  round.call(1, 5, 102);
  assert.deepEqual(round.callsOf(0), [{ uid: 5, value: 202 }, { uid: 5, value: 203 }]);
  round.call(0, 5, 104); // a pass answers a shown hand only
  assert.deepEqual(round.values[1], [102]);
});

test('a phase run out acts for every idle seat with its default, after the grace', () => {
  const { round, advance } = makeRound({ game: 'dhsy', auto: [false, false, false, false] });
  assert.equal(round.timeLeft(), 5);
  assert.equal(round.tick(), false);
  advance(5);
  assert.equal(round.tick(3), false); // within the grace
  advance(3);
  assert.equal(round.tick(3), true);
  assert.deepEqual(round.scrambles, [2, 2, 2, 2]);
  assert.equal(round.state, BETTING);
  advance(5);
  round.tick();
  assert.deepEqual(round.bets.filter((b, i) => i !== round.banker), [2, 2, 2]); // the smallest bet
  assert.equal(round.state, CHOOSING);
  advance(10);
  round.tick();
  assert.ok(round.made.every((g) => g && g.id === 1));
  assert.equal(round.state, CALLS);
  advance(10);
  round.tick();
  assert.equal(round.state, OVER);
  for (const i of round.bettors()) assert.deepEqual(round.values[i], [201]);
});
