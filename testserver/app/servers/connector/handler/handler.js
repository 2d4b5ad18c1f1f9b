'use strict';
// Routes "connector.handler.*" for the client's integration tests.

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

function body(msg) {
  const copy = Object.assign({}, msg);
  delete copy.__route__;
  return copy;
}

// The client's introduction after every connect: binds the session to the
// client's device id (or a per-connection guest id) and answers the
// scenario's entry answer.
Handler.prototype.entry = function (msg, session, next) {
  const answer = this.app.get('scenario').entry;
  if (session.uid) {
    next(null, answer);
    return;
  }
  const client = msg.client || {};
  const uid = typeof client.deviceId === 'string' && client.deviceId !== ''
    ? client.deviceId : 'guest-' + session.id;
  session.bind(uid, (err) => {
    if (err) {
      next(null, { code: 500, error: String(err.message || err) });
      return;
    }
    next(null, answer);
  });
};

Handler.prototype.echo = function (msg, session, next) {
  next(null, { code: 200, echo: body(msg) });
};

// Answers after msg.delayMs milliseconds, for request time-out tests.
Handler.prototype.slow = function (msg, session, next) {
  const delayMs = Number(msg.delayMs) || 0;
  setTimeout(() => next(null, { code: 200, delayMs }), Math.max(0, delayMs));
};

// Notify target: recorded for the control endpoint, never answered.
Handler.prototype.notify = function (msg, session, next) {
  this.app.get('record').notifies.push({ uid: session.uid, msg: body(msg), at: Date.now() });
  next();
};

// Protobuf-described route (config/clientProtos.json, serverProtos.json);
// plain JSON on a connector without protobuf.
Handler.prototype.proto = function (msg, session, next) {
  const answer = { code: 200, text: msg.text };
  if (msg.number !== undefined) answer.number = msg.number;
  if (msg.values !== undefined) answer.values = msg.values;
  if (msg.item !== undefined) answer.item = msg.item;
  next(null, answer);
};
