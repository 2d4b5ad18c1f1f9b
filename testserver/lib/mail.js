'use strict';
// The lobby's mailboxes, one per player uid, kept per lobby worker; nothing on disk. A
// mailbox is seeded on first use from the scenario's "lobby.mails" (newest first), each
// entry {"title", "sender", "content", "keepDays"?, "attachments"?: [{"style", "icon",
// "name", "amount", "currency"}]}: "keepDays" from the seeding sets the mail's expiry
// ("disableTime", milliseconds since 1970; none: it never expires), "currency" (a key of
// the player's currencies, "PkCard" when absent) is what a claim credits and stays on the
// server. "lobby.mailPageSize" mails make a page (6 when absent).
//
//   configure(scenario)
//   boxOf(uid) -> [mail]            the mailbox, newest first (server records)
//   wire(mail) -> object            a mail as the client gets it
//   list(uid, msg, now) -> answer    {} or {"lastMailId"}: the next page of unexpired mails
//   read(uid, msg), remove(uid, msg), removeAll(uid) -> answer
//   claim(uid, msg, wallet) -> answer  {"mailIds"}? claims those mails (all without), credits
//                                   the wallet (the player's own currency object) and
//                                   answers the claimed ids with "currency" and "rewards"
//   send(uid, mail, now) -> mail    a new mail in front (the control command "mailSend")

const { currency } = require('./room_commands');

const DEFAULT_PAGE_SIZE = 6;
const DAY_MS = 24 * 3600 * 1000;
const DEFAULT_CURRENCY = 'PkCard';
const CURRENCY_KEYS = ['cash', 'luck', 'PkCard', 'practiceScore'];
const REWARDS_CONTENT = '恭喜获得以下奖励';
const REWARDS_BUTTON = '确定';
const REWARDS_CLOSE = 'window://name=GetItemsWindow/hide=1';

let seeds = [];
let pageSize = DEFAULT_PAGE_SIZE;
let nextId = 1;
const boxes = new Map(); // uid -> [mail]

function object(value) {
  return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

function text(value) {
  return typeof value === 'string' ? value : '';
}

function configure(scenario) {
  const lobby = object(scenario && scenario.lobby);
  seeds = lobby && Array.isArray(lobby.mails) ? lobby.mails.filter(object) : [];
  const size = Number(lobby && lobby.mailPageSize);
  pageSize = Number.isInteger(size) && size > 0 ? size : DEFAULT_PAGE_SIZE;
  boxes.clear();
}

function attachmentOf(entry) {
  const given = object(entry) || {};
  return {
    style: text(given.style),
    icon: text(given.icon),
    name: text(given.name),
    amount: Number.isInteger(given.amount) ? given.amount : 0,
    currency: CURRENCY_KEYS.includes(given.currency) ? given.currency : DEFAULT_CURRENCY,
  };
}

// A server record from a scenario entry or a sent mail.
function make(entry, now) {
  const attachments = Array.isArray(entry.attachments) ? entry.attachments.map(attachmentOf) : [];
  const mail = {
    _id: typeof entry._id === 'string' && entry._id !== '' ? entry._id : 'mail-' + nextId++,
    title: text(entry.title),
    sender: text(entry.sender),
    content: text(entry.content),
    state: 0,
    attachmentsState: attachments.length > 0 ? 1 : 0,
    attachments,
  };
  const days = Number(entry.keepDays);
  if (Number.isFinite(days)) mail.disableTime = now + Math.round(days * DAY_MS);
  return mail;
}

function boxOf(uid, now = Date.now()) {
  if (!boxes.has(uid)) boxes.set(uid, seeds.map((entry) => make(entry, now)));
  return boxes.get(uid);
}

function wire(mail) {
  const out = {
    _id: mail._id,
    title: mail.title,
    sender: mail.sender,
    content: mail.content,
    state: mail.state,
    attachmentsState: mail.attachmentsState,
    attachments: mail.attachments.map((a) => ({ style: a.style, icon: a.icon, name: a.name, amount: a.amount })),
  };
  if (mail.disableTime !== undefined) out.disableTime = mail.disableTime;
  return out;
}

const refused = () => ({ code: 400, cmds: [] });

// The "mailIds" of a message: a list of texts, else null.
function idsOf(msg) {
  const ids = msg && msg.mailIds;
  return Array.isArray(ids) && ids.every((id) => typeof id === 'string') ? ids : null;
}

// The page after "lastMailId" (404 for a mail the mailbox no longer has), or the first.
function list(uid, msg, now = Date.now()) {
  const box = boxOf(uid, now);
  let start = 0;
  if (msg && msg.lastMailId !== undefined) {
    if (typeof msg.lastMailId !== 'string') return refused();
    const at = box.findIndex((m) => m._id === msg.lastMailId);
    if (at < 0) return { code: 404, cmds: [] };
    start = at + 1;
  }
  const live = box.slice(start).filter((m) => m.disableTime === undefined || m.disableTime > now);
  return { code: 200, mails: live.slice(0, pageSize).map(wire), cmds: [] };
}

function read(uid, msg) {
  const ids = idsOf(msg);
  if (!ids) return refused();
  for (const mail of boxOf(uid)) {
    if (ids.includes(mail._id)) mail.state = 1;
  }
  return { code: 200, cmds: [] };
}

function remove(uid, msg) {
  const ids = idsOf(msg);
  if (!ids) return refused();
  const box = boxOf(uid);
  boxes.set(uid, box.filter((m) => !ids.includes(m._id)));
  return { code: 200, cmds: [] };
}

function removeAll(uid) {
  boxes.set(uid, []);
  return { code: 200, cmds: [] };
}

function rewardsCommand(items) {
  const list = (key) => items.map((a) => a[key]);
  return {
    type: 'rewards',
    strData: [
      { key: 'content', values: [REWARDS_CONTENT] },
      { key: 'reward.style', values: list('style') },
      { key: 'reward.name', values: list('name') },
      { key: 'reward.icon', values: list('icon') },
      { key: 'btn.text', values: [REWARDS_BUTTON] },
      { key: 'btn.click', values: [REWARDS_CLOSE] },
    ],
    intData: [
      { key: 'reward.amount', values: list('amount') },
      { key: 'btn.auto', values: [0] },
      { key: 'btn.level', values: [0] },
    ],
  };
}

// Only mails whose attachments wait are claimed; a claim marks the mail read.
function claim(uid, msg, wallet) {
  let ids = null;
  if (msg && msg.mailIds !== undefined) {
    ids = idsOf(msg);
    if (!ids) return refused();
  }
  const claimed = boxOf(uid).filter((m) => m.attachmentsState === 1 && (!ids || ids.includes(m._id)));
  if (claimed.length === 0) return { code: 200, mailIds: [], cmds: [] };
  const items = [];
  const credited = {};
  for (const mail of claimed) {
    mail.state = 1;
    mail.attachmentsState = 0;
    for (const a of mail.attachments) {
      wallet[a.currency] = (Number(wallet[a.currency]) || 0) + a.amount;
      credited[a.currency] = wallet[a.currency];
      items.push(a);
    }
  }
  const cmds = Object.keys(credited).length > 0 ? [currency(credited), rewardsCommand(items)] : [];
  return { code: 200, mailIds: claimed.map((m) => m._id), cmds };
}

function send(uid, entry, now = Date.now()) {
  if (!object(entry)) throw new Error('mailSend needs "mail", an object');
  const mail = make(entry, now);
  const box = boxOf(uid, now);
  if (box.some((m) => m._id === mail._id)) throw new Error('mailSend: the mailbox already has ' + mail._id);
  box.unshift(mail);
  return wire(mail);
}

module.exports = { configure, boxOf, wire, list, read, remove, removeAll, claim, send };
