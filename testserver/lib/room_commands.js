'use strict';
// The lobby's side of the room requests: prices of private rooms and gold-room levels
// from the gate's "env", payments from the player's currencies, and the command dics
// of the answers ("goto", "currency", "toast").
//
//   priceOf(env, sceneId, config) -> {currency, amount} or null (free): the entry
//       "privateRoomRounds.<sceneId>.costs.<players>-<rounds>-<paymentType>" has
//       "cost" {"icon", "text"} for the client and, for the server, "currency"
//       (default "PkCard") and "amount"
//   canPay(player, price); pay(player, price) -> the "currency" command to send (or [])
//   cannotPay(price) -> the refusal {code, cmds}
//   goldLevel(env, sceneId, configId, player) -> {id, config} or {refusal}
//   tableScene(sceneId) -> the scene of that game's table ("GameTable", "SyGameTable")

const MAX_SCORE_UNBOUNDED = 2147483647;

function goto(scene, sceneId) {
  return { type: 'goto', strData: [{ key: 'scene', values: [scene] }, { key: 'sceneId', values: [sceneId] }] };
}

// The poker table is a scene of its own; every other game plays at the mahjong table.
function tableScene(sceneId) {
  return sceneId === 'sy' ? 'SyGameTable' : 'GameTable';
}

function toast(text) {
  return { type: 'toast', strData: [{ key: 'content', values: [text] }] };
}

// Sets the named currencies to the player's amounts (delta 0).
function currency(amounts) {
  const keys = Object.keys(amounts);
  return {
    type: 'currency',
    strData: [{ key: 'keys', values: keys }],
    intData: [{ key: 'delta', values: [0] }],
    doubleData: keys.map((key) => ({ key, values: [amounts[key]] })),
  };
}

function object(value) {
  return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

function priceOf(env, sceneId, config) {
  const rounds = object(env.privateRoomRounds);
  const scene = rounds && object(rounds[sceneId]);
  const costs = scene && object(scene.costs);
  if (!costs) return null;
  const type = typeof config.paymentType === 'string' ? config.paymentType : '';
  const key = String(config.maxPlayers) + '-' + String(config.maxRound) + '-' + type;
  const entry = Object.hasOwn(costs, key) ? object(costs[key]) : null;
  const cost = entry && object(entry.cost);
  const amount = cost ? Number(cost.amount) : 0;
  if (!(amount > 0)) return null;
  return { currency: typeof cost.currency === 'string' ? cost.currency : 'PkCard', amount };
}

function balance(player, name) {
  const value = Number(player.currency && player.currency[name]);
  return Number.isFinite(value) ? value : 0;
}

function canPay(player, price) {
  return !price || balance(player, price.currency) >= price.amount;
}

function cannotPay(price) {
  return { code: 403, cmds: [toast(price.currency === 'PkCard' ? '房卡不足' : '余额不足')] };
}

function pay(player, price) {
  if (!price) return [];
  const left = balance(player, price.currency) - price.amount;
  player.currency[price.currency] = left;
  return [currency({ [price.currency]: left })];
}

function goldLevel(env, sceneId, configId, player) {
  const scene = object(env[sceneId]);
  const levels = scene && Array.isArray(scene.goldRoomConfigs) ? scene.goldRoomConfigs.filter(object) : [];
  const cash = balance(player, 'cash');
  const fits = (l) => cash >= Number(l.minScore || 0)
    && (Number(l.maxScore) === MAX_SCORE_UNBOUNDED || !(Number(l.maxScore) > 0) || cash <= Number(l.maxScore));
  const id = Number(configId) || 0;
  let level;
  if (id) {
    level = levels.find((l) => Number(l.id) === id);
    if (!level) return { refusal: { code: 404, cmds: [toast('没有这个房间')] } };
    if (!fits(level)) return { refusal: { code: 403, cmds: [toast('金币不符合房间要求')] } };
  } else {
    // Quick game: the highest level the coins allow.
    level = levels.filter(fits).sort((a, b) => Number(b.level) - Number(a.level))[0];
    if (!level) return { refusal: { code: 403, cmds: [toast('金币不足')] } };
  }
  return {
    id: Number(level.id) || 0,
    config: { baseScore: Number(level.baseScore) || 1, bonusCount: Number(level.bonusCount) || 0, maxRound: 1 },
  };
}

module.exports = {
  tableScene,
  goto, toast, currency, priceOf, canPay, cannotPay, pay, goldLevel };
