'use strict';
// The alms push after a lobby entry waits for the lobby screen: its sign-in state request
// sends it, else a fallback timer does; a player with enough coins gets none.
const test = require('node:test');
const assert = require('node:assert/strict');
const gifts = require('../lib/gifts');

function fakeApp(threshold) {
  const pushes = [];
  const scenario = { gate: { env: { alms: { config: { threshold, amount: 500 } } } } };
  const app = {
    get(name) {
      if (name === 'scenario') return scenario;
      if (name === 'channelService') {
        return { pushMessageByUids: (route, msg, uids, cb) => { pushes.push({ route, msg, uids }); cb(null); } };
      }
      return undefined;
    },
  };
  return { app, pushes };
}
const session = (uid) => ({ uid: String(uid), frontendId: 'connector-1', get: () => undefined });
const profile = (cash) => ({ uid: 1, currency: { cash } });

test('the lobby screen\'s sign-in request sends the waiting alms push, once', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { app, pushes } = fakeApp(1000);
  gifts.afterEntry(app, session(7), profile(10));
  t.mock.timers.tick(2000); // a slow scene change: nothing yet
  assert.equal(pushes.length, 0);
  gifts.lobbyShown(app, session(7));
  t.mock.timers.tick(0);
  assert.equal(pushes.length, 1);
  assert.equal(pushes[0].route, 'onCommands');
  assert.deepEqual(pushes[0].uids, [{ uid: '7', sid: 'connector-1' }]);
  assert.match(JSON.stringify(pushes[0].msg), /\\"tag\\":true/);
  gifts.lobbyShown(app, session(7));
  t.mock.timers.tick(5000);
  assert.equal(pushes.length, 1);
});

test('without the request the push goes after the fallback; enough coins, no push', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { app, pushes } = fakeApp(1000);
  gifts.afterEntry(app, session(8), profile(10));
  t.mock.timers.tick(2999);
  assert.equal(pushes.length, 0);
  t.mock.timers.tick(1);
  assert.equal(pushes.length, 1);
  gifts.afterEntry(app, session(9), profile(5000));
  gifts.lobbyShown(app, session(9));
  t.mock.timers.tick(5000);
  assert.equal(pushes.length, 1);
});
