'use strict';
// Routes "game.handler.*".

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

// A table action {"sceneId", "type", "action"}: accepted with the message as the server
// received it, so a test sees the action on the wire in the answer. An action whose
// arguments carry "refused": true is refused (code 403), as the server refuses an action
// that does not fit the table.
Handler.prototype.action = function (msg, session, next) {
  const received = Object.assign({}, msg);
  delete received.__route__;
  const refused = msg && msg.action && typeof msg.action === 'object' && msg.action.refused === true;
  next(null, { code: refused ? 403 : 200, received, uid: session.uid || null });
};
