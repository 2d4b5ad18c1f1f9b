'use strict';
// The mail routes on a running server: 401 before a login, the seeded mailbox in two
// pages, a claim whose "currency" command carries the player's new amounts (as the
// lobby's view shows them), a deletion, and a mail sent through the control endpoint.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connect } = require('./wire_client');

test('the mailbox on the wire', async (t) => {
  const server = await startServer(['--scenario', 'default']);
  const client = await connect(server.ports.connector);
  t.after(async () => {
    client.close();
    await server.stop();
  });
  assert.equal((await client.request('lobby.mail.getList', {})).code, 401);
  const login = await client.request('lobby.handler.login', { token: 'guest:mail-device', deviceId: 'mail-device' });
  assert.equal(login.code, 200);
  const uid = login.playerInfo.uid;

  const first = await client.request('lobby.mail.getList', {});
  assert.equal(first.code, 200);
  assert.equal(first.mails.length, 6);
  const second = await client.request('lobby.mail.getList', { lastMailId: first.mails[5]._id });
  assert.equal(second.mails.length, 1);
  const welcome = first.mails[0];
  assert.equal(welcome.attachmentsState, 1);
  assert.ok(welcome.disableTime > Date.now());

  const claim = await client.request('lobby.mail.getAttachments', { mailIds: [welcome._id] });
  assert.deepEqual(claim.mailIds, [welcome._id]);
  const view = await server.control('lobbyView', { uid });
  const amounts = claim.cmds.find((c) => c.type === 'currency').doubleData;
  for (const { key, values } of amounts) assert.equal(view.currency[key], values[0], key);
  assert.ok(view.currency.PkCard > login.playerInfo.currency.PkCard);
  assert.deepEqual([view.mails[0].state, view.mails[0].attachmentsState], [1, 0]);
  assert.deepEqual((await client.request('lobby.mail.getAttachments', {})).mailIds, []);

  assert.equal((await client.request('lobby.mail.delete', { mailIds: [welcome._id] })).code, 200);
  assert.equal((await client.request('lobby.mail.delete', { mailIds: 'x' })).code, 400);
  const sent = await server.control('mailSend', { uid, mail: { title: 'news', keepDays: 1 } });
  const after = await client.request('lobby.mail.getList', {});
  assert.deepEqual(after.mails.map((m) => m._id).slice(0, 2), [sent.mail._id, first.mails[1]._id]);
  assert.equal((await client.request('lobby.mail.deleteAll', {})).code, 200);
  assert.deepEqual((await server.control('lobbyView', { uid })).mails, []);
});
