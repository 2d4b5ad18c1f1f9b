'use strict';
// The lobby's control commands on a running server: "lobbyView" shows a logged-in
// player's currencies and mailbox, "lobbyFault" replaces or withholds a lobby route's
// next answers without running its handler, and clears.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connect } = require('./wire_client');

test('the lobby\'s view and answer faults', async (t) => {
  const server = await startServer(['--scenario', 'default']);
  const client = await connect(server.ports.connector);
  t.after(async () => {
    client.close();
    await server.stop();
  });
  const login = await client.request('lobby.handler.login', { token: 'guest:lobbyctl-device', deviceId: 'lobbyctl-device' });
  assert.equal(login.code, 200);
  const uid = login.playerInfo.uid;

  const view = await server.control('lobbyView', { uid });
  assert.equal(view.uid, uid);
  assert.deepEqual(view.currency, login.playerInfo.currency);
  assert.ok(Array.isArray(view.mails));
  await assert.rejects(server.control('lobbyView', { uid: 999999 }), /no logged-in player/);
  await assert.rejects(server.control('lobbyView', {}), /uid/);

  // Two answers of code 503 with no data, then the handler's own again.
  const route = 'lobby.sign.getInfo';
  assert.deepEqual((await server.control('lobbyFault', { route, code: 503, count: 2 })).count, 2);
  for (let i = 0; i < 2; i++) assert.deepEqual(await client.request(route, {}), { code: 503 });
  assert.equal((await client.request(route, {})).code, 200);

  // A dropped answer: nothing comes back, and the next request is answered as usual.
  await server.control('lobbyFault', { route, drop: true });
  await assert.rejects(client.request(route, {}, 1500), /no answer/);
  assert.equal((await client.request(route, {})).code, 200);

  // Count 0 clears a fault set for every request to come.
  await server.control('lobbyFault', { route, code: 500, count: 5 });
  await server.control('lobbyFault', { route, count: 0 });
  assert.equal((await client.request(route, {})).code, 200);

  // A faulted request does not reach its handler: the sign-in stays undone.
  await server.control('lobbyFault', { route: 'lobby.sign.signIn', code: 500 });
  assert.deepEqual(await client.request('lobby.sign.signIn', {}), { code: 500 });
  assert.deepEqual((await server.control('lobbyView', { uid })).currency, login.playerInfo.currency);

  for (const bad of [{ code: 500 }, { route: 'connector.handler.entry', code: 500 }, { route },
    { route, code: 'x' }, { route, code: 500, count: -1 }]) {
    await assert.rejects(server.control('lobbyFault', bad), /lobbyFault/, JSON.stringify(bad));
  }
});
