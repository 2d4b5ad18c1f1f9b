'use strict';
// The lobby's call into the game server's leaderboards (lib/standings.js):
// app.rpc.game.rankRemote.getList.

const standings = require('../../../../lib/standings');

module.exports = function (app) {
  return new RankRemote(app);
};

function RankRemote(app) {
  this.app = app;
}

// args {game, rankKey, timeOffset, pageIndex, uid, pageSize} -> the answer of "lobby.rank.getList".
RankRemote.prototype.getList = function (args, cb) {
  try {
    cb(null, standings.list(args));
  } catch (e) {
    console.error('rank remote: ' + (e && e.stack));
    cb(null, { code: 500, cmds: [] });
  }
};
