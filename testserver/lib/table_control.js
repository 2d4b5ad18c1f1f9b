'use strict';
// The game server's control commands ("table…", see lib/control.js and lib/tables.js):
// main.js hands them to the game worker, every other command to its own runner.

const TABLE_COMMANDS = new Set(['tableFault', 'tableSilence', 'tableClear', 'tableView', 'tableRooms', 'tableChat', 'tableEmoji', 'gps']);
// The leaderboards' command is the game server's too.
for (const cmd of require('./standings').COMMANDS) TABLE_COMMANDS.add(cmd);

// run(cmd, args) -> Promise; askGame(cmd, args) -> Promise of the game worker's answer.
function runner(run, askGame) {
  return (cmd, args) => (TABLE_COMMANDS.has(cmd) ? askGame(cmd, args) : run(cmd, args));
}

module.exports = { runner, TABLE_COMMANDS };
