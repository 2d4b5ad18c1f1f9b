'use strict';
// Routes "lobby.game.*": the room requests. The rooms live on the game server, reached
// by the framework's remote calls (app/servers/game/remote/tableRemote.js). A success
// answers 200 with the commands that take the client to the table scene; the table's
// first message follows as a push. Prices and gold-room levels are the gate's "env"
// of the scenario ("privateRoomRounds.qemo.costs", "qemo.goldRoomConfigs"), the same
// the client shows. Every answer also carries the message as the server received it,
// for the client's tests.

const { normalize } = require('../../../../lib/game/room');
const players = require('../../../../lib/players');
const roomCommands = require('../../../../lib/room_commands');

const GOLD = 2;
const PRACTICE = 3;

module.exports = function (app) {
  return new Game(app);
};

function Game(app) {
  this.app = app;
}

function receivedOf(msg) {
  const received = Object.assign({}, msg);
  delete received.__route__;
  return received;
}

function sceneIdOf(msg) {
  return typeof msg.sceneId === 'string' && msg.sceneId !== '' ? msg.sceneId : 'qemo';
}

Game.prototype.env = function () {
  const scenario = this.app.get('scenario') || {};
  return (scenario.gate && scenario.gate.env) || {};
};

// The common road of every room request: the player, the game server's call, the
// answer, then the release of the table's first message.
Game.prototype.room = function (msg, session, next, call) {
  const received = receivedOf(msg);
  const answer = (code, cmds) => next(null, { code, cmds: cmds || [], received, uid: session.uid || null });
  players.ofSession(session, (err, player) => {
    if (err) {
      answer(500);
      return;
    }
    const remote = this.app.rpc.game.tableRemote;
    const profile = { uid: player.uid, nickname: player.nickname, avatar: player.avatar, sex: player.sex };
    call(player, profile, remote, (refusal, result, cmdsBefore) => {
      if (refusal) {
        answer(refusal.code, refusal.cmds);
        return;
      }
      if (!result || result.code !== 200) {
        answer(result && result.code ? result.code : 500);
        return;
      }
      const cmds = (cmdsBefore || []).concat([roomCommands.goto(roomCommands.tableScene(sceneIdOf(msg)), sceneIdOf(msg))]);
      answer(200, cmds);
      remote.release(session, player.uid, () => {});
    });
  });
};

// {"sceneId", "config"}: a private room with a six-digit code, its owner seated; the
// cost of the room's players, rounds and payment type is taken from the owner.
Game.prototype.createPrivateRoom = function (msg, session, next) {
  const window = msg.config && typeof msg.config === 'object' && !Array.isArray(msg.config) ? msg.config : {};
  // The room's game goes with the config: the table plays the game of the scene asked for.
  const config = Object.assign({}, window, { sceneId: sceneIdOf(msg) });
  this.room(msg, session, next, (player, profile, remote, done) => {
    // The price of the room as the table will keep it (odd values made sound).
    const price = roomCommands.priceOf(this.env(), sceneIdOf(msg), normalize(config));
    if (!roomCommands.canPay(player, price)) {
      done(roomCommands.cannotPay(price));
      return;
    }
    remote.createPrivateRoom(session, profile, players.addressOf(session), config, (err, result) => {
      if (err || !result || result.code !== 200) {
        done(null, err ? { code: 500 } : result);
        return;
      }
      done(null, result, roomCommands.pay(player, price));
    });
  });
};

// {"code", "step"}: the private room of that code; a code no open room has is refused
// (404), a full or started room too (403). In a shared-payment room the joiner pays
// its share (403 and a toast when it cannot).
Game.prototype.joinPrivateRoom = function (msg, session, next) {
  this.room(msg, session, next, (player, profile, remote, done) => {
    const code = typeof msg.code === 'string' ? msg.code : String(msg.code === undefined ? '' : msg.code);
    if (!/^[0-9]{6}$/.test(code)) {
      done({ code: 404 });
      return;
    }
    remote.roomConfig(session, code, player.uid, (peekErr, room) => {
      if (peekErr || !room || room.code !== 200) {
        done(null, peekErr ? { code: 500 } : room);
        return;
      }
      // A seated player coming back pays nothing again.
      const shared = room.config.paymentType === 'aa' && !room.seated;
      const price = shared ? roomCommands.priceOf(this.env(), sceneIdOf(msg), room.config) : null;
      if (!roomCommands.canPay(player, price)) {
        done(roomCommands.cannotPay(price));
        return;
      }
      remote.joinPrivateRoom(session, profile, players.addressOf(session), code, (err, result) => {
        if (err || !result || result.code !== 200) {
          done(null, err ? { code: 500 } : result);
          return;
        }
        done(null, result, roomCommands.pay(player, price));
      });
    });
  });
};

// {"configId"?, "isContinueGame"?}: a gold room of that level (or the best level the
// player's coins allow), robots in the other seats.
Game.prototype.matchGoldRoom = function (msg, session, next) {
  this.room(msg, session, next, (player, profile, remote, done) => {
    const level = roomCommands.goldLevel(this.env(), sceneIdOf(msg), msg.configId, player);
    if (level.refusal) {
      done(level.refusal);
      return;
    }
    const config = Object.assign({}, level.config, { sceneId: sceneIdOf(msg) });
    remote.matchRoom(session, profile, players.addressOf(session), GOLD, config, level.id, (err, result) => {
      done(null, err ? { code: 500 } : result);
    });
  });
};

// A practice room with robots in the other seats.
Game.prototype.matchPracticeRoom = function (msg, session, next) {
  this.room(msg, session, next, (player, profile, remote, done) => {
    remote.matchRoom(session, profile, players.addressOf(session), PRACTICE, { maxRound: 1, sceneId: sceneIdOf(msg) }, 0, (err, result) => {
      done(null, err ? { code: 500 } : result);
    });
  });
};
