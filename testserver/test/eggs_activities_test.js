'use strict';
// The lobby's egg game, activities and advert reports without the framework: only offered
// options are smashed, the price comes first and a short wallet is refused, the draws repeat
// for a seed, the statistics and the leaderboard count the coins won; the activities answer
// 201 for this run's version only; a watched advert grants coins, every report is kept.
const test = require('node:test');
const assert = require('node:assert/strict');
const eggs = require('../lib/eggs');
const activities = require('../lib/activities');

const SCENARIO = {
  eggs: {
    seed: 7,
    eggs: [{
      id: 2,
      topRewards: [{ icon: 'icon_coin', amount: 500 }],
      times: [{ value: 1, costs: [{ amount: 50 }] }, { value: 10, costs: [{ amount: 400 }] }],
      prizes: [{ weight: 1, currency: 'cash', amount: 30, icon: 'icon_coin' }, { weight: 1 },
        { weight: 1, currency: 'luck', amount: 2, icon: 'icon_luck' }],
    }],
  },
};
const amountOf = (cmd, key) => {
  const entry = cmd.doubleData.find((e) => e.key === key);
  return entry ? entry.values[0] : undefined;
};
const profile = (uid, cash) => ({ uid, social: { nickname: 'P' + uid }, currency: { cash, luck: 0, PkCard: 0 } });

test('a smash takes its price first, draws per smash and syncs the balances after the prizes', () => {
  eggs.configure(SCENARIO);
  const init = eggs.initEggs(5);
  assert.equal(init.code, 200);
  assert.deepEqual(init.eggs, [{ id: 2, topRewards: [{ icon: 'icon_coin', amount: 500 }], times: SCENARIO.eggs.eggs[0].times }]);
  assert.equal(init.rank.Key, 'eggs');
  assert.equal(init.statistics.times, 0);

  const player = profile(5, 1000);
  const answer = eggs.smash(player, { id: 2, times: 10 });
  assert.equal(answer.code, 200);
  assert.equal(amountOf(answer.cmds[0], 'cash'), 600, 'the cash after the price');
  const won = { icon_coin: 0, icon_luck: 0 };
  for (const gain of answer.gains) won[gain.icon] += gain.amount;
  assert.ok(answer.gains.length < 10, 'a prize may be nothing');
  assert.equal(amountOf(answer.syncCmds[0], 'cash'), 600 + won.icon_coin);
  assert.equal(amountOf(answer.syncCmds[0], 'luck'), won.icon_luck);
  assert.deepEqual(player.currency, { cash: 600 + won.icon_coin, luck: won.icon_luck, PkCard: 0 });
  assert.equal(answer.statistics.times, 10);
  assert.equal(answer.statistics.cash, won.icon_coin);
  assert.equal(answer.statistics.cashMax, won.icon_coin);
  assert.deepEqual(eggs.statisticsOf(5), answer.statistics);

  // The same seed draws the same prizes.
  eggs.configure(SCENARIO);
  assert.deepEqual(eggs.smash(profile(5, 1000), { id: 2, times: 10 }).gains, answer.gains);
});

test('only offered options are smashed and a short wallet is refused untouched', () => {
  eggs.configure(SCENARIO);
  const player = profile(6, 40);
  for (const msg of [{ id: 1, times: 1 }, { id: 2, times: 3 }, { id: '2', times: 1 }, {}]) {
    assert.equal(eggs.smash(player, msg).code, 400, JSON.stringify(msg));
  }
  const refused = eggs.smash(player, { id: 2, times: 1 });
  assert.equal(refused.code, 403);
  assert.equal(refused.cmds[0].strData[0].values[0], '金币不足');
  assert.equal(player.currency.cash, 40);
  assert.equal(eggs.statisticsOf(6).times, 0);
});

test('the egg leaderboard ranks the players by coins won, in pages, with the asker\'s own row', () => {
  eggs.configure({ eggs: { seed: 3, eggs: [{ id: 1, times: [{ value: 1, costs: [{ amount: 0 }] }],
    prizes: [{ weight: 1, currency: 'cash', amount: 10 }] }] } });
  const players = [profile(1, 0), profile(2, 0), profile(3, 0)];
  eggs.smash(players[1], { id: 1, times: 1 });
  eggs.smash(players[1], { id: 1, times: 1 });
  eggs.smash(players[2], { id: 1, times: 1 });
  const nicknameOf = (uid) => 'P' + uid;
  const page = eggs.rankList({ pageIndex: 1 }, 3, nicknameOf, 1);
  assert.deepEqual(page.rankRecords, [{ number: 1, nickname: 'P2', score: 20, avatar: '' }]);
  assert.equal(page.total, 2);
  assert.deepEqual([page.selfRankNumber, page.selfScore], [2, 10]);
  assert.deepEqual(eggs.rankList({ pageIndex: 2 }, 1, nicknameOf, 1).rankRecords.map((r) => r.nickname), ['P3']);
  assert.equal(eggs.rankList({ pageIndex: 1 }, 1, nicknameOf, 1).selfRankNumber, 0, 'no smash, no rank');
});

test('activities come with this run\'s version, 201 when current; adverts are kept and a watched one pays', () => {
  activities.configure({ activities: { adsReward: 70, list: [{ title: 'A', order: 2 }] } });
  const first = activities.list({ ver: 0 });
  assert.equal(first.code, 200);
  assert.deepEqual(first.activities, [{ title: 'A', order: 2 }]);
  assert.equal(first.ver, activities.VERSION);
  assert.deepEqual(activities.list({ ver: first.ver }), { code: 201, ver: first.ver, cmds: [] });
  assert.equal(activities.list({ ver: first.ver + 1 }).code, 200);
  assert.equal(activities.badge().strData[0].values[0], 'activity');

  const player = profile(9, 100);
  assert.deepEqual(activities.showed(player, { result: 3 }), { code: 200, cmds: [] });
  const watched = activities.showed(player, { result: 2 });
  assert.equal(amountOf(watched.cmds[0], 'cash'), 170);
  assert.equal(watched.cmds[1].type, 'toast');
  assert.equal(activities.showed(player, { result: 'x' }).code, 400);
  assert.deepEqual(activities.reportsOf(9), [3, 2]);
  assert.equal(player.currency.cash, 170);

  activities.configure({});
  assert.equal(activities.badge(), null, 'no activities, no badge');
  assert.deepEqual(activities.list({ ver: 0 }).activities, []);
});
