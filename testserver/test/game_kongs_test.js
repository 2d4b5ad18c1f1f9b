'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { makeTable, playUntilDraw } = require('./support/table');
const { serverKnown } = require('./support/board_mirror');
const { faceOf, faces } = require('../lib/game/tiles');

const tileOf = (t, uid, text) => t.hand(uid).find((x) => faceOf(x) === faces(text)[0]);
const meldsIn = (msgs) => msgs.map((m) => m.players || []).flat().filter((p) => p.fixedCardGroups && p.fixedCardGroups.length);
const mirrored = (t) => { for (const u of [1, 2, 3, 4]) assert.deepEqual(t.mirrors.get(u).known(), serverKnown(t.room.view(u))); };

// After a kong: the meld, the kong's score change (type 2), then the replacement
// draw from the tail with "tails" raised in the same message.
function assertKongRoad(t, melder, since, { type, scores }) {
  const msgs = t.log.get(2).slice(since).map((p) => p.msg);
  const meld = meldsIn(msgs).find((p) => p.uid === melder).fixedCardGroups[0];
  assert.equal(meld.type, type);
  const change = msgs.find((m) => m.finished && m.finished.type === 2);
  assert.ok(change, 'a score change');
  assert.deepEqual(change.finished.results.map((r) => r.scores[0]), scores);
  const draw = msgs[msgs.length - 1];
  assert.deepEqual(draw.players, [{ uid: melder, drawingCards: [melder === 2 ? t.room.round.drawn : 0] }]);
  assert.equal(draw.controls.tails, 1);
  const drawn = t.mirrors.get(2).events.filter((e) => e.key === 'drawn');
  assert.equal(drawn[drawn.length - 1].docking, true, 'the board sees a tail draw');
  assert.equal(t.room.round.drawn, t.room.round.wall[t.room.round.size - 1]);
  return meld;
}

test('a concealed kong of four dealt tiles is offered with the draw; no sender, every other seat pays', () => {
  const t = makeTable({ rigs: { hands: ['1111m 9p 9s 1234z 567z'], draws: '8s', tail: '2p' } });
  const kong = t.offer(1, 301);
  assert.ok(kong, 'offered with the first draw');
  assert.equal(kong.cards.length, 4);
  const since = t.log.get(2).length;
  t.declare(1, 301);
  const meld = assertKongRoad(t, 1, since, { type: 301, scores: [6, -2, -2, -2] });
  assert.equal(meld.senderUid, undefined);
  assert.deepEqual(meld.cards.sort(), kong.cards.sort());
  assert.equal(t.last(2).controls.cardsLeft, 136 - 52 - 2);
  assert.equal(t.mirrors.get(3).seats[1].score, -2);
  mirrored(t);
});

const CLAIM = {
  hands: ['7s 9p 19m 9s 1234z 567z 8p', '258m 2s 12345z 369p 1p', '777s 258p 36m 67z 4s 9m 8m', '147m 147p 14s 1234z 5z'],
  draws: '3p',
  tail: '2p',
};

test('an exposed kong on a discard names its giver, who pays, and draws from the tail', () => {
  const t = makeTable({ rigs: CLAIM });
  t.discard(1, tileOf(t, 1, '7s'));
  assert.deepEqual(t.decisions(3).map((d) => d.type), [302, 201]);
  for (const u of [2, 4]) t.pass(u);
  const since = t.log.get(2).length;
  t.declare(3, 302);
  const meld = assertKongRoad(t, 3, since, { type: 302, scores: [-3, 0, 3, 0] });
  assert.equal(meld.senderUid, 1);
  assert.equal(meld.cards.length, 4);
  mirrored(t);
});

const ADDED = {
  hands: ['7s 9p 19m 9s 1234z 567z 8p', '258m 2s 12345z 369p 1p', '77s 258p 36m 67z 4s 9m 8m 1s', '147m 147p 14s 1234z 5z'],
  draws: '3p 2z 6z 4p 7s',
  tail: '2p',
};

function pungThenDrawTheFourth(rigs) {
  const t = makeTable({ rigs });
  t.discard(1, tileOf(t, 1, '7s'));
  for (const [s] of t.room.round.offers) if (t.room.seats[s].uid !== 3) t.pass(t.room.seats[s].uid);
  t.declare(3, 201);
  const pung = meldsIn([t.last(1)])[0].fixedCardGroups[0];
  t.discard(3, tileOf(t, 3, '1s'));
  assert.ok(playUntilDraw(t, 3));
  return { t, pung };
}

test('an added kong reuses its pung\'s id and takes the fourth tile from the hand', () => {
  const { t, pung } = pungThenDrawTheFourth(ADDED);
  const added = t.offer(3, 303);
  assert.ok(added, 'offered when the fourth tile is drawn');
  const since = t.log.get(2).length;
  t.declare(3, 303);
  const meld = assertKongRoad(t, 3, since, { type: 303, scores: [-1, -1, 3, -1] });
  assert.equal(meld.id, pung.id);
  assert.equal(meld.card, added.cards[3]);
  assert.equal(meld.cards.length, 4);
  const m = t.mirrors.get(1);
  assert.equal(m.seats[2].melds.length, 1, 'the pung is replaced in place');
  assert.equal(m.seats[2].melds[0].type, 303);
  mirrored(t);
});

const ROBBED = Object.assign({}, ADDED, {
  hands: ADDED.hands.slice(0, 3).concat(['123m 456m 789m 11p 68s']),
});

test('an added kong can be robbed: the pung becomes 801 and the robber wins on its tile', () => {
  const { t, pung } = pungThenDrawTheFourth(ROBBED);
  const added = t.offer(3, 303);
  t.declare(3, 303);
  const rob = t.offer(4, 401);
  assert.ok(rob, 'the seat waiting on the tile may rob it');
  assert.equal(t.last(4).players[0].fixedCardGroups[0].type, 303, 'the added kong is shown first');
  t.declare(4, 401);
  const end = t.last(1);
  assert.deepEqual(end.finished.winners, [4]);
  const robbed = end.players.find((p) => p.uid === 3).fixedCardGroups[0];
  assert.equal(robbed.type, 801);
  assert.equal(robbed.id, pung.id);
  const win = end.players.find((p) => p.uid === 4).fixedCardGroups[0];
  assert.equal(win.type, 401);
  assert.equal(win.card, added.cards[3]);
  assert.equal(win.senderUid, 3);
  assert.deepEqual(win.types, [503]);
  const results = Object.fromEntries(end.finished.results.map((r) => [r.uid, r]));
  assert.deepEqual(results[4].types, ['接炮', '平胡', '抢杠胡']);
  assert.deepEqual(results[3].types, ['点炮']);
  assert.equal(results[3].scores[0], -2);
  assert.equal(t.mirrors.get(1).seats[2].melds[0].type, 801);
  assert.deepEqual(t.mirrors.get(1).events.filter((e) => e.key === 'lost').map((e) => e.index), [2]);
  mirrored(t);
});

test('a declined rob lets the added kong stand and pay', () => {
  const { t } = pungThenDrawTheFourth(ROBBED);
  t.declare(3, 303);
  const since = t.log.get(2).length;
  t.pass(4);
  const msgs = t.log.get(2).slice(since).map((p) => p.msg);
  assert.deepEqual(msgs[0].finished.results.map((r) => r.scores[0]), [-1, -1, 3, -1]);
  assert.equal(msgs[1].controls.tails, 1);
  mirrored(t);
});
