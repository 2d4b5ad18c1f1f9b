'use strict';
// The lobby's captcha, redemption codes and alms, kept per lobby worker.
//
// Scenario (all optional):
//   "captcha":    {"questions": [{"question", "answer"}, ...]}  asked in turn (a default pair
//                 when absent); one open captcha per player, spent by any redemption
//   "redemption": {"codes": {"<code>": {"PkCard": n, "cash": n, ...}}}  each usable once
//                 per server run; the reward is added to the player's currencies
// Gate env "alms.config" {"threshold", "amount", ...}: a lobby entry below "threshold"
// coins is followed, once the lobby screen shows, by a push setting the env alms tag true;
// "lobby.helpcash.give" adds "amount" coins, then pushes
// the "currency" command and the tag false on "onCommands".

const players = require('./players');
const { currency, toast } = require('./room_commands');

const DEFAULT_QUESTIONS = [{ question: '1+1=?', answer: '2' }];
const DEFAULT_ALMS = 500;
const CURRENCY_KEYS = ['cash', 'luck', 'PkCard', 'practiceScore'];

const open = new Map(); // uid -> {id, answer}
const used = new Set(); // redemption codes taken this run
let asked = 0;

function object(value) {
  return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

function questionsOf(scenario) {
  const captcha = object(scenario && scenario.captcha);
  const list = captcha && Array.isArray(captcha.questions) ? captcha.questions.filter(object) : [];
  return list.length > 0 ? list : DEFAULT_QUESTIONS;
}

// {"code": 200, "id", "question"}; the player's earlier captcha is dropped.
function generate(scenario, uid) {
  const questions = questionsOf(scenario);
  const pick = questions[asked % questions.length];
  asked += 1;
  const id = 'captcha-' + asked;
  open.set(uid, { id, answer: String(pick.answer) });
  return { code: 200, id, question: String(pick.question) };
}

function amounts(profile) {
  const result = {};
  for (const key of CURRENCY_KEYS) result[key] = Number(profile.currency[key]) || 0;
  return result;
}

// {"redemptionCode", "captchaId", "captchaAnswer"}: 200 with the new currencies and a
// toast for the open captcha answered right and an unused code; 400 for a wrong or spent
// captcha, 404 for an unknown or used code. The captcha is spent either way.
function redeem(scenario, profile, msg) {
  const captcha = open.get(profile.uid);
  open.delete(profile.uid);
  const text = (v) => (typeof v === 'string' ? v : '');
  if (!captcha || captcha.id !== text(msg.captchaId) || captcha.answer !== text(msg.captchaAnswer).trim()) {
    return { code: 400, cmds: [toast('验证码错误')] };
  }
  const redemption = object(scenario && scenario.redemption);
  const codes = object(redemption && redemption.codes) || {};
  const code = text(msg.redemptionCode);
  const reward = Object.hasOwn(codes, code) ? object(codes[code]) : null;
  if (!reward || used.has(code)) return { code: 404, cmds: [toast('兑换码无效')] };
  used.add(code);
  for (const key of Object.keys(reward)) {
    if (CURRENCY_KEYS.includes(key)) profile.currency[key] = (Number(profile.currency[key]) || 0) + Number(reward[key]);
  }
  return { code: 200, cmds: [currency(amounts(profile)), toast('兑换成功')] };
}

function almsConfig(scenario) {
  const env = object(scenario && scenario.gate && scenario.gate.env);
  const alms = object(env && env.alms);
  return object(alms && alms.config);
}

function envTag(on) {
  return { type: 'env', strData: [{ key: 'data', values: [JSON.stringify({ alms: { tag: on } })] }] };
}

// After a lobby entry whose "goto" leads to the lobby: the alms tag true, when the player's
// coins are below the threshold, pushed once the client shows the lobby (a window opened while
// the scene is still changing would go with the old scene). The lobby screen asks for the
// sign-in state when it starts, so that request sends the push; a client that does not ask
// gets it after FALLBACK_PUSH_MS. A busy machine can take well over a second to change scenes.
const FALLBACK_PUSH_MS = 3000;
const waiting = new Map(); // address key -> {address, timer}

function keyOf(address) {
  return address.uid + '@' + address.sid;
}

function afterEntry(app, session, profile) {
  const config = almsConfig(app.get('scenario'));
  if (!config || !(Number(profile.currency.cash) < Number(config.threshold))) return;
  const address = players.addressOf(session);
  const key = keyOf(address);
  if (waiting.has(key)) clearTimeout(waiting.get(key).timer);
  const timer = setTimeout(() => sendWaiting(app, key), FALLBACK_PUSH_MS);
  waiting.set(key, { address, timer });
}

function sendWaiting(app, key) {
  const entry = waiting.get(key);
  if (!entry) return;
  clearTimeout(entry.timer);
  waiting.delete(key);
  push(app, entry.address, [envTag(true)]);
}

// The lobby's sign-in state request (the lobby screen has started): sends the waiting
// push, after the request's own answer.
function lobbyShown(app, session) {
  const key = keyOf(players.addressOf(session));
  if (waiting.has(key)) setTimeout(() => sendWaiting(app, key), 0);
}

function push(app, address, cmds) {
  app.get('channelService').pushMessageByUids('onCommands', { cmds }, [address], (err) => {
    if (err) console.error('gifts push: ' + (err.message || err));
  });
}

// The alms: the coins added, then the new amounts and the tag false pushed (the client
// runs none of the alms answer's commands).
function give(app, session, profile) {
  const config = almsConfig(app.get('scenario'));
  const amount = config && Number(config.amount) > 0 ? Number(config.amount) : DEFAULT_ALMS;
  profile.currency.cash = (Number(profile.currency.cash) || 0) + amount;
  push(app, players.addressOf(session), [currency(amounts(profile)), envTag(false)]);
}

module.exports = { generate, redeem, afterEntry, lobbyShown, give };
