'use strict';
// The game server's tables without the framework: the pushes of a room request wait for
// the lobby's answer, every push goes through the fault filter to the session that asked
// last, and the rounds of an ended room stay.
const test = require('node:test');
const assert = require('node:assert/strict');
const tables = require('../lib/tables');

function started() {
  const sent = [];
  tables.start({ settings: { seed: 'tables', tickMs: 10000 }, send: (uid, sid, route, msg) => sent.push({ uid, sid, route, msg }) });
  return sent;
}
const player = (uid) => ({ uid, nickname: 'p' + uid, avatar: '', sex: 0 });
const counts = (sent) => sent.map((p) => p.msg.pushCounts[0].current);
// An action as the game handler makes it: the answer, then the actor's pushes.
const act = (uid, type, action) => {
  const result = tables.act(uid, type, action);
  tables.release(uid);
  return result;
};

test('a room request\'s pushes wait for the release, then go to the session that asked', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(7, { uid: 'device-7', sid: 'connector-server-1' });
  const created = tables.create(player(7), { maxPlayers: 2, maxRound: 1 });
  assert.equal(created.code, 200);
  assert.match(created.room, /^[0-9]{6}$/);
  // Before the release even the owner's own actions keep to the order.
  assert.equal(tables.act(7, 'addRobot').code, 200);
  assert.deepEqual(sent, []);
  tables.release(7);
  assert.deepEqual(counts(sent), [1, 2]);
  // An action's pushes to the actor wait for the release that follows its answer;
  // those to others do not.
  tables.act(7, 'sync', { inited: false, pushCount: 0 });
  assert.deepEqual(counts(sent), [1, 2]);
  tables.release(7);
  assert.deepEqual(counts(sent), [1, 2, 3]);
  assert.equal(sent[0].msg.init, true);
  assert.deepEqual([sent[0].uid, sent[0].sid, sent[0].route], ['device-7', 'connector-server-1', 'onGameRoomUpdated']);
  // Pushes go where the player's last request came from.
  tables.address(7, { uid: 'device-7', sid: 'connector-server-2' });
  act(7, 'sync', { inited: false, pushCount: 0 });
  assert.equal(sent[sent.length - 1].sid, 'connector-server-2');
});

test('refusals release at once and leave no hold; a user sits in one room at a time', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(1, { uid: 'a', sid: 's' });
  tables.address(2, { uid: 'b', sid: 's' });
  const first = tables.create(player(1), { maxPlayers: 2 });
  tables.release(1);
  const cases = [
    { code: '000000', expect: 404 },
    { code: 123456, expect: 404 },
    { code: undefined, expect: 404 },
  ];
  for (const c of cases) assert.equal(tables.join(player(2), c.code).code, c.expect, String(c.code));
  assert.equal(tables.join(player(2), first.room).code, 200);
  tables.release(2);
  assert.equal(tables.join(player(3), first.room).code, 403, 'full');
  // The owner's new room: it leaves the first one, whose other player hears of it.
  const before = sent.filter((p) => p.uid === 'b').length;
  const second = tables.create(player(1), { maxPlayers: 2 });
  tables.release(1);
  assert.notEqual(second.room, first.room);
  assert.equal(tables.roomOf(1).code, second.room);
  assert.ok(sent.filter((p) => p.uid === 'b').length > before);
  // A request for a player nobody addressed sends nothing and throws nothing.
  assert.equal(act(99, 'ready').code, 500);
  // The owner removes the player before the deal: that player is sent to the lobby.
  tables.join(player(2), second.room);
  tables.release(2);
  const toLobby = () => sent.filter((p) => p.route === 'onCommands').length;
  const sentBefore = toLobby();
  assert.equal(act(2, 'kick', { uid: 1 }).code, 200, 'only the owner kicks; any other is answered as a stale action');
  assert.equal(tables.roomOf(1).code, second.room);
  assert.equal(tables.roomOf(2).code, second.room);
  assert.equal(toLobby(), sentBefore, 'nobody is sent to the lobby');
  assert.equal(act(1, 'kick', { uid: 2 }).code, 200);
  const last = sent.filter((p) => p.uid === 'b').pop();
  assert.equal(last.route, 'onCommands');
  assert.deepEqual(last.msg.cmds.map((c) => c.type), ['toast', 'goto']);
  assert.equal(tables.roomOf(2), undefined);
});

test('knobs of the control commands; rounds of an ended room; bad control arguments', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(5, { uid: 'e', sid: 's' });
  tables.create(player(5), { maxPlayers: 2, maxRound: 1 });
  tables.release(5);
  tables.commands.tableFault({ uid: 5, drop: 1 });
  act(5, 'addRobot');
  assert.deepEqual(counts(sent), [1], 'the seat update was dropped');
  assert.equal(tables.commands.tableView({ uid: 5 }).faults.dropped, 1);
  assert.equal(tables.commands.tableView({ uid: 5 }).pushCount, 2);
  for (const bad of [{}, { uid: 'x' }, { uid: -1 }, { uid: 1.5 }]) {
    assert.throws(() => tables.commands.tableFault(bad), /uid/, JSON.stringify(bad));
  }
  const { recordId, room } = tables.commands.tableView({ uid: 5 });
  assert.deepEqual(tables.rounds(recordId), []);
  assert.equal(tables.rounds('record-none'), null);
  // Dissolve the room: leave in a started private room votes, the robot agrees.
  act(5, 'ready');
  act(5, 'leave');
  const voting = sent[sent.length - 1].msg.vote;
  assert.ok(voting, 'a vote opened');
  act(5, 'vote', { id: voting.id, value: 1 });
  assert.equal(tables.commands.tableView({ uid: 5 }).room, null, 'the dissolved room is gone');
  assert.ok(!tables.commands.tableRooms().rooms.some((r) => r.code === room));
  assert.ok(Array.isArray(tables.rounds(recordId)), 'its rounds stay');
});

test('the view at each round\'s end stays for the control command, also once the room is gone', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(6, { uid: 'f', sid: 's' });
  const { room } = tables.create(player(6), { maxPlayers: 2, maxRound: 2 });
  tables.release(6);
  act(6, 'addRobot');
  // Taken over, the player's seat plays itself: both rounds run inside these calls.
  act(6, 'takeOver');
  act(6, 'ready');
  const finishedAt = sent.filter((p) => p.msg.finished && p.msg.finished.type !== 2);
  assert.equal(finishedAt.length, 2);
  assert.equal(tables.commands.tableView({ uid: 6 }).room, null, 'the room is over and gone');
  for (const [i, push] of finishedAt.entries()) {
    const answer = tables.commands.tableView({ uid: 6, round: i + 1 });
    assert.equal(answer.room, room);
    assert.equal(answer.round, i + 1);
    assert.equal(answer.pushCount, push.msg.pushCounts[0].current, 'the count of the round\'s result');
    assert.equal(answer.view.round, i + 1);
    assert.equal(answer.view.state, 10);
    // The own hand as the result reveals it, the totals as it gives them.
    const mine = push.msg.finished.results.find((r) => r.uid === 6);
    assert.deepEqual(answer.view.hand, mine.fixedCardGroups[0].cards);
    for (const result of push.msg.finished.results) {
      assert.equal(answer.view.seats.find((s) => s.uid === result.uid).score, result.scores[1]);
    }
    assert.deepEqual(tables.commands.tableView({ uid: 6, room, round: i + 1 }).view, answer.view, 'by code');
  }
  assert.notDeepEqual(tables.commands.tableView({ uid: 6, round: 1 }).view.seats,
    tables.commands.tableView({ uid: 6, round: 2 }).view.seats);
  const cases = [{ uid: 6, round: 3 }, { uid: 6, round: 0 }, { uid: 6, round: 'x' }, { uid: 6, room: '000000', round: 1 }];
  for (const c of cases) assert.equal(tables.commands.tableView(c).view, null, JSON.stringify(c));
});

test('the syncs a player sends are filed against the gaps its knobs made', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(8, { uid: 'h', sid: 's' });
  tables.create(player(8), { maxPlayers: 2, maxRound: 1 });
  tables.release(8);
  act(8, 'addRobot');
  act(8, 'ready'); // the deal; the player's seat deals and throws first
  const before = counts(sent).length;
  const last = counts(sent)[before - 1];
  tables.commands.tableFault({ uid: 8, drop: 1 });
  act(8, 'play', { cards: [tables.roomOf(8).round.drawn] });
  const after = counts(sent).slice(before);
  assert.equal(after.includes(last + 1), false, 'the discard was dropped');
  assert.ok(after.length > 0, 'the robot\'s moves came');
  act(8, 'sync', { inited: true, pushCount: last });
  assert.equal(counts(sent)[before + after.length], last + 1, 'resent from the gap on');
  const now = counts(sent)[counts(sent).length - 1];
  act(8, 'sync', { inited: true, pushCount: now }); // nothing lacks it and it is not quiet
  const { ledger } = tables.commands.tableView({ uid: 8 });
  assert.deepEqual(ledger.gaps, { made: 1, asked: 1, resolved: 1 });
  assert.deepEqual(ledger.syncs, { gap: 1, idle: 0, other: 1 });
  assert.equal(ledger.others[0].pushCount, now);
});

test('a player still seated in an ended room gets its last messages again; its other actions are stale', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(9, { uid: 'i', sid: 's' });
  tables.create(player(9), { maxPlayers: 2, maxRound: 1 });
  tables.release(9);
  act(9, 'addRobot');
  act(9, 'takeOver');
  act(9, 'ready'); // the only round plays out and the room ends
  assert.equal(tables.roomOf(9), undefined);
  const last = sent[sent.length - 1];
  assert.equal(last.msg.finished.type, 1);
  const count = last.msg.pushCounts[0].current;
  // As if the result had been lost: the board asks from the message before it.
  assert.equal(act(9, 'sync', { inited: true, pushCount: count - 1 }).code, 200);
  assert.deepEqual(sent[sent.length - 1].msg, last.msg, 'the result again, with its own count');
  const before = sent.length;
  for (const type of ['ready', 'play', 'leave']) assert.equal(act(9, type, {}).code, 200, type);
  assert.equal(sent.length, before, 'nothing changes');
  assert.equal(act(10, 'sync', { inited: true, pushCount: 0 }).code, 500, 'a player who never sat there');
});

// Plays the round of uid's seat to its end as a player who passes every offer and throws
// the drawn tile.
function playRound(uid) {
  const room = tables.roomOf(uid);
  const seat = room.seatIndex(uid);
  for (let moves = 0; room.round.phase !== 'over'; moves++) {
    assert.ok(moves < 1000, 'the round does not end');
    const r = room.round;
    if (r.offers.has(seat) && !r.answers.has(seat)) act(uid, 'make', { id: 0, turn: room.turn });
    else act(uid, 'play', { cards: [r.drawn !== null ? r.drawn : r.hands[seat][0]] });
  }
}

test('the lobby entry of a seated player: its running room\'s table again, held for the release, to the session that asked', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(11, { uid: 'old', sid: 'connector-server-1' });
  const { room } = tables.create(player(11), { maxPlayers: 2, maxRound: 2 });
  tables.release(11);
  act(11, 'addRobot');
  const comeBack = { uid: 'new', sid: 'connector-server-2' };
  const cases = [
    { when: 'before the first deal', before: () => {}, code: 404 },
    { when: 'in the round', before: () => act(11, 'ready'), code: 200, state: 30 },
    { when: 'between rounds', before: () => playRound(11), code: 200, state: 10 },
    { when: 'after the last round', before: () => { act(11, 'takeOver'); act(11, 'ready'); }, code: 404 },
  ];
  for (const c of cases) {
    c.before();
    const before = sent.length;
    const last = sent[before - 1].msg.pushCounts[0].current;
    const answer = tables.rejoin(player(11), comeBack);
    assert.equal(answer.code, c.code, c.when);
    assert.equal(sent.length, before, c.when + ': held until the lobby has answered');
    tables.release(11);
    if (c.code !== 200) {
      assert.equal(sent.length, before, c.when + ': nothing is sent');
      continue;
    }
    assert.deepEqual([answer.room, answer.sceneId], [room, 'qemo'], c.when);
    const again = sent.slice(before);
    assert.equal(again.length, 1, c.when);
    assert.equal(again[0].msg.init, true, c.when);
    assert.deepEqual(again[0].msg.pushCounts[0], { uid: 11, current: last + 1, last }, c.when);
    assert.deepEqual([again[0].uid, again[0].sid], [comeBack.uid, comeBack.sid], c.when + ': to the session that asked');
    assert.deepEqual(again[0].msg.seats.map((s) => s.uid), [11, 900001], c.when);
    assert.equal(again[0].msg.controls.playingState, c.state, c.when);
    assert.equal(Boolean(again[0].msg.finished), c.state === 10, c.when + ': the result of the round just ended');
  }
  // The last round's result was the last table; the room is gone and so is the way back.
  assert.equal(sent[sent.length - 1].msg.finished.type, 1);
  assert.equal(tables.rejoin(player(12), comeBack).code, 404, 'a player who never sat anywhere');
});

test('the chat control relays an entry as the seat\'s own to everyone at the table, counted', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(7, { uid: 'device-7', sid: 's' });
  tables.address(8, { uid: 'device-8', sid: 's' });
  const { room } = tables.create(player(7), { maxPlayers: 2, maxRound: 1 });
  tables.release(7);
  tables.join(player(8), room);
  tables.release(8);
  sent.length = 0;
  assert.equal(tables.commands.tableChat({ uid: 7, entry: { type: 'emote', key: 'm5', other: 'dropped' } }).code, 200);
  assert.deepEqual(sent.map((p) => p.uid).sort(), ['device-7', 'device-8']);
  for (const push of sent) {
    assert.equal(push.route, 'onGameRoomAction');
    const entry = push.msg.action.players[0];
    assert.equal(entry.uid, 7);
    assert.equal(JSON.stringify(entry).includes('dropped'), false);
    assert.ok(push.msg.pushCounts, 'with the room\'s counters');
  }
  for (const bad of [{ uid: 7 }, { uid: 7, entry: [] }, { uid: 9, entry: { type: 'emote' } }, { entry: {} }]) {
    assert.throws(() => tables.commands.tableChat(bad), JSON.stringify(bad));
  }
});

test('an ended private room is listed for its players newest first, in pages, with its rounds\' replay files', (t) => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const replays = require('../lib/replays');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qemo-replays-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  tables.start({ settings: { seed: 'records', tickMs: 10000 }, replayDir: dir, send: () => {} });
  t.after(() => tables.stop());
  const codes = [];
  for (let k = 0; k < 3; k++) {
    tables.address(8, { uid: 'f', sid: 's' });
    codes.push(tables.create(player(8), { maxPlayers: 2, maxRound: 2 }).room);
    tables.release(8);
    act(8, 'addRobot');
    act(8, 'takeOver');
    act(8, 'ready');
  }
  const all = tables.records(8, null, null, 10, ['qemo']);
  assert.deepEqual(all.map((r) => r.updateTime !== undefined && r._id), codes.slice().reverse().map((c) => 'record-' + c));
  assert.deepEqual(tables.records(8, null, null, 2, null).map((r) => r._id), all.slice(0, 2).map((r) => r._id));
  assert.deepEqual(tables.records(8, null, all[1]._id, 2, null).map((r) => r._id), [all[2]._id], 'after "last"');
  assert.deepEqual(tables.records(8, codes[0], null, 10, null).map((r) => r._id), ['record-' + codes[0]]);
  assert.deepEqual(tables.records(8, null, null, 10, ['sy']), []);
  assert.deepEqual(tables.records(9, null, null, 10, null), [], 'not a player there');
  const record = all[0];
  assert.equal(typeof record.config, 'string');
  assert.equal(record.ownerUid, 8);
  assert.deepEqual(record.finalRecordData.map((f) => f.rank).sort(), record.finalRecordData[0].score === record.finalRecordData[1].score ? [1, 1] : [1, 2]);
  const rounds = tables.rounds(record._id);
  assert.deepEqual(rounds.map((r) => r.replay), [1, 2].map((n) => replays.fileName(record._id, n)));
  for (const r of rounds) {
    const decoded = replays.decode(fs.readFileSync(path.join(dir, r.replay)));
    assert.equal(decoded.records[0].init, 1);
    assert.ok(decoded.records[decoded.records.length - 1].finished);
  }
});

test('the emoji control throws as another seated user, relayed to every seat', (t) => {
  const sent = started();
  t.after(() => tables.stop());
  tables.address(7, { uid: 'device-7', sid: 's' });
  tables.address(8, { uid: 'device-8', sid: 's' });
  const { room } = tables.create(player(7), { maxPlayers: 2, maxRound: 1 });
  tables.release(7);
  tables.join(player(8), room);
  tables.release(8);
  sent.length = 0;
  assert.equal(tables.commands.tableEmoji({ uid: 7, from: 8, type: 'hammer', target: 7 }).code, 200);
  assert.deepEqual(sent.map((p) => p.uid).sort(), ['device-7', 'device-8']);
  for (const push of sent) {
    assert.equal(push.route, 'onGameRoomAction');
    const { action } = push.msg;
    assert.equal(action.type, 'emoji');
    assert.deepEqual(action.strData, [{ key: 'type', values: ['hammer'] }]);
    assert.deepEqual(action.intData, [{ key: 'source', values: [8] }, { key: 'target', values: [7] }]);
  }
  for (const bad of [{ uid: 7, from: 9, type: 'kiss', target: 7 }, { uid: 7, type: 'kiss', target: 8 },
    { uid: 7, from: 8, target: 7 }, { uid: 9, from: 8, type: 'kiss', target: 7 }]) {
    assert.throws(() => tables.commands.tableEmoji(bad), JSON.stringify(bad));
  }
});
