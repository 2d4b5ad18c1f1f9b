'use strict';
// Routes "lobby.handler.*": the login with guest, WeChat and token credentials, the
// lobby entry and the identity form. Profiles and tokens: lib/accounts.js.

const { workerData } = require('worker_threads');
const accounts = require('../../../../lib/accounts');

// Where a lobby entry sends the client: the lobby scene of the asked game.
const LOBBY_SCENE = 'Lobby';
const DEFAULT_SCENE_ID = 'qemo';

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
  this.secret = workerData.tokenSecret;
}

function goto(scene, sceneId) {
  return {
    type: 'goto',
    strData: [{ key: 'scene', values: [scene] }, { key: 'sceneId', values: [sceneId] }],
  };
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

// {"sceneId", "scene", "commonVersion", "sceneVersion", "context"?}: the lobby "goto".
Handler.prototype.entry = function (msg, session, next) {
  if (!accounts.sessionProfile(session)) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  const sceneId = typeof msg.sceneId === 'string' && msg.sceneId !== '' ? msg.sceneId : DEFAULT_SCENE_ID;
  next(null, { code: 200, cmds: [goto(LOBBY_SCENE, sceneId)] });
};

// {"realName", "idCard"}: both non-empty texts; the answer carries the new profile.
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
  next(null, { code: 200, playerInfo: accounts.playerInfo(profile), cmds: [] });
};
