'use strict';
// A small mirror of the client's board for the tests: it applies one user's table
// messages the way the board does (push counters, seats, hands, melds taken out of
// hands and discard piles, discards, declarations, results, the vote), so that a
// test can compare what the client would hold with the server's own view. It is
// strict where the board is lenient: a message that does not chain on the last
// one throws, so a gap or a repeat in the numbering fails the test at once.

const clone = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));

function removeMeldTiles(list, meld) {
  if (!list) return list;
  const out = list.slice();
  const card = Number(meld.card) || 0;
  if (card) {
    const i = out.indexOf(card);
    if (i >= 0) out.splice(i, 1);
  }
  if (Array.isArray(meld.cards)) return out.filter((id) => id === 0 || !meld.cards.includes(id));
  return out;
}

class BoardMirror {
  constructor(uid) {
    this.uid = uid;
    this.pushCount = 0;
    this.active = false;
    this.seats = [];
    this.state = 0;
    this.turn = 0;
    this.tails = 0;
    this.remain = 0;
    this.round = 0;
    this.gameOver = false;
    this.voting = null;
    this.events = [];
    this.chats = [];
  }

  counts(msg) {
    const entry = (msg.pushCounts || []).find((e) => e.uid === this.uid);
    if (!entry) throw new Error('message without a push count for ' + this.uid);
    return entry;
  }

  apply(push) {
    const msg = clone(push.msg);
    const { current, last } = this.counts(msg);
    if (msg.init) {
      this.active = true;
    } else {
      if (!this.active) throw new Error('message ' + current + ' before an initial one');
      if (last !== this.pushCount || current !== last + 1) {
        throw new Error('user ' + this.uid + ': message ' + current + ' (last ' + last + ') after ' + this.pushCount);
      }
    }
    this.pushCount = current;
    if (push.route === 'onGameRoomAction') this.acted(msg);
    else this.updated(msg);
  }

  index(uid) {
    return uid ? this.seats.findIndex((s) => s.uid === uid) : -1;
  }

  acted(msg) {
    const a = msg.action || {};
    if (a.type === 'chat') for (const p of a.players || []) this.chats.push({ index: this.index(p.uid), entry: p });
    if (a.type === 'emoji') this.chats.push({ emoji: a });
  }

  updated(msg) {
    const initial = Boolean(msg.init);
    if (msg.seats) {
      if (initial) this.seats = msg.seats.map((s) => ({ id: s.id }));
      for (const s of msg.seats) {
        const i = this.seats.findIndex((x) => x.id === s.id);
        if (i < 0) continue;
        if (s.uid !== undefined) Object.assign(this.seats[i], s);
        else this.seats[i] = { id: s.id };
      }
    }
    if (msg.commons) {
      this.round = msg.commons.round;
      this.bankerIndex = this.index(msg.commons.dealerUid);
    }
    if (msg.players) this.players(msg, initial);
    if (msg.controls) {
      const c = msg.controls;
      this.state = c.playingState;
      this.turn = c.turn;
      this.tails = c.tails;
      this.countdown = c.playingTimeLeft;
      if (c.cardsLeft !== undefined) this.remain = c.cardsLeft;
      this.playingUid = c.playingUid;
    }
    for (const s of this.seats) s.declarations = null;
    for (const d of msg.decisions || []) {
      const i = d.uid ? this.index(d.uid) : 0;
      if (i < 0) continue;
      const copy = Object.assign({}, d);
      delete copy.uid;
      (this.seats[i].declarations = this.seats[i].declarations || []).push(copy);
    }
    this.results(msg, initial);
    if (msg.vote) {
      const v = msg.vote;
      if (!this.voting || this.voting.id !== v.id) for (const s of this.seats) s.vote = -1;
      this.voting = { id: v.id, state: v.state, info: v.info, options: v.options };
      for (const e of v.results || []) {
        const i = this.index(e.uid);
        if (i >= 0) this.seats[i].vote = e.values[0];
      }
      if (!initial) this.events.push({ key: v.state === 0 ? 'voting' : 'voted', state: v.state });
    } else if (this.voting && this.voting.state !== 0) {
      this.voting = null;
    }
  }

  players(msg, initial) {
    const P = msg.players;
    for (const e of P) {
      const i = this.index(e.uid);
      if (i < 0) continue;
      const s = this.seats[i];
      if (e.ready !== undefined) s.ready = Boolean(e.ready);
      if (e.status !== undefined) s.status = e.status;
    }
    if (initial) {
      for (const e of P) {
        for (const m of e.fixedCardGroups || []) {
          m.originIndex = m.senderUid !== undefined ? this.index(m.senderUid) : this.index(e.uid);
          delete m.senderUid;
          for (const q of P) q.playedCards = removeMeldTiles(q.playedCards, m);
        }
      }
      for (const e of P) {
        const i = this.index(e.uid);
        if (i < 0) continue;
        Object.assign(this.seats[i], {
          cards: e.cards || null,
          melds: e.fixedCardGroups || null,
          drawns: e.drawingCards || null,
          discards: e.playedCards || null,
        });
      }
      return;
    }
    let lost = null;
    for (const e of P) {
      for (const m of e.fixedCardGroups || []) {
        if (m.type >= 400 && m.type < 500 && m.senderUid !== undefined) {
          lost = { key: 'lost', index: this.index(m.senderUid), winnerCount: (lost ? lost.winnerCount : 0) + 1 };
        }
      }
    }
    if (lost) this.events.push(lost);
    this.seats.forEach((s, i) => {
      const e = P.find((p) => p.uid === (s.uid || 0));
      if (!e) {
        s.drawns = null;
        s.lastDiscards = null;
        return;
      }
      s.drawns = e.drawingCards || null;
      if (e.drawingCards) {
        s.cards = (s.cards || []).concat(e.drawingCards);
        this.events.push({ key: 'drawn', index: i, cards: e.drawingCards, docking: msg.controls ? msg.controls.tails > this.tails : false });
      }
      s.lastDiscards = e.lastCards || null;
      if (e.lastCards) {
        s.cards = (s.cards || []).filter((id) => !e.lastCards.includes(id));
        s.discards = (s.discards || []).concat(e.lastCards);
        this.events.push({ key: 'discarded', index: i, cards: e.lastCards });
      }
      for (const m of e.fixedCardGroups || []) {
        this.meld(i, m);
        this.events.push({ key: 'declared', index: i, meld: clone(m) });
      }
    });
  }

  meld(i, m) {
    m.originIndex = m.senderUid !== undefined ? this.index(m.senderUid) : i;
    delete m.senderUid;
    for (const s of this.seats) {
      if (s.cards) s.cards = removeMeldTiles(s.cards, m);
      if (s.discards) s.discards = removeMeldTiles(s.discards, m);
    }
    const melds = this.seats[i].melds || [];
    const k = melds.findIndex((x) => (x.id || 0) === (m.id || 0));
    if (k >= 0) melds[k] = m;
    else melds.push(m);
    this.seats[i].melds = melds;
  }

  results(msg, initial) {
    const f = msg.finished;
    if (!f) {
      this.gameOver = false;
      for (const s of this.seats) s.result = null;
      return;
    }
    this.gameOver = f.type === 1;
    for (const r of f.results || []) {
      const i = this.index(r.uid);
      if (i < 0) continue;
      const [score, total] = r.scores;
      this.seats[i].score = total;
      const stored = Object.assign({}, r, { score, isWinner: (f.winners || []).includes(r.uid) });
      delete stored.scores;
      delete stored.fixedCardGroups;
      for (const g of r.fixedCardGroups || []) {
        if (g.type === 0) this.seats[i].cards = g.cards;
        else this.meld(i, g);
      }
      this.seats[i].result = stored;
    }
    if (!initial) this.events.push({ key: f.type === 2 ? 'scoreChanged' : 'finished', type: f.type });
  }

  // What the client can know, in the server's terms: the own hand, and per uid
  // the melds (type, card, cards), the discards and the score.
  known() {
    const me = this.seats[this.index(this.uid)];
    const seats = {};
    for (const s of this.seats) {
      if (!s.uid) continue;
      seats[s.uid] = {
        melds: (s.melds || []).map((m) => ({ type: m.type, card: m.card, cards: m.cards })),
        discards: s.discards || [],
        score: s.score || 0,
      };
    }
    return { hand: (me.cards || []).slice().sort((a, b) => a - b), seats };
  }
}

// The same facts from the room's own view of uid's table.
function serverKnown(view) {
  const seats = {};
  for (const s of view.seats) {
    if (!s.uid) continue;
    seats[s.uid] = {
      melds: s.melds.map((m) => ({ type: m.type, card: m.card, cards: m.cards })),
      discards: s.discards,
      score: s.score,
    };
  }
  return { hand: view.hand, seats };
}

module.exports = { BoardMirror, serverKnown };
