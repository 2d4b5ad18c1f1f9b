'use strict';
// Routes "lobby.shareRewards.*".

const accounts = require('../../../../lib/accounts');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

Handler.prototype.getInfo = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, { code: 200, shareTag: 1, shareTimes: profile.shareTimes, cmds: [] });
};

Handler.prototype.share = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  profile.shareTimes += 1;
  next(null, { code: 200, shareTag: 1, shareTimes: profile.shareTimes, cmds: [] });
};
