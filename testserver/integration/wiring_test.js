'use strict';
// The running test server: room requests on the lobby's routes reach the game server's
// tables, table actions change the server's view, the table pushes come through the
// fault knobs of the control endpoint, and "sync" recovers what a knob dropped.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServers, connect } = require('./wire_client');

const CONFIG = { game: 'qemo', maxRound: 2, maxPlayers: 4, hasZi: true, paymentType: 'aa' };

// The default scenario with the given table settings.
function scenarioFile(game) {
  const scenario = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'scenarios', 'default.json'), 'utf8'));
  scenario.game = game;
  // The poker table's gold levels, as the mahjong's.
  scenario.gate.env.sy = { goldRoomConfigs: scenario.gate.env.qemo.goldRoomConfigs };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qemo-wiring-'));
  const file = path.join(dir, 'fast.json');
  fs.writeFileSync(file, JSON.stringify(scenario));
  return { file, env: scenario.gate.env, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

const cmdOf = (answer, type) => (answer.cmds || []).find((c) => c.type === type);
const dicValue = (cmd, bucket, key) => {
  const entry = (cmd[bucket] || []).find((e) => e.key === key);
  return entry ? entry.values[0] : undefined;
};
const countsOf = (msg) => msg.pushCounts[0];
// The scene and scene id of an answer's "goto".
const gotoOf = (answer) => {
  const cmd = cmdOf(answer, 'goto');
  return cmd && [dicValue(cmd, 'strData', 'scene'), dicValue(cmd, 'strData', 'sceneId')];
};

async function player(server, device) {
  const client = await connect(server.ports.connector);
  const entry = await client.request('connector.handler.entry', { client: { deviceId: device } });
  assert.equal(entry.code, 200);
  return client;
}

// Creates a room; -> {answer, initial, uid, code}
async function create(client, config = CONFIG) {
  const answer = await client.request('lobby.game.createPrivateRoom', { sceneId: 'qemo', config });
  if (answer.code !== 200) return { answer };
  const initial = await client.nextPush('onGameRoomUpdated', (m) => m.init === true);
  return { answer, initial, uid: countsOf(initial).uid, code: initial.id };
}

const act = (client, type, action) => client.request('game.handler.action',
  action === undefined ? { sceneId: 'qemo', type } : { sceneId: 'qemo', type, action });

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function until(condition, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out');
    await sleep(20);
  }
}

test('the test server plays rooms on the wire', async (t) => {
  // Turns of a whole minute, so that nothing moves but what a test does; and fast turns,
  // where the time-out plays for a human who does nothing and a round passes in seconds.
  const scenario = scenarioFile({ seed: 'wiring', turnSeconds: 60 });
  const fastScenario = scenarioFile({ seed: 'wiring', turnSeconds: 0.05, tickMs: 20 });
  const clients = [];
  let servers = [];
  t.after(async () => {
    clients.forEach((c) => c.close());
    await Promise.all(servers.map((s) => s.stop()));
    scenario.remove();
    fastScenario.remove();
  });
  servers = await startServers([['--scenario', scenario.file], ['--scenario', fastScenario.file]]);
  const [server, fast] = servers;
  const open = async (device, on = server) => {
    const c = await player(on, device);
    clients.push(c);
    return c;
  };

  await t.test('a created room: a six-digit code, the cost, the goto, then the first table message', async () => {
    const owner = await open('owner');
    const { answer, initial, uid, code } = await create(owner);
    assert.equal(answer.code, 200);
    assert.match(code, /^[0-9]{6}$/);
    // The cost of 4 players, 2 rounds, shared, taken from the room cards, then the goto.
    const cost = scenario.env.privateRoomRounds.qemo.costs['4-2-aa'].cost.amount;
    assert.deepEqual(answer.cmds.map((c) => c.type), ['currency', 'goto']);
    assert.equal(dicValue(answer.cmds[0], 'doubleData', 'PkCard'), 10 - cost);
    assert.equal(dicValue(answer.cmds[0], 'intData', 'delta'), 0);
    assert.equal(dicValue(answer.cmds[1], 'strData', 'scene'), 'GameTable');
    assert.equal(dicValue(answer.cmds[1], 'strData', 'sceneId'), 'qemo');
    assert.equal(initial.init, true);
    assert.deepEqual(countsOf(initial), { uid, current: 1, last: 0 });
    assert.deepEqual(initial.seats.map((s) => s.uid || 0), [uid, 0, 0, 0]);
    assert.equal(initial.commons.ownerUid, uid);
    // The room keeps the config it was given.
    const rooms = (await server.control('tableRooms')).rooms;
    const room = rooms.find((r) => r.code === code);
    assert.equal(room.config.maxRound, 2);
    assert.equal(room.config.paymentType, 'aa');
  });

  await t.test('joins: by code with the table to both, and the refusals', async () => {
    const owner = await open('host');
    const { uid, code } = await create(owner);
    const guest = await open('guest');
    const joined = await guest.request('lobby.game.joinPrivateRoom', { game: 'qemo', sceneId: 'qemo', code, step: 0 });
    assert.equal(joined.code, 200);
    assert.equal(dicValue(cmdOf(joined, 'goto'), 'strData', 'scene'), 'GameTable');
    assert.ok(cmdOf(joined, 'currency'), 'a shared-payment room takes the joiner\'s share');
    const table = await guest.nextPush('onGameRoomUpdated', (m) => m.init === true);
    const guestUid = countsOf(table).uid;
    assert.deepEqual(table.seats.map((s) => s.uid || 0), [uid, guestUid, 0, 0]);
    const seen = await owner.nextPush('onGameRoomUpdated', (m) => !m.init && m.seats && m.seats[0].uid === guestUid);
    assert.equal(countsOf(seen).current, 2);
    // Only the owner may remove a player: the guest's kick is answered as a stale action
    // (any other code would send the guest to the lobby) and changes nothing.
    assert.equal((await act(guest, 'kick', { uid })).code, 200);
    assert.deepEqual((await server.control('tableView', { uid })).view.seats.map((x) => x.uid), [uid, guestUid, 0, 0]);

    // Full: the owner fills the free seats with robots.
    assert.equal((await act(owner, 'addRobot')).code, 200);
    assert.equal((await act(owner, 'addRobot')).code, 200);
    const late = await open('late');
    const unknownCode = code === '999999' ? '999998' : '999999';
    const cases = [
      { code: unknownCode, why: 'no such room' },
      { code: '12345', why: 'five digits' },
      { code: 'abcdef', why: 'not digits' },
      { code, why: 'full' },
    ];
    for (const c of cases) {
      const refused = await late.request('lobby.game.joinPrivateRoom', { sceneId: 'qemo', code: c.code, step: 0 });
      assert.notEqual(refused.code, 200, c.why);
      assert.equal(cmdOf(refused, 'goto'), undefined, c.why);
    }
    assert.equal(late.pushes.length, 0, 'a refused join gets no table');
    // A player already seated gets the table again and pays nothing.
    const again = await guest.request('lobby.game.joinPrivateRoom', { sceneId: 'qemo', code, step: 0 });
    assert.equal(again.code, 200);
    assert.equal(cmdOf(again, 'currency'), undefined);
    assert.equal((await guest.nextPush('onGameRoomUpdated', (m) => m.init === true)).id, code);
  });

  await t.test('an action on the wire changes the server\'s view; stale ones answer 200', async () => {
    const owner = await open('actor');
    const { uid } = await create(owner);
    assert.equal((await act(owner, 'start')).code, 200);
    const before = (await server.control('tableView', { uid })).view;
    assert.equal(before.state, 30);
    assert.equal(before.hand.length, 14, 'the owner deals and draws first');
    const tile = before.hand[0];
    assert.equal((await act(owner, 'play', { cards: [tile] })).code, 200);
    const after = (await server.control('tableView', { uid })).view;
    assert.ok(!after.hand.includes(tile));
    const thrown = after.seats[0].discards.includes(tile)
      || after.seats.some((s) => s.melds.some((m) => m.cards.includes(tile)));
    assert.ok(thrown, 'the tile is on the pile or in a claimer\'s meld');
    // The same tile again and an answer to a turn long gone: 200, nothing changes.
    assert.equal((await act(owner, 'play', { cards: [tile] })).code, 200);
    assert.equal((await act(owner, 'make', { id: 1, turn: 0 })).code, 200);
    assert.deepEqual((await server.control('tableView', { uid })).view, after);
    // A player without a seat is answered with another code.
    const stranger = await open('stranger');
    assert.notEqual((await act(stranger, 'ready')).code, 200);
  });

  await t.test('a dropped message comes back through sync, with its own count', async () => {
    const owner = await open('dropped');
    const { uid } = await create(owner);
    assert.equal((await act(owner, 'start')).code, 200);
    await owner.nextPush('onGameRoomUpdated', (m) => m.init === true && m.controls.playingState >= 20);
    // The owner deals and has drawn: nothing moves until it discards.
    const { view } = await until(async () => {
      const v = await server.control('tableView', { uid });
      return v.view.state === 30 && v.view.hand.length === 14 ? v : null;
    });
    await sleep(100);
    const held = Math.max(...owner.pushes.map((p) => countsOf(p.msg).current));
    await server.control('tableFault', { uid, drop: 1 });
    // Its discard, then the robots' turns until its next draw.
    assert.equal((await act(owner, 'play', { cards: [view.hand[0]] })).code, 200);
    await until(() => owner.pushes.some((p) => countsOf(p.msg).current > held + 2));
    const after = owner.pushes.filter((p) => countsOf(p.msg).current > held).map((p) => countsOf(p.msg));
    assert.equal(after[0].last, held + 1, 'message ' + (held + 1) + ' was dropped');
    assert.equal((await server.control('tableView', { uid })).faults.dropped, 1);
    assert.equal((await act(owner, 'sync', { inited: true, pushCount: held })).code, 200);
    const resent = await owner.nextPush('onGameRoomUpdated', (m) => countsOf(m).current === held + 1);
    assert.deepEqual(countsOf(resent), { uid, current: held + 1, last: held });
    assert.notEqual(resent.init, true, 'the missed message itself, not a fresh table');
    // Then every later one again, in order.
    const again = await owner.nextPush('onGameRoomUpdated', (m) => countsOf(m).current === held + 2);
    assert.equal(countsOf(again).last, held + 1);
  });

  await t.test('duplicate, delay and silence knobs', async () => {
    const owner = await open('knobs');
    const { uid } = await create(owner);
    await server.control('tableFault', { uid, duplicate: 1 });
    await act(owner, 'addRobot');
    await until(() => owner.pushes.length >= 3);
    const counts = owner.pushes.map((p) => countsOf(p.msg).current);
    assert.deepEqual(counts.slice(0, 3), [1, 2, 2]);

    await server.control('tableFault', { uid, delay: 1, seconds: 0.3 });
    const before = owner.pushes.length;
    await act(owner, 'addRobot');
    await sleep(100);
    assert.equal(owner.pushes.length, before, 'held');
    await until(() => owner.pushes.length > before);

    await server.control('tableSilence', { uid });
    const quiet = owner.pushes.length;
    await act(owner, 'addRobot');
    await sleep(150);
    assert.equal(owner.pushes.length, quiet);
    await server.control('tableClear', { uid });
    await act(owner, 'sync', { inited: false, pushCount: 0 });
    await owner.nextPush('onGameRoomUpdated', (m) => m.init === true && countsOf(m).current > quiet);
  });

  await t.test('a player who logged in plays as its account and pays from it', async () => {
    const client = await open('account');
    const login = await client.request('lobby.handler.login', { token: 'guest:wiring-device', deviceId: 'wiring-device' });
    assert.equal(login.code, 200);
    const { answer, uid } = await create(client);
    assert.equal(uid, login.playerInfo.uid);
    const cost = scenario.env.privateRoomRounds.qemo.costs['4-2-aa'].cost.amount;
    const left = login.playerInfo.currency.PkCard - cost;
    assert.equal(dicValue(cmdOf(answer, 'currency'), 'doubleData', 'PkCard'), left);
    // The account keeps the amount: the next login shows it.
    const later = await open('account-later');
    const again = await later.request('lobby.handler.login', { token: 'token:' + login.token });
    assert.equal(again.code, 200);
    assert.equal(again.playerInfo.currency.PkCard, left);
  });

  await t.test('malformed requests get an answer and break nothing', async () => {
    const client = await open('malformed');
    const cases = [
      { route: 'lobby.game.createPrivateRoom', msg: { config: 'text' }, code: 200, why: 'a config that is no object: the defaults' },
      { route: 'lobby.game.createPrivateRoom', msg: { config: [1, 2] }, code: 200, why: 'an array config' },
      { route: 'lobby.game.createPrivateRoom', msg: { config: { maxPlayers: 'x', maxRound: 2.5, paymentType: 7 } }, code: 200, why: 'odd values', pays: true },
      { route: 'lobby.game.joinPrivateRoom', msg: { code: { a: 1 } }, refused: true, why: 'a code that is an object' },
      { route: 'lobby.game.joinPrivateRoom', msg: {}, refused: true, why: 'no code' },
      { route: 'lobby.game.matchGoldRoom', msg: { configId: 'abc' }, code: 200, why: 'a level that is no number: quick game' },
      { route: 'game.handler.action', msg: { type: '__proto__', action: 'x' }, code: 200, why: 'no such action' },
      { route: 'game.handler.action', msg: { type: 5, action: [1] }, code: 200, why: 'a type that is no text' },
      { route: 'game.handler.action', msg: { type: 'play', action: { cards: 'all' } }, code: 200, why: 'cards that are no list' },
      { route: 'lobby.records.getRecordRounds', msg: { _id: 5 }, refused: true, why: 'a record id that is no text' },
    ];
    for (const c of cases) {
      const answer = await client.request(c.route, c.msg);
      if (c.refused) assert.notEqual(answer.code, 200, c.why);
      else assert.equal(answer.code, c.code, c.why);
      // Odd values are priced as the room they make: 4 players, 8 rounds, shared.
      if (c.pays) assert.ok(cmdOf(answer, 'currency'), c.why);
    }
    const ping = await client.request('game.handler.ping', {});
    assert.equal(ping.code, 200, 'the game server still answers');
  });

  await t.test('gold and practice matching', async () => {
    const gold = await open('gold');
    const levels = scenario.env.qemo.goldRoomConfigs;
    const cases = [
      { msg: { configId: levels[0].id }, code: 200, configId: levels[0].id },
      { msg: {}, code: 200, configId: levels[0].id, why: 'quick game: the best level 1000 coins allow' },
      { msg: { configId: levels[2].id }, refused: true, why: 'too few coins' },
      { msg: { configId: 77 }, refused: true, why: 'no such level' },
    ];
    for (const c of cases) {
      const answer = await gold.request('lobby.game.matchGoldRoom', Object.assign({ game: 'qemo', sceneId: 'qemo' }, c.msg));
      if (c.refused) {
        assert.notEqual(answer.code, 200, c.why);
        assert.equal(cmdOf(answer, 'goto'), undefined);
        continue;
      }
      assert.equal(answer.code, 200, c.why);
      assert.equal(dicValue(cmdOf(answer, 'goto'), 'strData', 'scene'), 'GameTable');
      const table = await gold.nextPush('onGameRoomUpdated', (m) => m.init === true);
      const { view } = await server.control('tableView', { uid: countsOf(table).uid });
      assert.equal(view.seats.filter((s) => s.uid).length, 4, 'robots in the other seats');
      const me = table.players.find((p) => p.uid === countsOf(table).uid);
      assert.deepEqual(me.values, [c.configId]);
      assert.equal(dicValue({ intData: table.config.intData }, 'intData', 'roomType'), 2);
    }
    const practice = await gold.request('lobby.game.matchPracticeRoom', { game: 'qemo', sceneId: 'qemo' });
    assert.equal(practice.code, 200);
    const table = await gold.nextPush('onGameRoomUpdated', (m) => m.init === true);
    assert.equal(dicValue({ intData: table.config.intData }, 'intData', 'roomType'), 3);
  });

  await t.test('a joiner who cannot pay its share is refused', async () => {
    const owner = await open('share-owner');
    const { code } = await create(owner);
    const joiner = await open('share-joiner');
    // The joiner spends its cards on rooms of its own (each leaves the one before).
    const small = Object.assign({}, CONFIG, { maxPlayers: 2, paymentType: 'normal' });
    const cost = scenario.env.privateRoomRounds.qemo.costs['2-2-normal'].cost.amount;
    for (let cards = 10; cards >= cost; cards -= cost) assert.equal((await create(joiner, small)).answer.code, 200);
    const share = scenario.env.privateRoomRounds.qemo.costs['4-2-aa'].cost.amount;
    assert.ok(10 % cost < share, 'what is left does not reach the share');
    const refused = await joiner.request('lobby.game.joinPrivateRoom', { sceneId: 'qemo', code, step: 0 });
    assert.notEqual(refused.code, 200);
    assert.equal(cmdOf(refused, 'toast').type, 'toast');
    const rooms = (await server.control('tableRooms')).rooms;
    assert.equal(rooms.find((r) => r.code === code).seats.filter(Boolean).length, 1, 'not seated');
  });

  await t.test('the cost: refused when the room cards do not reach', async () => {
    const poor = await open('poor');
    const big = Object.assign({}, CONFIG, { maxRound: 8, paymentType: 'normal' });
    const cost = scenario.env.privateRoomRounds.qemo.costs['4-8-normal'].cost.amount;
    let cards = 10;
    while (cards >= cost) {
      const { answer } = await create(poor, big);
      assert.equal(answer.code, 200);
      cards -= cost;
      assert.equal(dicValue(cmdOf(answer, 'currency'), 'doubleData', 'PkCard'), cards);
    }
    const { answer } = await create(poor, big);
    assert.notEqual(answer.code, 200);
    assert.equal(cmdOf(answer, 'goto'), undefined);
    assert.equal(cmdOf(answer, 'toast').type, 'toast');
  });

  // A player who logged in on device, created a room and started it, then lost its
  // connection: -> {login, uid, code, away: the server's view once the session is gone}
  const goneMidRound = async (on, device) => {
    const client = await player(on, device);
    const login = await client.request('lobby.handler.login', { token: 'guest:' + device, deviceId: device });
    assert.equal(login.code, 200);
    assert.deepEqual(gotoOf(await client.request('lobby.handler.entry', { sceneId: '' })), ['Lobby', 'qemo'],
      'in no room: the lobby');
    const { uid, code } = await create(client);
    assert.equal((await act(client, 'start')).code, 200);
    // It goes once it has every message so far (the deal and its draw), so that none still
    // under way reaches the next connection of that device.
    await until(async () => {
      const { pushCount } = await on.control('tableView', { uid });
      return client.pushes.some((p) => countsOf(p.msg).current === pushCount && pushCount > 1);
    });
    client.close();
    const sessionOf = (stats) => stats.connectors.some((c) => c.sessions.some((x) => x.uid === device));
    await until(async () => !sessionOf(await on.control('stats')));
    return { login, uid, code };
  };
  const comeBack = async (on, device, login) => {
    const client = await open(device, on);
    assert.equal((await client.request('lobby.handler.login', { token: 'token:' + login.token })).code, 200);
    return { client, entry: await client.request('lobby.handler.entry', { sceneId: '', scene: 'Init' }) };
  };

  await t.test('a player whose connection went mid-round keeps its seat; the lobby entry takes it back to its table', async () => {
    const { login, uid, code } = await goneMidRound(server, 'gone');
    const away = await server.control('tableView', { uid });
    assert.equal(away.room, code, 'the seat stays with the connection gone');
    assert.equal(away.view.state, 30);
    const { client, entry } = await comeBack(server, 'gone', login);
    assert.equal(entry.code, 200);
    assert.deepEqual(gotoOf(entry), ['GameTable', 'qemo']);
    const table = await client.nextPush('onGameRoomUpdated', (m) => m.init === true);
    assert.equal(table.id, code);
    assert.deepEqual(countsOf(table), { uid, current: away.pushCount + 1, last: away.pushCount });
    assert.equal(table.controls.playingState, 30);
    assert.deepEqual(table.players.find((p) => p.uid === uid).cards, away.view.hand, 'the own hand as the server holds it');
    // Taken over, the seat plays the room to its end; then the entry leads to the lobby.
    assert.equal((await act(client, 'takeOver')).code, 200);
    await until(async () => (await server.control('tableView', { uid })).room === null);
    assert.deepEqual(gotoOf(await client.request('lobby.handler.entry', { sceneId: 'qemo' })), ['Lobby', 'qemo']);
  });

  await t.test('while the player is away its turns time out and the round ends with it seated', async () => {
    const { login, uid, code } = await goneMidRound(fast, 'gone-fast');
    const end = await until(async () => {
      const v = await fast.control('tableView', { uid, round: 1 });
      return v.view ? v : null;
    }, 20000);
    assert.equal(end.room, code);
    assert.equal(end.view.seats[end.view.seat].uid, uid);
    const { client, entry } = await comeBack(fast, 'gone-fast', login);
    assert.deepEqual(gotoOf(entry), ['GameTable', 'qemo'], 'the room waits for the player\'s next round');
    const table = await client.nextPush('onGameRoomUpdated', (m) => m.init === true);
    assert.equal(table.controls.playingState, 10);
    assert.equal(table.finished.type, 0, 'the result of the round played without it');
  });

  await t.test('the rounds of a room, once a round has been played, and after the last', async () => {
    const owner = await open('rounds', fast);
    const { uid } = await create(owner, Object.assign({}, CONFIG, { maxRound: 2 }));
    const { recordId } = await fast.control('tableView', { uid });
    const none = await owner.request('lobby.records.getRecordRounds', { _id: recordId });
    assert.deepEqual([none.code, none.rounds], [200, []]);
    assert.equal((await act(owner, 'start')).code, 200);
    const finished = await owner.nextPush('onGameRoomUpdated', (m) => m.finished && m.finished.type === 0, 20000);
    assert.ok(finished);
    const one = await owner.request('lobby.records.getRecordRounds', { _id: recordId });
    assert.equal(one.code, 200);
    assert.equal(one.rounds.length, 1);
    assert.equal(one.rounds[0].round, 1);
    assert.deepEqual(one.rounds[0].recordData.map((p) => p.uid).sort(), one.rounds[0].recordData.map((p) => p.uid).sort());
    assert.ok(one.rounds[0].recordData.some((p) => p.uid === uid));
    assert.equal(one.rounds[0].recordData.reduce((n, p) => n + p.score, 0), 0, 'scores balance');
    assert.notEqual((await owner.request('lobby.records.getRecordRounds', { _id: 'record-none' })).code, 200);
    // The last round: the room is gone, its rounds are still there.
    assert.equal((await act(owner, 'ready')).code, 200);
    await owner.nextPush('onGameRoomUpdated', (m) => m.finished && m.finished.type === 1, 20000);
    await until(async () => (await fast.control('tableView', { uid })).room === null);
    const both = await owner.request('lobby.records.getRecordRounds', { _id: recordId });
    assert.equal(both.code, 200);
    assert.deepEqual(both.rounds.map((r) => r.round), [1, 2]);
  });

  await t.test('Shui Yu rooms: created, matched for gold and practice, each at the poker table with its config', async () => {
    const owner = await open('sy-owner');
    const window = { game: 'dhsy', maxPlayers: 3, maxRound: 2, hasJoker: 1, decideDealerType: 1, winRule: 1, paymentType: 'aa', timeoutAutoStart: 0 };
    const created = await owner.request('lobby.game.createPrivateRoom', { sceneId: 'sy', config: window });
    assert.equal(created.code, 200);
    assert.deepEqual(gotoOf(created), ['SyGameTable', 'sy']);
    const initial = await owner.nextPush('onGameRoomUpdated', (m) => m.init === true);
    const dic = initial.config;
    assert.equal(dicValue({ strData: dic.strData }, 'strData', 'game'), 'dhsy');
    assert.equal(dicValue({ intData: dic.intData }, 'intData', 'roomType'), 1);
    assert.ok(dic.intData.find((e) => e.key === 'bets').values.length > 1, 'the bets in one entry');
    assert.equal(dicValue({ intData: dic.intData }, 'intData', 'baseScore'), 1);
    assert.equal(initial.seats.length, 3);
    // A move by the table's action: the scramble shows in the server's view.
    assert.equal((await act(owner, 'start')).code, 200);
    assert.equal((await act(owner, 'scrambleForDealer', { status: 1, round: 1 })).code, 200);
    const { view } = await server.control('tableView', { uid: countsOf(initial).uid });
    assert.equal(view.seats[0].scramble, 1);

    const gold = await open('sy-gold');
    const matched = await gold.request('lobby.game.matchGoldRoom', { game: 'sy', sceneId: 'sy' });
    assert.equal(matched.code, 200);
    assert.deepEqual(gotoOf(matched), ['SyGameTable', 'sy']);
    const table = await gold.nextPush('onGameRoomUpdated', (m) => m.init === true);
    assert.equal(dicValue({ intData: table.config.intData }, 'intData', 'roomType'), 2);
    assert.equal(dicValue({ strData: table.config.strData }, 'strData', 'gameType'), 'sy');
    const practice = await gold.request('lobby.game.matchPracticeRoom', { game: 'sy', sceneId: 'sy' });
    assert.deepEqual(gotoOf(practice), ['SyGameTable', 'sy']);
    const alone = await gold.nextPush('onGameRoomUpdated', (m) => m.init === true);
    assert.equal(dicValue({ intData: alone.config.intData }, 'intData', 'roomType'), 3);
  });
});
