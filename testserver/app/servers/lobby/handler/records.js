'use strict';
// Routes "lobby.records.*": the player's ended private rooms and the rounds of a room's
// record, from the game server's tables; a round whose replay file was written carries
// its address ("replayId") on the replay host.

const { workerData } = require('worker_threads');
const players = require('../../../../lib/players');

const DEFAULT_PAGE_SIZE = 10;

module.exports = function (app) {
  return new Records(app);
};

function Records(app) {
  this.app = app;
}

function pageSize(app) {
  const scenario = app.get('scenario') || {};
  const size = scenario.records && Number(scenario.records.pageSize);
  return Number.isInteger(size) && size > 0 ? size : DEFAULT_PAGE_SIZE;
}

// {"games", "code"?, "last"?} -> {"records": a page, newest first}.
function list(self, msg, session, next, byCode) {
  if (byCode && (typeof msg.code !== 'string' || msg.code === '')) {
    next(null, { code: 400, cmds: [] });
    return;
  }
  players.ofSession(session, (err, player) => {
    if (err) {
      next(null, { code: 401, cmds: [] });
      return;
    }
    const last = typeof msg.last === 'string' ? msg.last : null;
    self.app.rpc.game.tableRemote.getRecords(session, player.uid, byCode ? msg.code : null, last, pageSize(self.app),
      msg.games, (rpcErr, result) => {
        if (rpcErr || !result || result.code !== 200) {
          next(null, { code: 500, cmds: [] });
          return;
        }
        next(null, { code: 200, records: result.records, cmds: [] });
      });
  });
}

Records.prototype.getPrivateRoomRecords = function (msg, session, next) {
  list(this, msg, session, next, false);
};

Records.prototype.getPrivateRoomRecordsByCode = function (msg, session, next) {
  list(this, msg, session, next, true);
};

// {"_id"}: the record id of a room -> {"rounds": [{"round", "recordData": [{uid, nickname,
// score}], "replayId"?}]}; 404 for a record no room of this run has.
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
    const rounds = result.rounds.map((r) => {
      const round = { round: r.round, recordData: r.players };
      if (r.replay && workerData.replayBase) round.replayId = workerData.replayBase + '/replays/' + r.replay;
      return round;
    });
    next(null, { code: 200, rounds, cmds: [] });
  });
};
