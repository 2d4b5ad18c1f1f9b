'use strict';
// Route "lobby.ads.showed": the client's advert report, lib/activities.js.

const accounts = require('../../../../lib/accounts');
const activities = require('../../../../lib/activities');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// {"result"}: kept; a watched advert grants coins.
Handler.prototype.showed = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, activities.showed(profile, msg || {}));
};
