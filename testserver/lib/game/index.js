'use strict';
// The game logic of the test server, free of the framework: rooms that play real
// rounds of the regional mahjong and build every table message per user, robots,
// and the fault filter for the table pushes. See each module's head:
//   room.js    createRoom(config, seed, options) and the calls a route makes
//   faults.js  createFaults(): drop, duplicate, delay or silence pushes
//   tiles.js   tile ids, walls; rules.js the win test; random.js the seeded source

const { createRoom, UPDATED, ACTED } = require('./room');
const { createFaults } = require('./faults');
const { createRandom } = require('./random');
const tiles = require('./tiles');
const rules = require('./rules');

module.exports = { createRoom, createFaults, createRandom, tiles, rules, UPDATED, ACTED };
