'use strict';
// The lobby's market without the framework: shelves per player with versions that change
// on every shelf change (201 only for the current one), currency purchases taking the price
// and adding the goods, refusals with a toast, payments pending until a signed notice pays
// them once, and order pages newest first.
const test = require('node:test');
const assert = require('node:assert/strict');
const market = require('../lib/market');

const SCENARIO = require('../scenarios/default.json');
const profile = (uid) => ({ uid, currency: { cash: 1000, PkCard: 10, luck: 0, practiceScore: 0 } });
const currencyOf = (answer, key) => {
  const cmd = answer.cmds.find((c) => c.type === 'currency');
  const entry = cmd && cmd.doubleData.find((e) => e.key === key);
  return entry ? entry.values[0] : undefined;
};
const toastOf = (answer) => {
  const cmd = answer.cmds.find((c) => c.type === 'toast');
  return cmd ? cmd.strData[0].values[0] : null;
};

test('a shelf is 200 until the version is current; a change gives a new version', () => {
  market.configure(SCENARIO, 'http://127.0.0.1:1/pay/notify', Buffer.from('k'));
  const ann = profile(1);
  const first = market.getShelf(ann, { type: 'roomCard', ver: 0 });
  assert.equal(first.code, 200);
  assert.equal(first.shelf.type, 'roomCard');
  assert.deepEqual(first.shelf.containers[0].slots[0].gain.item.texts, ['库存：5']);
  const ver = first.shelf.version;
  assert.equal(market.getShelf(ann, { type: 'roomCard', ver }).code, 201);
  assert.equal(market.getShelf(ann, { type: 'roomCard', ver }).shelf, undefined);
  // Another player's shelf of the same type has its own version.
  assert.notEqual(market.getShelf(profile(2), { type: 'roomCard', ver: 0 }).shelf.version, ver);
  market.buy(ann, {}, { slotId: 101, costId: 1, amount: 1, type: 'roomCard' });
  assert.equal(market.getShelf(ann, { type: 'roomCard', ver }).code, 200);
  assert.equal(market.getShelf(ann, { type: 'nothing', ver: 0 }).code, 404);
});

test('currency purchases pay for real, refusals say why and change nothing', () => {
  market.configure(SCENARIO, '', null);
  const ann = profile(3);
  const cases = [
    // [message, code, toast, cash after, PkCard after]
    [{ slotId: 101, costId: 1, amount: 2, type: 'roomCard' }, 200, null, 800, 20],
    [{ slotId: 101, costId: 2, amount: 1, type: 'roomCard' }, 400, '没有这种支付方式', 800, 20],
    [{ slotId: 101, costId: 1, amount: 1, type: 'goldCoin' }, 400, '没有这件商品', 800, 20],
    [{ slotId: 101, costId: 1, amount: 4, type: 'roomCard' }, 400, '库存不足', 800, 20],
    [{ slotId: 101, costId: 1, amount: 0, type: 'roomCard' }, 400, '购买数量不对', 800, 20],
    [{ slotId: 102, costId: 2, amount: 3, type: 'roomCard' }, 403, '金币不足', 800, 20],
    [{ slotId: 102, costId: 2, amount: 2, type: 'roomCard' }, 200, null, 40, 60],
  ];
  for (const [msg, code, text, cash, cards] of cases) {
    const answer = market.buy(ann, {}, msg);
    assert.equal(answer.code, code, JSON.stringify(msg));
    assert.equal(toastOf(answer), text, JSON.stringify(msg));
    assert.deepEqual([ann.currency.cash, ann.currency.PkCard], [cash, cards], JSON.stringify(msg));
    if (code === 200) {
      assert.equal(currencyOf(answer, 'cash'), cash);
      const rewards = answer.cmds.find((c) => c.type === 'rewards');
      assert.deepEqual(rewards.strData.find((e) => e.key === 'btn.click').values, ['window://name=GetItemsWindow/hide=1']);
    }
  }
  assert.deepEqual(market.view(3).stock.roomCard, { 101: 3, 102: 1 });
});

test('a payment is pending until its signed notice pays it once', () => {
  market.configure(SCENARIO, 'http://127.0.0.1:9/pay/notify', Buffer.from('secret'));
  const ann = profile(4);
  const answer = market.buy(ann, { uid: '4', sid: 'c1' }, { slotId: 201, costId: 11, amount: 1, type: 'goldCoin' });
  assert.equal(answer.code, 200);
  const pay = answer.cmds.find((c) => c.type === 'pay');
  assert.deepEqual(pay.strData[0].values, ['wechat']);
  const data = JSON.parse(pay.strData[1].values[0]);
  assert.equal(data.notifyUrl, 'http://127.0.0.1:9/pay/notify');
  assert.equal(ann.currency.cash, 1000, 'nothing is paid yet');
  assert.equal(market.view(4).orders[0].state, '待支付');
  const pushed = [];
  const push = (address, cmds) => pushed.push({ address, cmds });
  const owner = (uid) => (uid === 4 ? ann : null);
  assert.deepEqual(market.notify({ orderId: data.orderId, sign: 'x' + data.sign.slice(1) }, owner, push), { status: 409 });
  assert.deepEqual(market.notify({ orderId: 'order-none', sign: data.sign }, owner, push), { status: 404 });
  assert.deepEqual(market.notify({ orderId: data.orderId, sign: data.sign }, owner, push), { status: 200 });
  assert.deepEqual(market.notify({ orderId: data.orderId, sign: data.sign }, owner, push), { status: 409 }, 'paid once');
  assert.equal(ann.currency.cash, 1600);
  assert.equal(pushed.length, 1);
  assert.deepEqual(pushed[0].address, { uid: '4', sid: 'c1' });
  assert.deepEqual(pushed[0].cmds.map((c) => c.type), ['currency', 'rewards']);
  assert.equal(market.view(4).orders[0].state, '已完成');
  assert.equal(market.view(4).stock.goldCoin[201], 9);
});

test('order pages are newest first, pageSize long, after "lastId"', () => {
  const scenario = JSON.parse(JSON.stringify(SCENARIO));
  scenario.lobby.market.pageSize = 2;
  market.configure(scenario, '', null);
  const ann = profile(5);
  for (let i = 0; i < 3; i++) market.buy(ann, {}, { slotId: 101, costId: 1, amount: 1, type: 'roomCard' });
  market.buy(ann, {}, { slotId: 201, costId: 11, amount: 1, type: 'goldCoin' });
  const ids = market.view(5).orders.map((o) => o._id); // oldest first
  const first = market.orderHistories(ann, { type: 'roomCard' });
  assert.deepEqual(first.results.map((r) => r._id), [ids[2], ids[1]]);
  assert.deepEqual(Object.keys(first.results[0]).sort(), ['_id', 'amount', 'createTime', 'gains', 'state']);
  assert.deepEqual(market.orderHistories(ann, { type: 'roomCard', lastId: ids[1] }).results.map((r) => r._id), [ids[0]]);
  assert.deepEqual(market.orderHistories(ann, { type: 'roomCard', lastId: ids[0] }).results, []);
  assert.deepEqual(market.orderHistories(ann, { type: 'goldCoin' }).results.map((r) => r.gains), ['金币x600']);
});
