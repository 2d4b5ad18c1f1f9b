'use strict';
// The lobby's market, kept per lobby worker: each player gets the scenario's shelves
// ("lobby": {"market": {"shelves": {<type>: shelf}, "pageSize"?}}), a stock per slot (shown
// in its goods' "texts") and an order history. A shelf is sent as the client shows it:
//   {"type", "version", "containers": [{"id", "texts", "slots": [slot]}]}
//   slot {"id", "amount", "stock", "gain": {"item": {"name", "title", "icon", "style",
//         "amount", "texts", "currency"}}, "costs": [{"type": "currency"|"pay",
//         "item": {"unit", "name"}, "ways": [{"id", "items": [{"icon"}], "currency"?, "price"}]}]}
// "gain.item.currency" names the player's currency the goods add to (amount each), a way's
// "currency" and "price" what one costs ("pay": money, no currency). Versions count up
// run-wide from the start time in seconds on every shelf change, so that a copy another
// player or run kept never passes as current.
//
//   configure(scenario, notifyUrl, secret)
//   getShelf(profile, msg {"type", "ver"}) -> answer: 201 without "shelf" when "ver" is current
//   buy(profile, address, msg {"slotId", "costId", "amount", "type"}) -> answer
//   orderHistories(profile, msg {"type", "lastId"?}) -> answer: newest first, pageSize a page
//   notify(body {"orderId", "sign"}, push(address, cmds)) -> {status: 200 | 404 | 409}:
//       pays a signed pending order once and pushes its "currency" and "rewards" commands
//   view(uid) -> {"stock": {type: {slotId: n}}, "orders": [...]}   (control "/lobbyView")

const crypto = require('crypto');
const { currency, toast } = require('./room_commands');

const CURRENCY_KEYS = ['cash', 'luck', 'PkCard', 'practiceScore'];
const DEFAULT_PAGE_SIZE = 10;
const DONE = '已完成';
const PENDING = '待支付';
const REWARDS_CLOSE = 'window://name=GetItemsWindow/hide=1';

let shelvesTemplate = {};
let pageSize = DEFAULT_PAGE_SIZE;
let notifyUrl = '';
let secret = crypto.randomBytes(32);
let version = Math.floor(Date.now() / 1000);
let nextOrder = 1;
const markets = new Map(); // uid -> {shelves: {type: shelf}, orders: [order], address}

function object(value) {
  return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

function configure(scenario, url, key) {
  const lobby = object(scenario && scenario.lobby);
  const market = object(lobby && lobby.market);
  shelvesTemplate = object(market && market.shelves) || {};
  pageSize = market && Number.isInteger(market.pageSize) && market.pageSize > 0 ? market.pageSize : DEFAULT_PAGE_SIZE;
  notifyUrl = typeof url === 'string' ? url : '';
  if (key) secret = key;
  markets.clear();
}

function slotsOf(shelf) {
  const containers = Array.isArray(shelf.containers) ? shelf.containers : [];
  return [].concat(...containers.map((c) => (Array.isArray(c.slots) ? c.slots : [])));
}

function showStock(shelf) {
  for (const slot of slotsOf(shelf)) {
    const item = slot.gain && slot.gain.item;
    if (item) item.texts = ['库存：' + slot.stock];
  }
  version += 1;
  shelf.version = version;
}

function marketOf(uid) {
  if (!markets.has(uid)) {
    const shelves = {};
    for (const type of Object.keys(shelvesTemplate)) {
      const shelf = JSON.parse(JSON.stringify(shelvesTemplate[type]));
      shelf.type = type;
      for (const slot of slotsOf(shelf)) slot.stock = Number.isInteger(slot.stock) ? slot.stock : 0;
      showStock(shelf);
      shelves[type] = shelf;
    }
    markets.set(uid, { shelves, orders: [] });
  }
  return markets.get(uid);
}

function getShelf(profile, msg) {
  const type = typeof msg.type === 'string' ? msg.type : '';
  const shelves = marketOf(profile.uid).shelves;
  if (!Object.hasOwn(shelves, type)) return { code: 404, cmds: [toast('没有这个商店')] };
  const shelf = shelves[type];
  if (msg.ver === shelf.version) return { code: 201, cmds: [] };
  return { code: 200, shelf, cmds: [] };
}

function amounts(profile) {
  const result = {};
  for (const key of CURRENCY_KEYS) result[key] = Number(profile.currency[key]) || 0;
  return result;
}

function rewardsCommand(item, count) {
  return {
    type: 'rewards',
    strData: [
      { key: 'content', values: ['购买成功'] },
      { key: 'reward.name', values: [String(item.name || '')] },
      { key: 'reward.style', values: [String(item.style || '')] },
      { key: 'reward.icon', values: [String(item.icon || '')] },
      { key: 'btn.text', values: ['确定'] },
      { key: 'btn.click', values: [REWARDS_CLOSE] },
    ],
    intData: [
      { key: 'reward.amount', values: [(Number(item.amount) || 0) * count] },
      { key: 'btn.auto', values: [0] },
      { key: 'btn.level', values: [0] },
    ],
  };
}

// The goods of `count` slots added to the player's currency.
function credit(profile, item, count) {
  const key = typeof item.currency === 'string' ? item.currency : '';
  if (CURRENCY_KEYS.includes(key)) {
    profile.currency[key] = (Number(profile.currency[key]) || 0) + (Number(item.amount) || 0) * count;
  }
}

function refuse(text) {
  return { code: 400, cmds: [toast(text)] };
}

function buy(profile, address, msg) {
  const market = marketOf(profile.uid);
  const shelf = typeof msg.type === 'string' && Object.hasOwn(market.shelves, msg.type) ? market.shelves[msg.type] : null;
  if (!shelf) return refuse('没有这个商店');
  const slot = slotsOf(shelf).find((s) => s.id === msg.slotId);
  if (!slot) return refuse('没有这件商品');
  const cost = (Array.isArray(slot.costs) ? slot.costs : [])
    .find((c) => Array.isArray(c.ways) && c.ways.some((w) => w.id === msg.costId));
  if (!cost) return refuse('没有这种支付方式');
  const way = cost.ways.find((w) => w.id === msg.costId);
  const count = msg.amount;
  if (!Number.isInteger(count) || count < 1) return refuse('购买数量不对');
  if (count > slot.stock) return refuse('库存不足');
  const item = slot.gain.item;
  const order = {
    _id: 'order-' + nextOrder++,
    type: shelf.type,
    slotId: slot.id,
    createTime: Date.now(),
    gains: String(item.name || ''),
    amount: count,
    state: PENDING,
  };
  if (cost.type === 'currency') {
    const key = typeof way.currency === 'string' ? way.currency : 'cash';
    const price = (Number(way.price) || 0) * count;
    if (!((Number(profile.currency[key]) || 0) >= price)) return { code: 403, cmds: [toast(key === 'PkCard' ? '房卡不足' : '金币不足')] };
    profile.currency[key] = (Number(profile.currency[key]) || 0) - price;
    credit(profile, item, count);
    slot.stock -= count;
    showStock(shelf);
    order.state = DONE;
    market.orders.push(order);
    return { code: 200, cmds: [currency(amounts(profile)), rewardsCommand(item, count)] };
  }
  if (cost.type === 'pay') {
    order.sign = crypto.createHmac('sha256', secret).update(order._id).digest('hex');
    market.orders.push(order);
    market.address = address;
    const data = JSON.stringify({ orderId: order._id, sign: order.sign, notifyUrl });
    return { code: 200, cmds: [{ type: 'pay', strData: [{ key: 'type', values: ['wechat'] }, { key: 'data', values: [data] }] }] };
  }
  return refuse('没有这种支付方式');
}

function record(order) {
  return { _id: order._id, createTime: order.createTime, gains: order.gains, amount: order.amount, state: order.state };
}

function orderHistories(profile, msg) {
  const type = typeof msg.type === 'string' ? msg.type : '';
  const newest = marketOf(profile.uid).orders.filter((o) => o.type === type).reverse();
  let start = 0;
  if (typeof msg.lastId === 'string') {
    const at = newest.findIndex((o) => o._id === msg.lastId);
    start = at < 0 ? newest.length : at + 1;
  }
  return { code: 200, results: newest.slice(start, start + pageSize).map(record), cmds: [] };
}

function findOrder(orderId) {
  for (const [uid, market] of markets) {
    const order = market.orders.find((o) => o._id === orderId);
    if (order) return { uid, market, order };
  }
  return null;
}

function signed(order, sign) {
  if (typeof sign !== 'string' || typeof order.sign !== 'string') return false;
  const given = Buffer.from(sign);
  const expected = Buffer.from(order.sign);
  return given.length === expected.length && crypto.timingSafeEqual(given, expected);
}

// profileOf(uid) -> the buyer's profile; push(address, cmds) sends "onCommands".
function notify(body, profileOf, push) {
  const found = body && typeof body.orderId === 'string' ? findOrder(body.orderId) : null;
  if (!found) return { status: 404 };
  const { uid, market, order } = found;
  if (order.state !== PENDING || !signed(order, body.sign)) return { status: 409 };
  const shelf = market.shelves[order.type];
  const slot = shelf && slotsOf(shelf).find((s) => s.id === order.slotId);
  const profile = profileOf(uid);
  if (!slot || !profile || slot.stock < order.amount) return { status: 409 };
  const item = slot.gain.item;
  credit(profile, item, order.amount);
  slot.stock -= order.amount;
  showStock(shelf);
  order.state = DONE;
  push(market.address, [currency(amounts(profile)), rewardsCommand(item, order.amount)]);
  return { status: 200 };
}

function view(uid) {
  const market = markets.get(uid);
  const stock = {};
  for (const [type, shelf] of Object.entries(market ? market.shelves : {})) {
    stock[type] = {};
    for (const slot of slotsOf(shelf)) stock[type][slot.id] = slot.stock;
  }
  return { stock, orders: market ? market.orders.map(record) : [] };
}

module.exports = { configure, getShelf, buy, orderHistories, notify, view };
