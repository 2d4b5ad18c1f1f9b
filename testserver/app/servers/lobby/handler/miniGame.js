'use strict';
// Routes "lobby.miniGame.*": the egg-smashing game of lib/eggs.js for the logged-in player.

const accounts = require('../../../../lib/accounts');
const eggs = require('../../../../lib/eggs');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// The eggs on offer, the player's statistics and the egg leaderboard's descriptor.
Handler.prototype.initEggs = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, eggs.initEggs(profile.uid));
};

// {"id", "times"}: the smash, its price taken first.
Handler.prototype.smashEggs = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, eggs.smash(profile, msg || {}));
};
