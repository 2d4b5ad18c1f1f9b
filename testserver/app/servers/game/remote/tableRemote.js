'use strict';
// The lobby's calls into the game server's tables (lib/tables.js): app.rpc.game.tableRemote.*.
// A player is {uid, nickname, avatar, sex}; `to` is where the player's pushes go
// ({uid: the session's bound uid, sid: its frontend server id}).

const tables = require('../../../../lib/tables');

module.exports = function (app) {
  return new TableRemote(app);
};

function TableRemote(app) {
  this.app = app;
}

function guarded(cb, work) {
  try {
    cb(null, work());
  } catch (e) {
    console.error('table remote: ' + (e && e.stack));
    cb(null, { code: 500 });
  }
}

TableRemote.prototype.createPrivateRoom = function (player, to, config, cb) {
  guarded(cb, () => {
    tables.address(player.uid, to);
    return tables.create(player, config);
  });
};

TableRemote.prototype.joinPrivateRoom = function (player, to, code, cb) {
  guarded(cb, () => {
    tables.address(player.uid, to);
    return tables.join(player, code);
  });
};

// The open room of that code: {code: 200, config, seated (uid sits there)} or {code: 404}.
TableRemote.prototype.roomConfig = function (code, uid, cb) {
  guarded(cb, () => tables.roomConfig(code, uid));
};

// roomType 2 gold, 3 practice.
TableRemote.prototype.matchRoom = function (player, to, roomType, config, configId, cb) {
  guarded(cb, () => {
    tables.address(player.uid, to);
    return tables.match(player, roomType, config, configId);
  });
};

// The lobby entry of a player who may still sit in a running room: {code: 200, room,
// sceneId} with its table held for release, or {code: 404}.
TableRemote.prototype.rejoin = function (player, to, cb) {
  guarded(cb, () => tables.rejoin(player, to));
};

// After the lobby answered: the table's first message goes out.
TableRemote.prototype.release = function (uid, cb) {
  guarded(cb, () => {
    tables.release(uid);
    return { code: 200 };
  });
};

TableRemote.prototype.getRounds = function (recordId, cb) {
  guarded(cb, () => {
    const rounds = tables.rounds(String(recordId));
    return rounds ? { code: 200, rounds } : { code: 404 };
  });
};

// The player's ended private rooms: {code: 200, records}.
TableRemote.prototype.getRecords = function (uid, code, last, pageSize, games, cb) {
  guarded(cb, () => ({ code: 200, records: tables.records(uid, code, last, pageSize, games) }));
};

// The player's newest location fix: kept, and shown in the seats of the player's open room.
TableRemote.prototype.locate = function (uid, fix, cb) {
  guarded(cb, () => tables.locate(uid, fix));
};
