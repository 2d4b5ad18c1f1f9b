'use strict';
// Routes "lobby.handler.*": the login with guest, WeChat and token credentials, the
// lobby entry and the identity form. Profiles and tokens: lib/accounts.js.

const { workerData } = require('worker_threads');
const accounts = require('../../../../lib/accounts');
const activities = require('../../../../lib/activities');
const gifts = require('../../../../lib/gifts');
const players = require('../../../../lib/players');
const replays = require('../../../../lib/replays');
const { goto, tableScene } = require('../../../../lib/room_commands');

// Where a lobby entry sends the client: the lobby scene of the asked game, or the table of
// the running room the player still sits in.
const LOBBY_SCENE = 'Lobby';
const DEFAULT_SCENE_ID = 'qemo';

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
  this.secret = workerData.tokenSecret;
}

// Answers which server took the request and the uid the session is bound to,
// so tests can see the framework's routing.
Handler.prototype.ping = function (msg, session, next) {
  next(null, { code: 200, server: this.app.getServerId(), uid: session.uid || null });
};

// {"token": "guest:<device>" | "wx:<code>" | "token:<server token>", "client", "deviceId", "scene"}
// 200 with a fresh server token and the profile; 400 for a credential it refuses.
Handler.prototype.login = function (msg, session, next) {
  const key = accounts.loginKey(this.secret, msg.token);
  if (!key) {
    next(null, { code: 400, cmds: [] });
    return;
  }
  const profile = accounts.profileOf(key);
  accounts.bindProfile(session, key, (err) => {
    if (err) {
      next(null, { code: 500, cmds: [] });
      return;
    }
    next(null, {
      code: 200, token: accounts.issueToken(this.secret, key), playerInfo: accounts.playerInfo(profile), cmds: [],
    });
  });
};

// {"sceneId", "scene", "commonVersion", "sceneVersion", "context"?}: the lobby "goto"; for
// a player still seated in a running room (a client started again mid-round) the "goto"
// to that table, whose fresh initial message follows the answer.
Handler.prototype.entry = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  const sceneId = typeof msg.sceneId === 'string' && msg.sceneId !== '' ? msg.sceneId : DEFAULT_SCENE_ID;
  const toLobby = () => {
    // The activities badge comes with the lobby's "goto" while there are activities.
    const badge = activities.badge();
    next(null, { code: 200, cmds: [goto(LOBBY_SCENE, sceneId)].concat(badge ? [badge] : []) });
    gifts.afterEntry(this.app, session, profile);
  };
  players.ofSession(session, (err, player) => {
    if (err) {
      toLobby();
      return;
    }
    const remote = this.app.rpc.game.tableRemote;
    const profile = { uid: player.uid, nickname: player.nickname, avatar: player.avatar, sex: player.sex };
    remote.rejoin(session, profile, players.addressOf(session), (rpcErr, result) => {
      if (rpcErr || !result || result.code !== 200) {
        if (rpcErr) console.error('lobby entry: the game server did not answer: ' + (rpcErr.message || rpcErr));
        toLobby();
        return;
      }
      next(null, { code: 200, cmds: [goto(tableScene(result.sceneId || sceneId), result.sceneId || sceneId)] });
      remote.release(session, player.uid, () => {});
    });
  });
};

// {"ver"}: the scenario's activities with this run's version, or 201 when the client's
// cached list is of this run.
Handler.prototype.getActivities = function (msg, session, next) {
  if (!accounts.sessionProfile(session)) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, activities.list(msg));
};

// A toast and the identity form closed.
function identityAcceptedCommands() {
  return [
    { type: 'toast', strData: [{ key: 'content', values: ['实名认证成功'] }] },
    { type: 'window', strData: [{ key: 'name', values: ['SubmitIDWindow'] }], intData: [{ key: 'hide', values: [1] }] },
  ];
}

// {"realName", "idCard"}: both non-empty texts; the answer carries the new profile and
// the commands of identityAcceptedCommands.
Handler.prototype.updateIdCardInfo = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  const valid = (v) => typeof v === 'string' && v !== '';
  if (!valid(msg.realName) || !valid(msg.idCard)) {
    next(null, { code: 400, cmds: [] });
    return;
  }
  profile.identity.idCard = msg.idCard;
  next(null, { code: 200, playerInfo: accounts.playerInfo(profile), cmds: identityAcceptedCommands() });
};

// {"key"}: the schema of the replay files whose addresses end in that key, as "protos"
// text; 404 for any other key.
Handler.prototype.getProtos = function (msg, session, next) {
  const protos = typeof msg.key === 'string' ? replays.protosFor(msg.key) : null;
  next(null, protos ? { code: 200, protos, cmds: [] } : { code: 404, cmds: [] });
};
