'use strict';
// Routes "lobby.mail.*": the logged-in player's mailbox of lib/mail.js.

const accounts = require('../../../../lib/accounts');
const mail = require('../../../../lib/mail');

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

// The answer of answer(profile) for a logged-in session, else 401.
function answered(session, next, answer) {
  const profile = accounts.sessionProfile(session);
  next(null, profile ? answer(profile) : { code: 401, cmds: [] });
}

// {} or {"lastMailId"}
Handler.prototype.getList = function (msg, session, next) {
  answered(session, next, (profile) => mail.list(profile.uid, msg));
};

// {"mailIds"}
Handler.prototype.read = function (msg, session, next) {
  answered(session, next, (profile) => mail.read(profile.uid, msg));
};

// {"mailIds"}
Handler.prototype.delete = function (msg, session, next) {
  answered(session, next, (profile) => mail.remove(profile.uid, msg));
};

Handler.prototype.deleteAll = function (msg, session, next) {
  answered(session, next, (profile) => mail.removeAll(profile.uid));
};

// {"mailIds"} or {}: the claimed mails' attachments credited to the player's currencies.
Handler.prototype.getAttachments = function (msg, session, next) {
  answered(session, next, (profile) => mail.claim(profile.uid, msg, profile.currency));
};
