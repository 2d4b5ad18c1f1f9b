'use strict';
// The table messages as the client's board applies them, built for one viewer.
// Other players' concealed tiles are hidden as id 0 while a round is played; after
// it the hands are public. Every function takes the room and the viewer's seat.
//
//   dic(object)                  -> the command dic form {"strData", "intData", "doubleData"}
//   initial(room, viewer)        -> the whole table ("init" true)
//   controls(room, viewer)       -> "controls"
//   decisions(room, viewer)      -> the viewer's open decisions, or undefined
//   meld(room, meld)             -> a meld object of "fixedCardGroups"
//   seatsOf(room), seatOf(room, i), vote(room), lastFinished(room)

const { faceOf } = require('./tiles');

function dic(object) {
  const out = { strData: [], intData: [], doubleData: [] };
  for (const key of Object.keys(object)) {
    const value = object[key];
    // Texts and numbers only: anything else a client sent is left out.
    if (typeof value !== 'string' && !(typeof value === 'number' && Number.isFinite(value))) continue;
    const bucket = typeof value === 'string' ? out.strData
      : Number.isInteger(value) ? out.intData : out.doubleData;
    bucket.push({ key, values: [value] });
  }
  return out;
}

function seatOf(room, i) {
  const s = room.seats[i];
  if (!s) return { id: i + 1 };
  // "score" is the running total: the board copies the seat's members, so a fresh
  // initial message brings the totals too.
  const seat = { id: i + 1, uid: s.uid, nickname: s.nickname, avatar: s.avatar, sex: s.sex, focus: s.focus ? 1 : 0, score: room.totals[i] };
  // The player's last location fix, as the player's client reported it.
  if (s.location) seat.location = s.location;
  return seat;
}

function seatsOf(room) {
  return room.seats.map((s, i) => seatOf(room, i));
}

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

// The viewer of a round's record: no seat of its own, every tile in sight.
const RECORDER = -1;

// Whether the viewer sees the tiles of that seat.
function sees(viewer, seat) {
  return viewer === RECORDER || viewer === seat;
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

function vote(room) {
  const v = room.vote;
  if (!v) return undefined;
  return {
    id: v.id,
    state: v.state,
    info: v.info.slice(),
    options: v.options.map((o) => Object.assign({}, o)),
    results: v.values.map((value, i) => ({ uid: room.seats[i].uid, values: [value] })),
  };
}

function lastFinished(room) {
  return room.lastFinished ? JSON.parse(JSON.stringify(room.lastFinished)) : undefined;
}

function initial(room, viewer) {
  const r = room.round;
  const commons = {
    round: room.roundNo,
    maxRound: room.config.maxRound,
    time: room.createdText,
    maxCards: room.tileCount,
    recordId: room.recordId,
    ownerUid: room.ownerUid,
    dealerUid: room.seats[room.banker] ? room.seats[room.banker].uid : 0,
    dices: r ? r.dice.slice() : [],
    lastCards: r && r.lastDiscardOnTable() ? [r.lastDiscard.tile] : [],
  };
  const msg = {
    init: true,
    seats: seatsOf(room),
    commons,
    config: room.configDic,
    players: room.seats.map((s, i) => (s ? player(room, i, viewer) : null)).filter(Boolean),
    controls: controls(room),
  };
  const d = decisions(room, viewer);
  if (d) msg.decisions = d;
  if (r && r.phase === 'over' && room.lastFinished) msg.finished = lastFinished(room);
  if (room.vote && room.vote.state === 0) msg.vote = vote(room);
  return msg;
}

// Faces in a text for logs and test failures: 131 -> "3m".
function faceText(id) {
  if (!id) return '?';
  const f = faceOf(id);
  return String(f % 10) + 'mpsz'[Math.floor(f / 10) - 1];
}

module.exports = { RECORDER, sees, dic, seatOf, seatsOf, meld, controls, decisions, player, initial, vote, lastFinished, faceText };
