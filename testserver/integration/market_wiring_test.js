'use strict';
// The market on a running server: a shelf, a payment whose signed notice on the HTTP host
// pays it once and pushes the goods to the buyer, and "lobbyView" with the stock and orders.
const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('http');
const { startServer, connect } = require('./wire_client');

function post(url, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method: 'POST', headers: { 'Content-Type': 'application/json' } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  });
}

test('a payment notice pays its order once and pushes the goods', async (t) => {
  const server = await startServer(['--scenario', 'default']);
  const client = await connect(server.ports.connector);
  t.after(async () => {
    client.close();
    await server.stop();
  });
  assert.equal((await client.request('connector.handler.entry', { client: { deviceId: 'market-device' } })).code, 200);
  const login = await client.request('lobby.handler.login', { token: 'guest:market-device', deviceId: 'market-device' });
  assert.equal(login.code, 200);
  const uid = login.playerInfo.uid;
  const shelf = await client.request('lobby.market.getShelf', { type: 'goldCoin', ver: 0 });
  assert.equal(shelf.code, 200);
  assert.equal((await client.request('lobby.market.getShelf', { type: 'goldCoin', ver: shelf.shelf.version })).code, 201);

  const bought = await client.request('lobby.market.buy', { slotId: 201, costId: 11, amount: 1, type: 'goldCoin' });
  assert.equal(bought.code, 200);
  const data = JSON.parse(bought.cmds[0].strData.find((e) => e.key === 'data').values[0]);
  assert.equal(data.notifyUrl, 'http://127.0.0.1:' + server.ports.http + '/pay/notify');
  assert.equal(await post(data.notifyUrl, { orderId: data.orderId, sign: 'forged' }), 409);
  assert.equal(await post(data.notifyUrl, { orderId: data.orderId, sign: data.sign }), 200);
  const pushed = await client.nextPush('onCommands', (msg) => msg.cmds.some((c) => c.type === 'rewards'));
  assert.deepEqual(pushed.cmds.map((c) => c.type), ['currency', 'rewards']);
  assert.equal(await post(data.notifyUrl, { orderId: data.orderId, sign: data.sign }), 409, 'paid once');
  assert.equal(await post(data.notifyUrl, { orderId: 'order-none', sign: data.sign }), 404);

  const view = await server.control('lobbyView', { uid });
  assert.equal(view.currency.cash, login.playerInfo.currency.cash + 600);
  assert.equal(view.stock.goldCoin[201], 9);
  assert.deepEqual(view.orders.map((o) => o.state), ['已完成']);
});
