'use strict';
// Routes "lobby.market.*": shelves, purchases and order histories of lib/market.js for the
// logged-in player.

const accounts = require('../../../../lib/accounts');
const market = require('../../../../lib/market');
const players = require('../../../../lib/players');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

function withProfile(session, next, answer) {
  const profile = accounts.sessionProfile(session);
  next(null, profile ? answer(profile) : { code: 401, cmds: [] });
}

// {"type", "ver"}
Handler.prototype.getShelf = function (msg, session, next) {
  withProfile(session, next, (profile) => market.getShelf(profile, msg));
};

// {"slotId", "costId", "amount", "type"}
Handler.prototype.buy = function (msg, session, next) {
  withProfile(session, next, (profile) => market.buy(profile, players.addressOf(session), msg));
};

// {"type", "lastId"?}
Handler.prototype.getOrderHistories = function (msg, session, next) {
  withProfile(session, next, (profile) => market.orderHistories(profile, msg));
};
