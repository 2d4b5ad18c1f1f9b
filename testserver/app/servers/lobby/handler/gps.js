'use strict';
// Route "lobby.gps.update" {"location": fix}: the fix goes to the game server, which keeps
// the fixes per player and shows the last one in the player's seats.

const accounts = require('../../../../lib/accounts');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

Handler.prototype.update = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  const fix = msg && msg.location;
  if (!fix || typeof fix !== 'object' || Array.isArray(fix)) {
    next(null, { code: 400, cmds: [] });
    return;
  }
  this.app.rpc.game.tableRemote.locate(session, profile.uid, fix, (err, result) => {
    next(null, { code: err ? 500 : result.code, cmds: [] });
  });
};
