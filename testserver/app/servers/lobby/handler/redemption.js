'use strict';
// Routes "lobby.redemption.*": codes and rewards from lib/gifts.js.

const accounts = require('../../../../lib/accounts');
const gifts = require('../../../../lib/gifts');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// {"redemptionCode", "captchaId", "captchaAnswer"}
Handler.prototype.redeem = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, gifts.redeem(this.app.get('scenario'), profile, msg));
};
