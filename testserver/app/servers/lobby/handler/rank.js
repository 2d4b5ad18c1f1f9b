'use strict';
// Route "lobby.rank.getList": a page of a leaderboard of the game server's rounds
// (lib/standings.js), with the asking player's own standing; pages of the scenario's
// "ranks.pageSize" (20).

const accounts = require('../../../../lib/accounts');
const eggs = require('../../../../lib/eggs');

module.exports = function (app) {
  return new Rank(app);
};

function Rank(app) {
  this.app = app;
}

// {"game", "rankKey", "timeOffset", "pageIndex"} -> {"code", "rankRecords": [{"number",
// "nickname", "score"}], "total", "selfScore", "selfRankNumber"}; 404 for an unknown key.
Rank.prototype.getList = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  const scenario = this.app.get('scenario') || {};
  // The egg game's leaderboard is the lobby's own: coins won by smashing eggs.
  if (msg.rankKey === eggs.RANK_KEY) {
    const nicknameOf = (uid) => {
      const player = accounts.profileByUid(uid);
      return player ? player.social.nickname : '';
    };
    next(null, eggs.rankList(msg, profile.uid, nicknameOf, scenario.ranks && scenario.ranks.pageSize));
    return;
  }
  const args = {
    game: msg.game,
    rankKey: msg.rankKey,
    timeOffset: msg.timeOffset,
    pageIndex: msg.pageIndex,
    uid: profile.uid,
    pageSize: scenario.ranks && scenario.ranks.pageSize,
  };
  this.app.rpc.game.rankRemote.getList(session, args, (err, answer) => {
    next(null, err || !answer ? { code: 500, cmds: [] } : answer);
  });
};
