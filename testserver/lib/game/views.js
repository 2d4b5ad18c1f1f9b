'use strict';
// The parts of the table messages every game shares, built for one viewer; the
// round's own parts come from the room's game (room.game: players, controls,
// decisions, commons). Every function takes the room and the viewer's seat.
//
//   dic(object)                  -> the command dic form {"strData", "intData", "doubleData"}
//   initial(room, viewer)        -> the whole table ("init" true)
//   commons(room)                -> "commons"
//   seatsOf(room), seatOf(room, i), vote(room), lastFinished(room)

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

// The viewer of a round's record: no seat of its own, every tile in sight.
const RECORDER = -1;

// Whether the viewer sees the tiles of that seat.
function sees(viewer, seat) {
  return viewer === RECORDER || viewer === seat;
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

// "commons": the room's members and the round's, which the game adds (or overrides).
function commons(room) {
  return Object.assign({
    round: room.roundNo,
    maxRound: room.config.maxRound,
    time: room.createdText,
    recordId: room.recordId,
    ownerUid: room.ownerUid,
    dealerUid: room.seats[room.banker] ? room.seats[room.banker].uid : 0,
  }, room.game.commons(room));
}

function initial(room, viewer) {
  const game = room.game;
  const msg = {
    init: true,
    seats: seatsOf(room),
    commons: commons(room),
    config: room.configDic,
    players: room.seats.map((s, i) => (s ? game.player(room, i, viewer) : null)).filter(Boolean),
    controls: game.controls(room, viewer),
  };
  const preparing = game.preparingData ? game.preparingData(room) : undefined;
  if (preparing) msg.preparingData = preparing;
  // A game may offer its choices in initial messages only.
  const d = (game.initialDecisions || game.decisions)(room, viewer);
  if (d) msg.decisions = d;
  if (game.roundOver(room) && room.round && room.lastFinished) msg.finished = lastFinished(room);
  if (room.vote && room.vote.state === 0) msg.vote = vote(room);
  return msg;
}

module.exports = { RECORDER, sees, dic, seatOf, seatsOf, commons, initial, vote, lastFinished };
