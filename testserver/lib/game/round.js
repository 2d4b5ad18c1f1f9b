'use strict';
// One round of a room: the wall, the deal, turns, draws from the head and
// replacement draws from the tail, discards, the offers and claims, kongs, the
// robbed kong, wins and the exhausted wall. The room (room.js) owns the seats,
// the scores and the messages; the round tells it what happened through
// room.send(route, build) and room.finishRound(outcome).
//
// Phases: "deal" (state 20), "discard" (the seat `current` must discard; after a
// draw it may also declare a kong or a self-drawn win), "claim" (the others
// answer the offers on a discard), "rob" (the others may win on an added kong's
// tile), "over".
//
// Offer types (the meld codes the client knows): 101 chow, 201 pung, 301
// concealed kong, 302 exposed kong, 303 added kong, 401 win; a robbed added kong
// becomes 801. Win kinds in a win meld's "types": 501 on a replacement draw, 502
// on a discard right after the discarder's kong, 503 robbing a kong, 506 on the
// last discard, 601 self-drawn on the last tile.

const { HAND, faceOf, rankOf } = require('./tiles');
const rules = require('./rules');
const views = require('./views');
const qemoViews = require('./qemo_views');

const UPDATED = 'onGameRoomUpdated';
const WIN_POINTS = { plain: 2, sevenPairs: 4, thirteenOrphans: 8 };
const KONG_POINTS = { 301: 2, 302: 3, 303: 1 };

function removeOne(list, id) {
  const i = list.indexOf(id);
  if (i < 0) throw new Error('tile ' + id + ' is not there');
  list.splice(i, 1);
}

class Round {
  constructor(room, wall, banker, dice) {
    const n = room.seats.length;
    this.room = room;
    this.wall = wall;
    this.size = wall.length;
    this.banker = banker;
    this.dice = dice;
    this.head = 0;
    this.tailIndex = wall.length - 1;
    this.tails = 0;
    this.hands = Array.from({ length: n }, () => []);
    this.melds = Array.from({ length: n }, () => []);
    this.discards = Array.from({ length: n }, () => []);
    this.phase = 'deal';
    this.current = banker;
    this.drawn = null;
    this.afterKong = false;
    this.lastDiscard = null;
    this.offers = new Map();
    this.answers = new Map();
    this.pendingKong = null;
    this.meldSeq = 0;
    this.delta = new Array(n).fill(0);
    this.outcome = null;
  }

  get n() { return this.hands.length; }
  left() { return this.tailIndex - this.head + 1; }
  next(seat) { return (seat + 1) % this.n; }
  uid(seat) { return this.room.seats[seat].uid; }

  lastDiscardOnTable() {
    if (!this.lastDiscard) return false;
    const pile = this.discards[this.lastDiscard.seat];
    return pile.length > 0 && pile[pile.length - 1] === this.lastDiscard.tile;
  }

  deal() {
    for (let k = 0; k < this.n; k++) {
      const seat = (this.banker + k) % this.n;
      this.hands[seat] = this.wall.slice(k * HAND, (k + 1) * HAND);
    }
    this.head = this.n * HAND;
    this.room.nextTurn();
    this.room.startRecord();
    this.room.send(UPDATED, (viewer) => views.initial(this.room, viewer));
    this.draw(this.banker, false);
  }

  // A message of this round's moves for every viewer: `players(viewer)` gives the
  // "players" entries; controls and the viewer's decisions come with every one.
  update(players) {
    this.room.broadcast((viewer) => ({ players: players(viewer) }));
  }

  setOffers(map) {
    this.offers = new Map();
    this.answers = new Map();
    let id = 0;
    for (const [seat, list] of map) {
      if (list.length === 0) continue;
      this.offers.set(seat, list.map((o) => Object.assign({ id: ++id }, o)));
    }
  }

  draw(seat, fromTail) {
    if (this.left() === 0) {
      this.exhausted();
      return;
    }
    let tile;
    if (fromTail) {
      tile = this.wall[this.tailIndex--];
      this.tails++;
    } else {
      tile = this.wall[this.head++];
    }
    this.hands[seat].push(tile);
    this.phase = 'discard';
    this.current = seat;
    this.drawn = tile;
    this.afterKong = fromTail;
    this.setOffers(new Map([[seat, this.selfOffers(seat)]]));
    this.room.nextTurn();
    this.update((viewer) => [{ uid: this.uid(seat), drawingCards: [views.sees(viewer, seat) ? tile : 0] }]);
  }

  selfOffers(seat) {
    const hand = this.hands[seat];
    const out = [];
    if (rules.winKind(hand, this.room.config)) out.push({ kind: 'win', type: 401, cards: [this.drawn] });
    if (this.left() > 0) {
      for (const cards of rules.concealedKongs(hand)) out.push({ kind: 'kong', type: 301, cards });
      for (const { meld, tile } of rules.addedKongs(hand, this.melds[seat])) {
        out.push({ kind: 'kong', type: 303, cards: meld.cards.concat([tile]), meld, tile });
      }
    }
    return out;
  }

  claimOffers(from, tile) {
    const map = new Map();
    const config = this.room.config;
    for (let k = 1; k < this.n; k++) {
      const seat = (from + k) % this.n;
      const hand = this.hands[seat];
      const list = [];
      const kind = rules.winKind(hand.concat([tile]), config);
      if (kind && (config.phjp || kind !== 'plain')) list.push({ kind: 'win', type: 401, cards: [tile] });
      const three = rules.pairOf(hand, tile, 3);
      if (three && this.left() > 0) list.push({ kind: 'kong', type: 302, cards: [tile].concat(three) });
      const two = rules.pairOf(hand, tile, 2);
      if (two) list.push({ kind: 'pung', type: 201, cards: [tile].concat(two) });
      if (seat === this.next(from)) {
        for (const pair of rules.chows(hand, tile)) {
          list.push({ kind: 'chow', type: 101, cards: [tile].concat(pair).sort((a, b) => a - b) });
        }
      }
      map.set(seat, list);
    }
    return map;
  }

  // ---- moves ----

  discard(seat, tile) {
    removeOne(this.hands[seat], tile);
    this.discards[seat].push(tile);
    this.lastDiscard = { seat, tile, afterKong: this.afterKong };
    this.drawn = null;
    this.afterKong = false;
    this.setOffers(this.claimOffers(seat, tile));
    this.phase = 'claim';
    this.current = seat;
    this.room.nextTurn();
    this.update(() => [{ uid: this.uid(seat), lastCards: [tile] }]);
    // Nobody can claim: the next seat draws at once.
    if (this.offers.size === 0) this.draw(this.next(seat), false);
  }

  // The seat's answer to its offers: an offer, or null to pass.
  answer(seat, offer) {
    if (this.phase === 'discard') {
      this.offers.delete(seat);
      if (offer) this.selfDeclare(seat, offer);
      return;
    }
    this.answers.set(seat, offer);
    if (this.answers.size < this.offers.size) return;
    const order = [...this.offers.keys()];
    const chosen = order.map((s) => [s, this.answers.get(s)]).filter(([, o]) => o);
    const wins = chosen.filter(([, o]) => o.kind === 'win').map(([s]) => s);
    if (this.phase === 'rob') {
      const { seat: owner, meld, tile } = this.pendingKong;
      this.pendingKong = null;
      if (wins.length > 0) {
        meld.type = 801;
        this.finishWin(wins, owner, tile, { robbed: meld });
      } else {
        this.payKong(owner, 303);
        this.draw(owner, true);
      }
      return;
    }
    const from = this.lastDiscard.seat;
    if (wins.length > 0) {
      this.finishWin(wins, from, this.lastDiscard.tile, {});
      return;
    }
    const claim = chosen.find(([, o]) => o.kind === 'kong' || o.kind === 'pung') || chosen.find(([, o]) => o.kind === 'chow');
    if (claim) this.claim(claim[0], claim[1]);
    else this.draw(this.next(from), false);
  }

  claim(seat, offer) {
    const { seat: from, tile } = this.lastDiscard;
    removeOne(this.discards[from], tile);
    for (const id of offer.cards) if (id !== tile) removeOne(this.hands[seat], id);
    const meld = { id: ++this.meldSeq, kind: offer.kind, type: offer.type, card: tile, cards: offer.cards.slice(), sender: from };
    this.melds[seat].push(meld);
    this.setOffers(new Map());
    this.phase = 'discard';
    this.current = seat;
    this.drawn = null;
    this.room.nextTurn();
    this.update(() => [{ uid: this.uid(seat), fixedCardGroups: [qemoViews.meld(this.room, meld)] }]);
    if (offer.kind === 'kong') {
      this.payKong(seat, 302, from);
      this.draw(seat, true);
    }
  }

  selfDeclare(seat, offer) {
    if (offer.kind === 'win') {
      this.finishWin([seat], null, this.drawn, {});
      return;
    }
    this.setOffers(new Map());
    if (offer.type === 301) {
      for (const id of offer.cards) removeOne(this.hands[seat], id);
      const meld = { id: ++this.meldSeq, kind: 'kong', type: 301, card: 0, cards: offer.cards.slice(), sender: null };
      this.melds[seat].push(meld);
      this.room.nextTurn();
      this.update(() => [{ uid: this.uid(seat), fixedCardGroups: [qemoViews.meld(this.room, meld)] }]);
      this.payKong(seat, 301);
      this.draw(seat, true);
      return;
    }
    // Added kong: the pung keeps its id; the others may rob the added tile.
    const { meld, tile } = offer;
    removeOne(this.hands[seat], tile);
    meld.kind = 'kong';
    meld.type = 303;
    meld.card = tile;
    meld.cards = offer.cards.slice();
    this.drawn = null;
    const robbers = new Map();
    for (let k = 1; k < this.n; k++) {
      const other = (seat + k) % this.n;
      if (rules.winKind(this.hands[other].concat([tile]), this.room.config)) {
        robbers.set(other, [{ kind: 'win', type: 401, cards: [tile] }]);
      }
    }
    this.setOffers(robbers);
    this.phase = this.offers.size > 0 ? 'rob' : 'discard';
    this.pendingKong = { seat, meld, tile };
    this.room.nextTurn();
    this.update(() => [{ uid: this.uid(seat), fixedCardGroups: [qemoViews.meld(this.room, meld)] }]);
    if (this.phase === 'discard') {
      this.pendingKong = null;
      this.payKong(seat, 303);
      this.draw(seat, true);
    }
  }

  payKong(seat, type, from) {
    const points = KONG_POINTS[type] * this.room.config.baseScore;
    const payers = from === undefined ? [...Array(this.n).keys()].filter((s) => s !== seat) : [from];
    const change = new Array(this.n).fill(0);
    for (const p of payers) {
      change[p] -= points;
      change[seat] += points;
    }
    this.room.changeScores(change);
  }

  // ---- the end ----

  bonusTiles() {
    const count = Math.min(this.room.config.bonusCount, this.left());
    const out = this.wall.slice(this.head, this.head + count);
    this.head += count;
    return out;
  }

  // A bonus tile hits for the seat at its position from the banker (1, 5, 9 and
  // East and Red for the banker, the next faces for the next seats).
  bonusHits(tile, seat) {
    return (rankOf(tile) - 1) % 4 === (seat - this.banker + this.n) % this.n;
  }

  finishWin(winners, loser, tile, { robbed }) {
    const config = this.room.config;
    const lastTile = this.left() === 0;
    const bonuses = config.bonusCount > 0 ? this.bonusTiles() : [];
    const results = new Map();
    const change = new Array(this.n).fill(0);
    for (const w of winners) {
      const concealed = loser === null ? this.hands[w].slice() : this.hands[w].concat([tile]);
      const kind = rules.winKind(concealed, config) || 'plain';
      const types = [];
      if (loser === null && this.afterKong) types.push(501);
      if (loser === null && lastTile) types.push(601);
      if (robbed) types.push(503);
      if (loser !== null && !robbed && this.lastDiscard.afterKong) types.push(502);
      if (loser !== null && !robbed && lastTile) types.push(506);
      const meld = { id: ++this.meldSeq, kind: 'win', type: 401, card: tile, cards: [tile], sender: loser, types };
      this.melds[w].push(meld);
      if (loser === null) removeOne(this.hands[w], tile);
      const hits = bonuses.filter((b) => this.bonusHits(b, w)).length;
      const points = (WIN_POINTS[kind] + hits) * config.baseScore;
      const payers = loser === null ? [...Array(this.n).keys()].filter((s) => s !== w) : [loser];
      for (const p of payers) {
        change[p] -= points;
        change[w] += points;
      }
      const texts = [loser === null ? '自摸' : '接炮', rules.WIN_TEXT[kind]];
      if (types.includes(501)) texts.push('杠上花');
      if (robbed) texts.push('抢杠胡');
      results.set(w, { kind, texts, meld });
    }
    if (loser !== null && !robbed) removeOne(this.discards[loser], tile);
    this.phase = 'over';
    this.setOffers(new Map());
    this.outcome = { winners, loser, selfDrawn: loser === null, robbed: Boolean(robbed), bonuses, results, change };
    this.room.finishRound(this);
  }

  exhausted() {
    this.phase = 'over';
    this.setOffers(new Map());
    this.outcome = { winners: [], loser: null, selfDrawn: false, robbed: false, bonuses: [], results: new Map(), change: new Array(this.n).fill(0) };
    this.room.finishRound(this);
  }
}

module.exports = { Round, UPDATED, WIN_POINTS, KONG_POINTS, removeOne, faceOf };
