'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { createRoom } = require('../lib/game');

// A Shui Yu room of one human (uid 1, the owner) and robots, on a manual clock, with
// every message to the human kept.
function makeSyRoom({ game = 'sy', seed = 'sy-room', roomType = 1, maxRound = 2, players = 3, seconds } = {}) {
  const clock = { t: 1700000000000 };
  const room = createRoom({ sceneId: 'sy', game, roomType, maxRound, maxPlayers: players, bets: [2, 5] }, seed,
    { now: () => clock.t, sySeconds: seconds });
  const msgs = [];
  const take = (result) => {
    for (const p of result.pushes) if (p.uid === 1) msgs.push(p.msg);
    return result;
  };
  take(room.join(1, { nickname: 'me' }));
  const act = (type, action) => take(room.act(1, type, action));
  const tick = (seconds) => {
    clock.t += seconds * 1000;
    return take(room.tick());
  };
  const since = (n) => msgs.slice(n);
  return { room, msgs, act, tick, since, me: () => room.seatIndex(1) };
}

// The human's moves of one round, whatever the robots do, until the round ends.
function playRound(t, { group = 1, calls = (options) => options[0] } = {}) {
  const r = () => t.room.round;
  for (let guard = 0; guard < 50 && r().state !== 40; guard++) {
    const me = t.me();
    if (r().state === 21) t.act('scrambleForDealer', { status: 2, round: t.room.roundNo });
    else if (r().state === 22) t.act('bet', { bet: 5, round: t.room.roundNo });
    else if (r().state === 30) t.act('make', { id: group, turn: r().turn, round: t.room.roundNo });
    else if (r().state === 31) {
      const options = r().callsOf(me);
      if (options.length > 0) t.act('call', calls(options));
      else t.tick(60); // the banker's answer of a robot comes at once; a robot answering is due
    }
    if (r().state === 22 && r().banker === me) t.tick(0);
  }
  assert.equal(r().state, 40);
}

test('a classic round: scramble and bets as preparingData, the groups offered once, the made group hidden from the others, a zero-sum end', () => {
  const t = makeSyRoom();
  const start = t.msgs.length;
  t.act('start', {});
  const opening = t.since(start).find((m) => m.controls && m.controls.playingState === 21);
  assert.equal(opening.init, true, 'a round starts with the whole table');
  assert.deepEqual(opening.preparingData.players.map((p) => p.values), [[0, 0], [0, 0], [0, 0]]);
  assert.equal(opening.commons.dealerUid, 0);
  for (const p of opening.players) {
    assert.deepEqual(p.status, { role: 0, takenOver: 0, values: [] });
    assert.deepEqual([p.cards, p.fixedCardGroups], [[], []]);
  }
  assert.equal(opening.finished, undefined);

  const before = t.msgs.length;
  playRound(t, { group: 2 });
  const round = t.since(before);
  // Every change of the scrambles and bets is sent, each time whole.
  const preparing = round.filter((m) => m.preparingData).map((m) => JSON.stringify(m.preparingData.players.map((p) => p.values)));
  assert.ok(preparing.length >= 3);
  assert.equal(new Set(preparing).size, preparing.length);
  const banker = t.room.round.banker;
  const dealt = round.find((m) => m.controls && m.controls.playingState === 22);
  assert.equal(dealt.commons.dealerUid, t.room.seats[banker].uid);
  // The choice is offered in the one update that opens it.
  const offered = round.filter((m) => m.decisions);
  assert.equal(offered.length, 1);
  assert.equal(offered[0].controls.playingState, 30);
  assert.equal(offered[0].decisions.length, 3);
  for (const d of offered[0].decisions) {
    assert.deepEqual(Object.keys(d).sort(), ['cards', 'id', 'info', 'turn', 'uid']);
    assert.equal(d.uid, 1);
    assert.equal(d.turn, offered[0].controls.turn);
  }
  // Made groups: the own one open, the others' cards 0, every type non-zero.
  const made = round.filter((m) => m.players && m.players.some((p) => p.fixedCardGroups) && !m.finished);
  const own = made.flatMap((m) => m.players).find((p) => p.uid === 1 && p.fixedCardGroups);
  assert.equal(own.fixedCardGroups[0].id, 2);
  assert.deepEqual(own.fixedCardGroups[0].cards, offered[0].decisions[1].cards);
  for (const p of made.flatMap((m) => m.players).filter((x) => x.fixedCardGroups)) {
    assert.notEqual(p.fixedCardGroups[0].type, 0);
    if (p.uid !== 1) assert.ok(p.fixedCardGroups[0].cards.every((c) => c === 0));
  }
  // The end: zero-sum, the real groups under the same ids, state 10, the human not ready.
  const end = round.find((m) => m.finished);
  assert.equal(end.finished.type, 0);
  assert.equal(end.controls.playingState, 10);
  assert.equal(end.finished.results.reduce((sum, r) => sum + r.scores[0], 0), 0);
  for (const r of end.finished.results) {
    assert.ok([1, 2, 3].includes(r.winResult));
    assert.ok(r.fixedCardGroups[0].cards.every((c) => c > 0) && r.fixedCardGroups[0].type !== 0);
    assert.equal(r.scores[1], t.room.totals[t.room.seatIndex(r.uid)]);
  }
  assert.equal(end.finished.results.find((r) => r.uid === 1).fixedCardGroups[0].id, 2);
  assert.equal(end.players.find((p) => p.uid === 1).ready, false);
  assert.deepEqual(end.finished.winners, end.finished.results.filter((r) => r.scores[0] > 0).map((r) => r.uid));
});

test('the room keeps each round with the groups and the banker mark, description and score; the last round ends with type 1 and state 60', () => {
  const t = makeSyRoom({ maxRound: 2 });
  t.act('start', {});
  playRound(t);
  t.act('ready', {});
  playRound(t);
  const end = t.msgs.filter((m) => m.finished).pop();
  assert.equal(end.finished.type, 1);
  assert.equal(end.controls.playingState, 60);
  assert.equal(t.room.rounds.length, 2);
  for (const kept of t.room.rounds) {
    let bankers = 0;
    for (const p of kept.players) {
      assert.equal(p.values.length, 4);
      const [mark, description, score] = p.info.split('|');
      if (mark) bankers++;
      assert.ok(description.length > 0);
      assert.equal(score, (p.score > 0 ? '+' : '') + p.score);
    }
    assert.equal(bankers, 1);
    assert.equal(kept.players.reduce((sum, p) => sum + p.score, 0), 0);
  }
});

test('"dhsy": each call goes to the addressed seat\'s whole status, the groups are seen by all, and the end scores the calls', () => {
  const t = makeSyRoom({ game: 'dhsy', seed: 'dhsy-1' });
  t.act('start', {});
  const before = t.msgs.length;
  playRound(t, { calls: (options) => options.find((o) => o.value === 201) || options[0] });
  const round = t.since(before);
  const statuses = round.flatMap((m) => m.players || []).filter((p) => p.status && p.status.values.length > 0);
  assert.ok(statuses.length > 0);
  for (const p of statuses) assert.deepEqual(Object.keys(p.status).sort(), ['role', 'takenOver', 'values']);
  const me = t.room.round.values[t.me()];
  if (t.room.round.banker !== t.me()) assert.deepEqual(me, [201]);
  const groups = round.flatMap((m) => m.players || []).filter((p) => p.fixedCardGroups && p.uid !== 1);
  assert.ok(groups.length > 0 && groups.every((p) => p.fixedCardGroups[0].cards.every((c) => c > 0)));
  const end = round.find((m) => m.finished);
  assert.equal(end.finished.results.reduce((sum, r) => sum + r.scores[0], 0), 0);
});

test('repeated and out-of-phase moves are answered 200 and change nothing', () => {
  const t = makeSyRoom();
  t.act('start', {});
  assert.equal(t.act('bet', { bet: 5 }).code, 200);
  assert.equal(t.act('scrambleForDealer', { status: 1 }).code, 200);
  const after = JSON.stringify(t.room.view(1));
  const count = t.msgs.length;
  assert.equal(t.act('scrambleForDealer', { status: 2 }).code, 200);
  assert.equal(t.act('make', { id: 1, turn: 0 }).code, 200);
  assert.equal(t.act('call', { uid: 1, value: 101 }).code, 200);
  assert.equal(JSON.stringify(t.room.view(1)), after);
  assert.equal(t.msgs.length, count);
});

test('an idle human is acted for when the phase runs out, in gold rooms only after the grace; the time left is the phase\'s', () => {
  for (const [roomType, grace] of [[1, 0], [2, 2]]) {
    const t = makeSyRoom({ roomType, seconds: { 21: 5, 22: 5, 30: 10, 31: 10 } });
    t.act('start', {});
    assert.equal(t.room.round.state, 21);
    assert.equal(t.msgs[t.msgs.length - 1].controls.playingTimeLeft, 5);
    t.tick(5 + grace - 0.5);
    assert.equal(t.room.round.scrambles[t.me()], 0, `room type ${roomType}`);
    t.tick(0.5);
    assert.equal(t.room.round.scrambles[t.me()], 2, `room type ${roomType}`);
    assert.ok(t.room.round.state >= 22);
  }
});

test('an initial message holds the table whole: the viewer\'s groups while it chooses, preparingData, the banker and the statuses', () => {
  const t = makeSyRoom();
  t.act('start', {});
  t.act('scrambleForDealer', { status: 2 });
  if (t.room.round.state === 22 && t.room.round.banker !== t.me()) t.act('bet', { bet: 2 });
  if (t.room.round.state === 22) t.tick(60);
  assert.equal(t.room.round.state, 30);
  const count = t.msgs.length;
  t.act('sync', { inited: false, pushCount: 0 });
  const init = t.msgs[count];
  assert.equal(init.init, true);
  assert.equal(init.decisions.length, 3);
  assert.equal(init.commons.dealerUid, t.room.seats[t.room.round.banker].uid);
  assert.deepEqual(init.preparingData, t.room.round.preparing());
  const mine = init.players.find((p) => p.uid === 1);
  assert.ok(mine.cards.every((c) => c > 0) && mine.cards.length === 4);
  assert.ok(init.players.filter((p) => p.uid !== 1).every((p) => p.cards.every((c) => c === 0)));
  t.act('make', { id: 3, turn: t.room.round.turn });
  t.act('sync', { inited: false, pushCount: 0 });
  assert.equal(t.msgs[t.msgs.length - 1].decisions, undefined);
  const view = t.room.view(1);
  assert.equal(view.seats[t.me()].group.id, 3);
});

test('the config carries the bets as one dic entry and the room type; the mahjong room is unchanged by the scene id', () => {
  const t = makeSyRoom({ roomType: 3 });
  const init = t.msgs.find((m) => m.init);
  assert.deepEqual(init.config.intData.find((e) => e.key === 'bets').values, [2, 5]);
  assert.deepEqual(init.config.intData.find((e) => e.key === 'roomType').values, [3]);
  assert.deepEqual(init.config.strData.find((e) => e.key === 'game').values, ['sy']);
  const mahjong = createRoom({ sceneId: 'qemo' }, 1, { now: () => 0 });
  assert.equal(mahjong.config.gameType, 'qemo');
  assert.equal(mahjong.config.hasZi, 1);
});
