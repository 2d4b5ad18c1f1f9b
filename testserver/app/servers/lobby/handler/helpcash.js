'use strict';
// Routes "lobby.helpcash.*".

const accounts = require('../../../../lib/accounts');
const gifts = require('../../../../lib/gifts');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// {"tag"}: tops the player's coins up by the alms. The client ignores this answer; the new
// amounts and the alms tag false follow as a push of commands.
Handler.prototype.give = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, { code: 200 });
  gifts.give(this.app, session, profile);
};
