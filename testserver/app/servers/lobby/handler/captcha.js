'use strict';
// Routes "lobby.captcha.*": questions from lib/gifts.js.

const accounts = require('../../../../lib/accounts');
const gifts = require('../../../../lib/gifts');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// {"type"}: a new question for the player; the answer stays here.
Handler.prototype.generate = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, Object.assign(gifts.generate(this.app.get('scenario'), profile.uid), { cmds: [] }));
};
