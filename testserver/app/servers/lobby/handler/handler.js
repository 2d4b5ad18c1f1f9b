'use strict';
// Routes "lobby.handler.*".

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
