'use strict';
// The mahjong table's own parts of the table messages, built for one viewer. Other
// players' concealed tiles are hidden as id 0 while a round is played; after it the
// hands are public.
//
//   meld(room, meld)             -> a meld object of "fixedCardGroups"
//   controls(room, viewer)       -> "controls"
//   decisions(room, viewer)      -> the viewer's open decisions, or undefined
//   player(room, i, viewer)      -> seat i's entry of "players"
//   commons(room)                -> the round's members of "commons"

const { faceOf } = require('./tiles');
const { sees } = require('./views');

function meld(room, m) {
  const out = { id: m.id, type: m.type, card: m.card, cards: m.cards.slice() };
  if (m.sender !== null && m.sender !== undefined) out.senderUid = room.seats[m.sender].uid;
  if (m.types) out.types = m.types.slice();
  return out;
}

function status(seat) {
  return { takenOver: seat.takenOver ? 1 : 0 };
}

function controls(room) {
  const r = room.round;
  const state = room.state();
  const c = { playingState: state, turn: room.turn, playingTimeLeft: room.timeLeft(), tails: 0, cardsLeft: 0, playingUid: 0 };
  if (r) {
    c.tails = r.tails;
    c.cardsLeft = r.left();
    if (state === 30 && r.phase === 'discard') c.playingUid = room.seats[r.current].uid;
  }
  return c;
}

function decisions(room, viewer) {
  const r = room.round;
  if (!r || !r.offers.has(viewer) || r.answers.has(viewer)) return undefined;
  const uid = room.seats[viewer].uid;
  return r.offers.get(viewer).map((o) => ({ uid, id: o.id, type: o.type, turn: room.turn, cards: o.cards.slice() }));
}

function handFor(room, seat, viewer) {
  const r = room.round;
  const hand = r.hands[seat].slice().sort((a, b) => a - b);
  const open = sees(viewer, seat) || r.phase === 'over';
  return open ? hand : hand.map(() => 0);
}

function player(room, i, viewer) {
  const s = room.seats[i];
  const r = room.round;
  // A gold room's seats carry the room's level, which the client sends back to go on.
  const p = { uid: s.uid, ready: s.ready, status: status(s), values: room.options.configId ? [room.options.configId] : [] };
  if (!r) return p;
  p.cards = handFor(room, i, viewer);
  p.fixedCardGroups = r.melds[i].map((m) => meld(room, m));
  p.playedCards = r.discards[i].slice();
  if (r.phase === 'discard' && r.current === i && r.drawn !== null) {
    p.drawingCards = [sees(viewer, i) ? r.drawn : 0];
  }
  return p;
}

function commons(room) {
  const r = room.round;
  return {
    maxCards: room.tileCount,
    dices: r ? r.dice.slice() : [],
    lastCards: r && r.lastDiscardOnTable() ? [r.lastDiscard.tile] : [],
  };
}

// Faces in a text for logs and test failures: 131 -> "3m".
function faceText(id) {
  if (!id) return '?';
  const f = faceOf(id);
  return String(f % 10) + 'mpsz'[Math.floor(f / 10) - 1];
}

module.exports = { meld, controls, decisions, player, commons, faceText };
