'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { makeTable } = require('./support/table');
const { BoardMirror, serverKnown } = require('./support/board_mirror');

const counts = (pushes, uid) => pushes.filter((p) => p.uid === uid).map((p) => p.msg.pushCounts[0].current);

test('"sync" resends the missed messages with their counts, or a fresh initial message', () => {
  const t = makeTable({ seed: 4 });
  for (let i = 0; i < 6; i++) t.discard(t.current(), t.room.round.drawn);
  const sent = t.log.get(2);
  const last = sent.length;
  const k = last - 4;
  // The missed messages come again as they were.
  const again = t.room.act(2, 'sync', { inited: true, pushCount: k });
  assert.equal(again.code, 200);
  assert.deepEqual(again.pushes, sent.slice(k));
  const fresh = new BoardMirror(2);
  for (const p of sent.slice(0, k)) fresh.apply(p);
  for (const p of again.pushes) fresh.apply(p);
  assert.deepEqual(fresh.known(), serverKnown(t.room.view(2)));
  // Up to date: nothing to send.
  assert.deepEqual(t.room.act(2, 'sync', { inited: true, pushCount: last }).pushes, []);
  // Not inited, or a count the server never sent: a new initial message.
  for (const action of [{ inited: false, pushCount: 0 }, { inited: true, pushCount: last + 7 }, {}]) {
    const r = t.take(t.room.act(2, 'sync', action));
    assert.equal(r.pushes.length, 1, JSON.stringify(action));
    const msg = r.pushes[0].msg;
    assert.equal(msg.init, true);
    assert.equal(msg.pushCounts[0].last, msg.pushCounts[0].current - 1, 'a fresh message takes the next count');
    assert.deepEqual(msg.players.find((p) => p.uid === 2).cards, t.room.view(2).hand);
    assert.ok(msg.players.filter((p) => p.uid !== 2).every((p) => p.cards.every((id) => id === 0)));
  }
  // After a fresh initial message the resend starts there.
  const start = t.log.get(2).length;
  t.discard(t.current(), t.room.round.drawn);
  const later = t.room.act(2, 'sync', { inited: true, pushCount: 1 }).pushes;
  assert.ok(later[0].msg.init);
  assert.equal(later.length, t.log.get(2).length - start + 1);
  assert.deepEqual(counts(t.room.act(3, 'sync', { inited: true, pushCount: t.log.get(3).length - 1 }).pushes, 3), [t.log.get(3).length]);
});

test('the dissolve vote: asked by leaving a started private room; one refusal keeps the room, all agreeing ends it', () => {
  for (const [answers, state] of [[[1, 2], 2], [[1, 1, 1], 1]]) {
    const t = makeTable({ seed: 6 });
    t.act(2, 'leave', {});
    const v = t.last(3).vote;
    assert.equal(v.state, 0);
    assert.equal(v.info.length, 2);
    assert.deepEqual(v.options.map((o) => o.value), [1, 2]);
    assert.deepEqual(v.results.map((r) => [r.uid, r.values[0]]), [[1, 0], [2, 1], [3, 0], [4, 0]]);
    [3, 4, 1].slice(0, answers.length).forEach((u, i) => t.act(u, 'vote', { id: v.id, value: answers[i] }));
    const end = t.last(3);
    assert.equal(end.vote.state, state);
    assert.equal(t.mirrors.get(3).events.filter((e) => e.key === 'voted').length, 1);
    if (state === 1) {
      assert.equal(end.finished.type, 1);
      assert.ok(t.room.over);
    } else {
      assert.equal(end.finished, undefined);
      t.discard(t.current(), t.room.round.drawn);
      assert.equal(t.last(3).vote, undefined, 'the next message drops the decided vote');
      assert.equal(t.mirrors.get(3).voting, null);
    }
  }
});

test('robots agree to a dissolve at once; a vote nobody answers passes when its time is up', () => {
  const t = makeTable({ users: [1, 2], config: { maxPlayers: 4 }, ready: false });
  t.act(2, 'ready', {});
  t.act(1, 'start', {});
  assert.equal(t.room.seats.filter((s) => s.robot).length, 2);
  assert.equal(t.room.state(), 30);
  t.act(1, 'leave', {});
  assert.deepEqual(t.last(2).vote.results.map((r) => r.values[0]), [1, 0, 1, 1]);
  t.tick(31);
  assert.equal(t.last(2).vote.state, 1);
  assert.ok(t.room.over);
});

test('a disallowed table action answers 200 and changes nothing: the client leaves the table on any other code', () => {
  const t = makeTable({ users: [1, 2, 3], config: { maxPlayers: 4 }, ready: false });
  const seats = () => t.room.seats.map((s) => (s ? s.uid : 0));
  const before = seats();
  for (const [uid, type, action] of [[2, 'kick', { uid: 3 }], [3, 'kick', { uid: 1 }], [2, 'addRobot', {}],
    [3, 'start', {}], [2, 'updateRobot', {}]]) {
    const refused = t.act(uid, type, action);
    assert.equal(refused.code, 200, uid + ' ' + type);
    assert.deepEqual(refused.pushes, [], uid + ' ' + type + ' pushes nothing');
    assert.equal(refused.kicked, undefined);
    assert.deepEqual(seats(), before, uid + ' ' + type + ' leaves the seats');
  }
  assert.equal(t.room.started(), false);
  // The owner's own robot takes the free seat.
  assert.equal(t.act(1, 'addRobot', {}).code, 200);
  assert.ok(t.room.seats[3] && t.room.seats[3].robot);
});

test('kick: only the owner, only before the first deal; leaving an unstarted room frees the seat', () => {
  const t = makeTable({ ready: false });
  // Anyone else is refused, the target keeps the seat.
  for (const [uid, target] of [[2, 3], [3, 1], [4, 4]]) {
    const refused = t.act(uid, 'kick', { uid: target });
    assert.equal(refused.code, 200, uid + ' kicks ' + target);
    assert.equal(refused.kicked, undefined);
    assert.ok(t.room.seatIndex(target) >= 0);
  }
  const r = t.act(1, 'kick', { uid: 3 });
  assert.equal(r.kicked, 3);
  assert.deepEqual(t.last(2).seats, [{ id: 3 }]);
  assert.equal(t.mirrors.get(2).seats[2].uid, undefined);
  assert.equal(t.room.act(3, 'ready', {}).code, 500);
  assert.equal(t.act(4, 'leave', {}).left, 4);
  assert.equal(t.take(t.room.join(5, { nickname: 'five' })).code, 200);
  t.act(1, 'addRobot', {});
  for (const u of [1, 2, 5]) t.act(u, 'ready', {});
  assert.equal(t.room.state(), 30);
  const late = t.act(1, 'kick', { uid: 2 });
  assert.equal(late.kicked, undefined, 'not after the deal');
  assert.equal(late.code, 200, 'the owner is answered as for any stale action');
});

test('chat and emoji come back to every seat as actions in the dic form, numbered with the updates', () => {
  const t = makeTable({ seed: 2 });
  const before = t.log.get(3).length;
  t.act(2, 'chat', { type: 'emote', key: 'k1' });
  t.act(2, 'chat', { type: 'speak', url: 'http://v/1.amr', fileName: '1.amr', duration: 2.5, key: { odd: 1 } });
  t.act(2, 'emoji', { type: 'kiss', target: 4 });
  t.act(2, 'chat', { type: { not: 'text' }, key: 'k2' });
  const msgs = t.log.get(3).slice(before);
  assert.deepEqual(msgs.map((p) => p.route), ['onGameRoomAction', 'onGameRoomAction', 'onGameRoomAction']);
  assert.deepEqual(msgs.map((p) => p.msg.pushCounts[0].current), [before + 1, before + 2, before + 3]);
  const [emote, speak, emoji] = msgs.map((p) => p.msg.action);
  assert.equal(t.log.get(3).length, before + 3, 'a chat without a text type is not relayed');
  assert.equal(emote.type, 'chat');
  assert.deepEqual(emote.players[0].uid, 2);
  assert.deepEqual(emote.players[0].strData, [{ key: 'type', values: ['emote'] }, { key: 'key', values: ['k1'] }]);
  assert.deepEqual(speak.players[0].doubleData, [{ key: 'duration', values: [2.5] }]);
  assert.deepEqual(speak.players[0].strData.map((e) => e.key), ['type', 'url', 'fileName'], 'a key that is no text is left out');
  assert.deepEqual(emoji.strData, [{ key: 'type', values: ['kiss'] }]);
  assert.deepEqual(emoji.intData, [{ key: 'source', values: [2] }, { key: 'target', values: [4] }]);
  assert.deepEqual(t.log.get(2).slice(-3).map((p) => p.msg.action), [emote, speak, emoji], 'the sender gets them too');
});

test('the countdown, a time-out, take-over and its cancel', () => {
  const t = makeTable({ seed: 9 });
  const mover = t.current();
  assert.equal(t.last(2).controls.playingTimeLeft, 15);
  t.clock.t += 6000;
  t.act(2, 'sync', { inited: false });
  assert.equal(t.last(2).controls.playingTimeLeft, 9);
  const drawn = t.room.round.drawn;
  t.tick(10);
  assert.deepEqual(t.log.get(3).map((p) => p.msg.players || []).flat().filter((p) => p.lastCards).pop(), { uid: mover, lastCards: [drawn] }, 'the drawn tile is thrown when the time is up');
  // Taken over: the seat plays at once, and every seat sees the status.
  const next = t.current();
  const passThrough = () => { for (const [s] of t.room.round.offers) if (!t.room.round.answers.has(s)) t.pass(t.room.seats[s].uid); };
  passThrough();
  t.act(next, 'takeOver', {});
  assert.ok(t.log.get(1).some((p) => (p.msg.players || []).some((e) => e.uid === next && e.status && e.status.takenOver === 1)));
  assert.notEqual(t.current(), next, 'the robot played the turn');
  t.act(next, 'cancelTakenOver', {});
  assert.equal(t.mirrors.get(1).seats[t.seat(next)].status.takenOver, 0);
  t.act(3, 'focus', { on: false });
  assert.equal(t.last(1).seats[0].focus, 0);
  assert.equal(t.mirrors.get(1).seats[2].focus, 0);
});
