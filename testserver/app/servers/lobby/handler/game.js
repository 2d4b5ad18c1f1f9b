'use strict';
// Routes "lobby.game.*": the room requests, answered at once with the message as the
// server received it (no real rooms; those come with the game server).

module.exports = function (app) {
  return new Game(app);
};

function Game(app) {
  this.app = app;
}

function answer(msg, session, next) {
  const received = Object.assign({}, msg);
  delete received.__route__;
  // A private room code "000000" names no room.
  const unknown = typeof msg.code === 'string' && msg.code === '000000';
  next(null, { code: unknown ? 404 : 200, received, uid: session.uid || null });
}

Game.prototype.createPrivateRoom = answer;
Game.prototype.joinPrivateRoom = answer;
Game.prototype.matchGoldRoom = answer;
Game.prototype.matchPracticeRoom = answer;
