'use strict';
// The lobby worker's control commands (main.js forwards them here):
//   lobbyView  {"uid"}   {"uid", "currency", "mails", "eggs", "ads"}: a logged-in player's
//                        currencies and mailbox as the lobby holds them, the egg game's
//                        statistics and the advert reports
//   lobbyFault {"route", "code"?, "drop"?, "count"?}  see lib/lobby_faults.js

const accounts = require('./accounts');
const activities = require('./activities');
const eggs = require('./eggs');
const lobbyFaults = require('./lobby_faults');
const mail = require('./mail');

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
    view.mails = JSON.parse(JSON.stringify(mail.boxOf(profile.uid)));
    // The egg game's statistics and the advert reports ("lobby.ads.showed" results, oldest first).
    view.eggs = eggs.statisticsOf(profile.uid);
    view.ads = activities.reportsOf(profile.uid);
    return view;
  },
  lobbyFault(args) {
    return lobbyFaults.set(args);
  },
};

module.exports = { commands, COMMANDS: new Set(Object.keys(commands)) };
