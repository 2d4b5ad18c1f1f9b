'use strict';
// Routes "lobby.feedback.*".

const accounts = require('../../../../lib/accounts');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// {"content"}: a non-empty text.
Handler.prototype.sendFeedback = function (msg, session, next) {
  if (!accounts.sessionProfile(session)) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  const ok = typeof msg.content === 'string' && msg.content !== '';
  next(null, { code: ok ? 200 : 400, cmds: [] });
};
