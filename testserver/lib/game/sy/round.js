'use strict';
// One Shui Yu round of the test server ("sy" classic or "dhsy" with calls), free of the
// room: phases, the seeded deal, every seat's choices, the calls, time-outs, robots and
// the outcome. The room around it seats the players, numbers and pushes the messages
// and keeps the totals.
//
//   const r = new SyRound({ seats, banker, config, rng, now, seconds })
//     seats    [{ uid, playing, auto }]: one per seat (uid 0: empty); auto: a robot or a
//              taken-over player, who acts when its turn comes (see autoStep)
//     banker   the seat of the last round's banker (the first scramble's fallback)
//     config   { game "sy"/"dhsy", bets [whole numbers], baseScore, hasJoker, roomType }
//     rng      the room's seeded source: the deal and the banker among scramblers
//     now      ms clock; seconds: { 21, 22, 30, 31 } -> seconds of each phase
//   r.state          21 scramble, 22 bets (the cards are dealt on entering it), 30 the
//                    choice of groups, 31 the calls ("dhsy"), 40 over (the room's 10)
//   r.timeLeft()     whole seconds left in the phase
//   r.scramble(seat, status)  1 scrambles, 2 declines, in 21
//   r.bet(seat, bet)          a value of config.bets, in 22, by a non-banker
//   r.make(seat, id, turn)    the seat's group id, in 30
//   r.call(seat, uid, value)  a call on the addressed uid's seat, in 31 (see CALLS)
//   r.tick(grace)    acts, as the time-out default, for every idle playing seat once the
//                    phase's time plus grace seconds has passed; true when it did
//   r.autoStep()     one pending move of an auto seat as a function, or null
//   r.preparing()    "preparingData" {players: [{uid, values: [scramble, bet]}]}
//   r.decisions(viewer) the viewer's groups [{uid, id, cards, info, turn}] in 30
//   r.groupOf(seat)  the group made, {id, cards, info, type} (type non-zero), or null
//   r.outcome        at 40: { results: [{ seat, winResult, change }], winners: [seat] }
//
// Any move out of phase, out of turn, repeated or not among the choices changes nothing
// (the route answers 200 all the same). Every change raises r.changed = true for the
// room to send.
//
// Calls of "dhsy" (values on the addressed seat's status.values): a player shows (101),
// hides (102) or never believes (201); the banker answers 101 with kill (103) or pass
// (104) and 102 with open (202) or surrender (203); the player answers 103 with 204 or
// 205 and 104 with 206 or 207. Scoring of this server: a believed kill (204) loses, a
// believed pass (206) is a draw, a surrender (203) wins; 205 and 207 compare the groups
// at twice the bet; every other end compares them at the bet. A seat is done after 201,
// 202, 203 or 204 to 207.

const cards = require('./cards');

const SCRAMBLE = 21;
const BETTING = 22;
const CHOOSING = 30;
const CALLS = 31;
const OVER = 40;
const ANSWERS = { 101: [103, 104], 102: [202, 203], 103: [204, 205], 104: [206, 207] };
const DONE = new Set([201, 202, 203, 204, 205, 206, 207]);

class SyRound {
  constructor({ seats, banker, config, rng, now, seconds }) {
    this.seats = seats;
    this.config = config;
    this.rng = rng;
    this.now = now;
    this.seconds = Object.assign({ 21: 8, 22: 8, 30: 15, 31: 15 }, seconds || {});
    this.banker = banker;
    this.turn = 1;
    this.scrambles = seats.map(() => 0);
    this.bets = seats.map(() => 0);
    this.hands = seats.map(() => []);
    this.made = seats.map(() => null);
    this.values = seats.map(() => []);
    this.outcome = null;
    this.changed = true;
    this.enter(SCRAMBLE);
  }

  playing(i) { return Boolean(this.seats[i] && this.seats[i].uid && this.seats[i].playing); }
  playingSeats() { return this.seats.map((s, i) => i).filter((i) => this.playing(i)); }
  bankerUid() { return this.seats[this.banker].uid; }

  enter(state) {
    this.state = state;
    this.turn++;
    this.deadline = this.now() + (this.seconds[state] || 0) * 1000;
    this.changed = true;
  }

  timeLeft() {
    if (this.state === OVER) return 0;
    return Math.max(0, Math.ceil((this.deadline - this.now()) / 1000));
  }

  // ---- moves ----

  scramble(seat, status) {
    const s = Number(status);
    if (this.state !== SCRAMBLE || !this.playing(seat) || this.scrambles[seat] !== 0 || (s !== 1 && s !== 2)) return;
    this.scrambles[seat] = s;
    this.changed = true;
    if (this.playingSeats().every((i) => this.scrambles[i] !== 0)) this.decideBanker();
  }

  decideBanker() {
    const wanting = this.playingSeats().filter((i) => this.scrambles[i] === 1);
    if (wanting.length > 0) this.banker = this.rng.pick(wanting);
    else if (!this.playing(this.banker)) this.banker = this.playingSeats()[0];
    this.deal();
    this.enter(BETTING);
  }

  deal() {
    const deck = this.rng.shuffle(cards.deck(this.config.hasJoker));
    let next = 0;
    for (const i of this.playingSeats()) this.hands[i] = deck.slice(next, next += 4);
  }

  bet(seat, value) {
    const bet = Number(value);
    if (this.state !== BETTING || !this.playing(seat) || seat === this.banker || this.bets[seat] !== 0) return;
    if (!this.config.bets.includes(bet)) return;
    this.bets[seat] = bet;
    this.changed = true;
    if (this.bettors().every((i) => this.bets[i] !== 0)) this.enter(CHOOSING);
  }

  bettors() { return this.playingSeats().filter((i) => i !== this.banker); }

  // The seat's groups, ids 1 to 3 in the order of cards.groups (best first).
  groups(seat) {
    return cards.groups(this.hands[seat]).map((g, k) => ({
      id: k + 1,
      cards: g.head.concat(g.tail),
      info: [cards.describe(g.head), cards.describe(g.tail)],
      group: g,
    }));
  }

  make(seat, id, turn) {
    if (this.state !== CHOOSING || !this.playing(seat) || this.made[seat] || Number(turn) !== this.turn) return;
    const chosen = this.groups(seat).find((g) => g.id === Number(id));
    if (!chosen) return;
    this.made[seat] = chosen;
    this.changed = true;
    if (!this.playingSeats().every((i) => this.made[i])) return;
    if (this.config.game === 'dhsy') this.enter(CALLS);
    else this.finish();
  }

  // The calls a seat may make now, on which uid: [{uid, value}].
  callsOf(seat) {
    if (this.state !== CALLS || !this.playing(seat)) return [];
    const last = (i) => (this.values[i].length ? this.values[i][this.values[i].length - 1] : 0);
    if (seat === this.banker) {
      const out = [];
      for (const i of this.bettors()) {
        if (last(i) === 101 || last(i) === 102) for (const v of ANSWERS[last(i)]) out.push({ uid: this.seats[i].uid, value: v });
      }
      return out;
    }
    const own = last(seat);
    const uid = this.seats[seat].uid;
    if (own === 0) return [101, 102, 201].map((value) => ({ uid, value }));
    if (own === 103 || own === 104) return ANSWERS[own].map((value) => ({ uid, value }));
    return [];
  }

  call(seat, uid, value) {
    const v = Number(value);
    if (!this.callsOf(seat).some((c) => c.uid === Number(uid) && c.value === v)) return;
    const target = this.seats.findIndex((s) => s && s.uid === Number(uid));
    this.values[target].push(v);
    this.changed = true;
    if (this.bettors().every((i) => DONE.has(this.values[i][this.values[i].length - 1]))) this.finish();
  }

  // ---- the end ----

  finish() {
    const base = Number(this.config.baseScore) || 1;
    const bank = this.made[this.banker].group;
    const results = [];
    let bankerChange = 0;
    for (const i of this.bettors()) {
      const calls = this.values[i];
      const last = calls[calls.length - 1];
      let winResult = cards.outcome(this.made[i].group, bank);
      let times = 1;
      if (last === 204) winResult = 1;
      else if (last === 206) winResult = 2;
      else if (last === 203) winResult = 3;
      else if (last === 205 || last === 207) times = 2;
      const sign = winResult === 3 ? 1 : winResult === 1 ? -1 : 0;
      const change = sign === 0 ? 0 : sign * this.bets[i] * base * times;
      bankerChange -= change;
      results.push({ seat: i, winResult, change });
    }
    const bankerResult = bankerChange > 0 ? 3 : bankerChange < 0 ? 1 : 2;
    results.push({ seat: this.banker, winResult: bankerResult, change: bankerChange });
    results.sort((a, b) => a.seat - b.seat);
    this.outcome = { results, winners: results.filter((r) => r.change > 0).map((r) => r.seat) };
    this.enter(OVER);
  }

  groupOf(seat) {
    const g = this.made[seat];
    return g ? { id: g.id, type: 1, cards: g.cards.slice(), info: g.info.slice() } : null;
  }

  // ---- views ----

  preparing() {
    return {
      players: this.seats.map((s, i) => ({ uid: s ? s.uid : 0, values: [this.scrambles[i], this.bets[i]] })).filter((p) => p.uid),
    };
  }

  decisions(viewer) {
    if (this.state !== CHOOSING || !this.playing(viewer)) return undefined;
    return this.groups(viewer).map((g) => ({ uid: this.seats[viewer].uid, id: g.id, cards: g.cards, info: g.info, turn: this.turn }));
  }

  // ---- time-outs and auto seats ----

  // The default of the phase for one seat, or null when the seat owes nothing.
  defaultOf(seat) {
    if (!this.playing(seat)) return null;
    if (this.state === SCRAMBLE && this.scrambles[seat] === 0) return () => this.scramble(seat, 2);
    if (this.state === BETTING && seat !== this.banker && this.bets[seat] === 0) {
      return () => this.bet(seat, Math.min(...this.config.bets));
    }
    if (this.state === CHOOSING && !this.made[seat]) return () => this.make(seat, 1, this.turn);
    if (this.state === CALLS) {
      const calls = this.callsOf(seat);
      if (calls.length > 0) {
        // The player never believes, the banker opens or passes, an answer believes.
        const pick = calls.find((c) => [201, 202, 104, 204, 206].includes(c.value)) || calls[0];
        return () => this.call(seat, pick.uid, pick.value);
      }
    }
    return null;
  }

  tick(grace = 0) {
    if (this.state === OVER || this.now() < this.deadline + grace * 1000) return false;
    let acted = false;
    for (let guard = 0; guard < 64 && this.state !== OVER; guard++) {
      const state = this.state;
      const step = this.seats.map((s, i) => this.defaultOf(i)).find(Boolean);
      if (!step) break;
      step();
      acted = true;
      if (this.state !== state) break; // the next phase has its own time
    }
    return acted;
  }

  // An auto seat's move: robots choose by the seeded source, always among the legal moves.
  autoStep() {
    for (let i = 0; i < this.seats.length; i++) {
      if (!this.seats[i] || !this.seats[i].auto || !this.defaultOf(i)) continue;
      if (this.state === SCRAMBLE) return () => this.scramble(i, this.rng.pick([1, 2]));
      if (this.state === BETTING) return () => this.bet(i, this.rng.pick(this.config.bets));
      if (this.state === CHOOSING) return () => this.make(i, 1 + this.rng.int(3), this.turn);
      const calls = this.callsOf(i);
      const pick = this.rng.pick(calls);
      return () => this.call(i, pick.uid, pick.value);
    }
    return null;
  }
}

module.exports = { SyRound, SCRAMBLE, BETTING, CHOOSING, CALLS, OVER };
