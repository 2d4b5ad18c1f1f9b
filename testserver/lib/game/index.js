'use strict';
// The game logic of the test server, free of the framework: rooms that play real
// rounds of the regional mahjong and build every table message per user, robots,
// and the fault filter for the table pushes. See each module's head:
//   room.js      createRoom(config, seed, options) and the calls a route makes
//   registry.js  createRegistry(): rooms by code and by user, gold/practice matching
//   faults.js    createFaults(): drop, duplicate, delay or silence pushes
//   tiles.js     tile ids, walls; rules.js the win test; random.js the seeded source
//
// Wiring: a route "game.handler.action" calls room.act(session uid, msg.type,
// msg.action), answers {code} and pushes every returned push through its fault
// filter (faults.pass) to push.uid on push.route; a timer calls room.tick() (every
// 200 ms, say) and faults.due(now) and pushes what they return the same way.

const { createRoom, UPDATED, ACTED } = require('./room');
const { createFaults } = require('./faults');
const { createRegistry } = require('./registry');
const { createRandom } = require('./random');
const tiles = require('./tiles');
const rules = require('./rules');

module.exports = { createRoom, createRegistry, createFaults, createRandom, tiles, rules, UPDATED, ACTED };
