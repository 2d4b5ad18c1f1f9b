'use strict';
// Routes "game.handler.*".

const players = require('../../../../lib/players');
const tables = require('../../../../lib/tables');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// Answers which server took the request and the uid the session is bound to,
// so tests can see the framework's routing.
Handler.prototype.ping = function (msg, session, next) {
  next(null, { code: 200, server: this.app.getServerId(), uid: session.uid || null });
};

// A table action {"sceneId", "type", "action"} for the room the player sits in. The
// answer carries the table's code (200 also for a stale or repeated action, which
// changes nothing; 500 for a player without a seat) and, for the client's tests, the
// message as the server received it.
Handler.prototype.action = function (msg, session, next) {
  const received = Object.assign({}, msg);
  delete received.__route__;
  const uid = players.uidOf(session);
  let code = 500;
  if (uid) {
    const bound = session.uid === null || session.uid === undefined ? '' : String(session.uid);
    tables.address(uid, { uid: bound, sid: session.frontendId });
    try {
      code = tables.act(uid, msg.type, msg.action).code;
    } catch (e) {
      console.error('table action ' + JSON.stringify(msg.type) + ': ' + (e && e.stack));
    }
  }
  next(null, { code, received, uid: session.uid || null });
  // What the action made for the actor (a resend after "sync") follows the answer.
  if (uid) tables.release(uid);
};
