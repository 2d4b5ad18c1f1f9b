'use strict';
// Routes "lobby.helpcash.*".

const accounts = require('../../../../lib/accounts');

const ALMS = 500;

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// {"tag"}: tops the player's coins up by the alms. The client ignores this answer; the
// new amount reaches it with the next profile.
Handler.prototype.give = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  profile.currency.cash += ALMS;
  next(null, { code: 200 });
};
