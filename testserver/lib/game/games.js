'use strict';
// The games a room plays, by the scene id of the room request: the round, its
// time-outs and robots, and the round's parts of the table messages. Anything but
// a known id plays the regional mahjong.

const GAMES = {
  qemo: require('./qemo'),
  sy: require('./sy/game'),
};

function gameOf(sceneId) {
  return typeof sceneId === 'string' && Object.hasOwn(GAMES, sceneId) ? GAMES[sceneId] : GAMES.qemo;
}

module.exports = { gameOf };
