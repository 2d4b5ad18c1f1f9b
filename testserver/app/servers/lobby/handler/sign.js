'use strict';
// Routes "lobby.sign.*": the daily sign-in of lib/sign_in.js for the logged-in player.

const accounts = require('../../../../lib/accounts');
const gifts = require('../../../../lib/gifts');
const signIn = require('../../../../lib/sign_in');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// {"auto", "version"}: the player's state and the cycle.
Handler.prototype.getInfo = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, signIn.info(profile.uid));
  // The lobby screen asks this when it starts: the alms push waiting for it can go now.
  gifts.lobbyShown(this.app, session);
};

// Today's reward once a day, as a "currency" command.
Handler.prototype.signIn = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, signIn.signIn(profile.uid, profile.currency));
};
