'use strict';
// Routes "lobby.records.*": the rounds of a room's record, from the game server's room.

module.exports = function (app) {
  return new Records(app);
};

function Records(app) {
  this.app = app;
}

// {"_id"}: the record id of a room -> {"rounds": [{"round", "recordData": [{uid, nickname,
// score}]}]}; 404 for a record no room of this run has.
Records.prototype.getRecordRounds = function (msg, session, next) {
  const id = msg._id;
  if (typeof id !== 'string' || id === '') {
    next(null, { code: 400, cmds: [] });
    return;
  }
  this.app.rpc.game.tableRemote.getRounds(session, id, (err, result) => {
    if (err || !result || result.code !== 200) {
      next(null, { code: err ? 500 : (result && result.code) || 500, cmds: [] });
      return;
    }
    const rounds = result.rounds.map((r) => ({ round: r.round, recordData: r.players }));
    next(null, { code: 200, rounds, cmds: [] });
  });
};
