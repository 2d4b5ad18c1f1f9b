'use strict';
// The lobby's egg-smashing game, kept per lobby worker: the scenario's eggs, each with its
// smash options (a price in coins per number of smashes) and its prizes, drawn one per smash
// from a seeded source, and one statistics record per player uid. Nothing is kept on disk.
//
// Scenario (optional, a default set of three eggs when absent):
//   "eggs": {"seed": n, "eggs": [{"id": 1|2|3, "topRewards": [{"icon", "amount"}],
//            "times": [{"value": smashes, "costs": [{"amount": coins}]}],
//            "prizes": [{"weight": n, "currency"?: "cash"|"luck"|"PkCard", "amount"?, "icon"?}]}]}
//   a prize without "currency" or "amount" is nothing: that smash adds no gain.
//
//   configure(scenario)
//   initEggs(uid) -> {"code": 200, "eggs", "statistics", "rank", "cmds"}
//   smash(profile, msg) -> {"code", "gains", "statistics", "cmds", "syncCmds"} or a refusal
//   statisticsOf(uid) -> the player's statistics (a copy)
//   rankList(msg, uid) -> a "lobby.rank.getList" answer for the key RANK_KEY: coins won

const { currency, toast } = require('./room_commands');

const RANK_KEY = 'eggs';
const RANK = { Title: '砸蛋榜', Key: RANK_KEY, Text: '砸蛋赢金币排行', SubTitle: '金币' };
const CURRENCIES = ['cash', 'luck', 'PkCard'];
// The statistics' member of each prize currency.
const STATISTIC = { cash: 'cash', luck: 'luck', PkCard: 'pkCard' };
const DEFAULT_PAGE_SIZE = 20;

const DEFAULT_EGGS = [1, 2, 3].map((id) => ({
  id,
  topRewards: [{ icon: 'icon_coin', amount: 1000 * id }, { icon: 'icon_luck', amount: 10 * id }],
  times: [1, 10, 12].map((value) => ({ value, costs: [{ amount: 10 * id * value }] })),
  prizes: [
    { weight: 3, currency: 'cash', amount: 20 * id, icon: 'icon_coin' },
    { weight: 1, currency: 'luck', amount: id, icon: 'icon_luck' },
    { weight: 1 },
  ],
}));

let eggs = DEFAULT_EGGS;
let state = 1;
const statistics = new Map(); // uid -> statistics

function object(value) {
  return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

function configure(scenario) {
  const conf = object(scenario && scenario.eggs);
  const list = conf && Array.isArray(conf.eggs) ? conf.eggs.filter(object) : [];
  eggs = list.length > 0 ? list : DEFAULT_EGGS;
  state = (conf && Number.isInteger(conf.seed) ? conf.seed : 1) >>> 0 || 1;
  statistics.clear();
}

// xorshift32: the same draws for the same seed.
function draw() {
  state ^= state << 13;
  state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5;
  state >>>= 0;
  return state / 4294967296;
}

function statisticsOf(uid) {
  if (!statistics.has(uid)) {
    statistics.set(uid, { times: 0, pkCard: 0, cash: 0, luck: 0, pkCardMax: 0, cashMax: 0, luckMax: 0 });
  }
  return Object.assign({}, statistics.get(uid));
}

// What the client sees of an egg: everything but the prizes.
function shown(egg) {
  return { id: egg.id, topRewards: egg.topRewards || [], times: egg.times || [] };
}

function initEggs(uid) {
  return { code: 200, eggs: eggs.map(shown), statistics: statisticsOf(uid), rank: Object.assign({}, RANK), cmds: [] };
}

function drawPrize(prizes) {
  const total = prizes.reduce((n, p) => n + (Number(p.weight) > 0 ? Number(p.weight) : 0), 0);
  if (!(total > 0)) return null;
  let at = draw() * total;
  for (const prize of prizes) {
    const weight = Number(prize.weight) > 0 ? Number(prize.weight) : 0;
    if (at < weight) return prize;
    at -= weight;
  }
  return prizes[prizes.length - 1];
}

function balances(wallet) {
  const result = {};
  for (const key of CURRENCIES) result[key] = Number(wallet[key]) || 0;
  return result;
}

// {"id", "times"}: an offered option of an offered egg only (400 otherwise); its price from
// the player's "cash" (403 "金币不足" when short); one draw per smash.
function smash(profile, msg) {
  const egg = eggs.find((e) => e.id === msg.id);
  const option = egg && (egg.times || []).find((t) => t.value === msg.times);
  if (!option) return { code: 400, cmds: [toast('没有这个选项')] };
  const price = Number(option.costs && option.costs[0] && option.costs[0].amount) || 0;
  const wallet = profile.currency;
  if ((Number(wallet.cash) || 0) < price) return { code: 403, cmds: [toast('金币不足')] };
  wallet.cash = (Number(wallet.cash) || 0) - price;
  const afterPrice = currency({ cash: wallet.cash });

  const record = statisticsOf(profile.uid);
  const won = { cash: 0, luck: 0, PkCard: 0 };
  const gains = [];
  for (let i = 0; i < msg.times; i++) {
    const prize = drawPrize(egg.prizes || []);
    const amount = prize ? Number(prize.amount) : 0;
    if (!prize || !CURRENCIES.includes(prize.currency) || !(amount > 0)) continue;
    gains.push({ icon: typeof prize.icon === 'string' ? prize.icon : 'icon_' + prize.currency, amount });
    won[prize.currency] += amount;
  }
  record.times += msg.times;
  for (const key of CURRENCIES) {
    const member = STATISTIC[key];
    record[member] += won[key];
    record[member + 'Max'] = Math.max(record[member + 'Max'], won[key]);
    wallet[key] = (Number(wallet[key]) || 0) + won[key];
  }
  statistics.set(profile.uid, record);
  return {
    code: 200, gains, statistics: Object.assign({}, record), cmds: [afterPrice], syncCmds: [currency(balances(wallet))],
  };
}

// The egg players by coins won, best first (ties by uid), in pages; with the asker's own.
function rankList(msg, uid, nicknameOf, pageSize) {
  const size = Number.isInteger(pageSize) && pageSize > 0 ? pageSize : DEFAULT_PAGE_SIZE;
  const rows = [...statistics.entries()].filter(([, s]) => s.times > 0)
    .sort((a, b) => b[1].cash - a[1].cash || a[0] - b[0])
    .map(([id, s], i) => ({ uid: id, number: i + 1, nickname: nicknameOf(id), score: s.cash, avatar: '' }));
  const page = Number.isInteger(msg.pageIndex) && msg.pageIndex > 0 ? msg.pageIndex : 1;
  const mine = rows.find((r) => r.uid === uid);
  return {
    code: 200,
    rankRecords: rows.slice((page - 1) * size, page * size).map(({ number, nickname, score, avatar }) => ({
      number, nickname, score, avatar,
    })),
    total: rows.length,
    selfScore: mine ? mine.score : 0,
    selfRankNumber: mine ? mine.number : 0,
    cmds: [],
  };
}

module.exports = { RANK_KEY, configure, initEggs, smash, statisticsOf, rankList };
