'use strict';
// The lobby worker's control commands (main.js forwards them here):
//   lobbyView  {"uid"}   {"uid", "currency", "mails", "stock", "orders", "eggs", "ads"}: a
//                        logged-in player's currencies, mailbox, market stock and orders as the
//                        lobby holds them, the egg game's statistics and the advert reports
//   lobbyFault {"route", "code"?, "drop"?, "count"?}  see lib/lobby_faults.js
//   mailSend   {"uid", "mail"}  {"mail"}: a new mail in front of that player's mailbox, as
//                               lib/mail.js seeds them ("_id" made when not given)

const accounts = require('./accounts');
const activities = require('./activities');
const eggs = require('./eggs');
const lobbyFaults = require('./lobby_faults');
const mail = require('./mail');
const market = require('./market');

function profileArg(args) {
  const uid = Number(args.uid);
  if (!Number.isInteger(uid) || uid <= 0) throw new Error('needs "uid" (a player uid)');
  const profile = accounts.profileByUid(uid);
  if (!profile) throw new Error('no logged-in player ' + uid);
  return profile;
}

const commands = {
  lobbyView(args) {
    const profile = profileArg(args);
    const view = { uid: profile.uid };
    view.currency = Object.assign({}, profile.currency);
    view.mails = mail.boxOf(profile.uid).map(mail.wire);
    // The market: the stock left per market type and slot, and the orders, oldest first.
    Object.assign(view, market.view(profile.uid));
    // The egg game's statistics and the advert reports ("lobby.ads.showed" results, oldest first).
    view.eggs = eggs.statisticsOf(profile.uid);
    view.ads = activities.reportsOf(profile.uid);
    return view;
  },
  lobbyFault(args) {
    return lobbyFaults.set(args);
  },
  mailSend(args) {
    return { mail: mail.send(profileArg(args).uid, args.mail) };
  },
};

module.exports = { commands, COMMANDS: new Set(Object.keys(commands)) };
