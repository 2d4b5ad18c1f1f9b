'use strict';
// Fault knobs for the table messages to one user, as a pure filter that the
// connector side puts between the room and the pushes: drop, duplicate or delay
// the next N table messages ("onGameRoomUpdated", "onGameRoomAction"), or
// silence every push to the user. Initial messages ("init" true) pass untouched
// and do not count, unless the knob says includeInitial.
//
//   const faults = createFaults()
//   faults.set(uid, {drop?, duplicate?, delay?, seconds?, includeInitial?})
//                        drop/duplicate/delay: how many of the next table messages;
//                        seconds: how long a delayed one is held (default 1)
//   faults.silence(uid, on = true)
//   faults.clear(uid?)   one user's knobs, or everyone's
//   faults.pass(push, nowMs) -> the pushes to send now (none, one or two)
//   faults.due(nowMs)        -> held pushes whose time has come, in order
//   faults.stats(uid)        -> {dropped, duplicated, delayed} so far
//   A push is {uid, route, msg}, as the room returns them.
//
// A random knob, {random: {rate, seed?, seconds?}}, gives each later table message
// (initial ones aside, as above) the chance `rate` of one fault, drop, duplicate or
// delay (up to `seconds`, default 2) in equal parts, drawn from the seed; the counted
// knobs go first.
//
// The ledger tells a soak whether the client resynchronised for the gaps the knobs
// made and for nothing else. A gap is a table message the client lacks while a later
// one reached it: a dropped one, or a delayed one that a later message overtook. It
// is resolved once that message (resent or late) or an initial message is sent.
//   faults.synced(uid, room, action, serverCount, nowMs) -> "gap" | "idle" | "other":
//        files one "sync" action of uid in that room (room code text) against the
//        ledger, before the room answers it. "gap": the first message it lacks is a
//        gap (every gap it covers counts as asked for); "idle": nothing is missing
//        and no new table message went to uid for IDLE_MS (the board's own timer
//        asks every 10 s); "other": anything else.
//   faults.ledger(uid) -> {gaps: {made, asked, resolved}, open: [{room, count}],
//        syncs: {gap, idle, other}, others: [{pushCount, inited, serverCount, quietMs}]}

const { createRandom } = require('./random');

const TABLE_ROUTES = new Set(['onGameRoomUpdated', 'onGameRoomAction']);
// The board asks after 10 s without a new message; its clock and ours differ a little.
const IDLE_MS = 9500;
const OTHERS_KEPT = 20;
const KINDS = ['drop', 'duplicate', 'delay'];

// The push count of the message to its own user, or null.
function countOf(push) {
  const entries = push.msg && Array.isArray(push.msg.pushCounts) ? push.msg.pushCounts : [];
  const entry = entries.find((e) => e && Number(e.uid) === Number(push.uid));
  return entry && Number.isInteger(Number(entry.current)) ? Number(entry.current) : null;
}

function roomOf(push) {
  return push.msg && push.msg.id !== undefined ? String(push.msg.id) : '';
}

// {rate, seed?, seconds?} -> the random knob, or null.
function randomKnob(r, uid) {
  if (!r || typeof r !== 'object' || !(Number(r.rate) > 0)) return null;
  return {
    rate: Math.min(1, Number(r.rate)),
    rng: createRandom(r.seed === undefined ? 'faults/' + uid : r.seed),
    seconds: Number(r.seconds) > 0.1 ? Number(r.seconds) : 2,
  };
}

function createFaults() {
  const knobs = new Map();
  const silenced = new Set();
  const counts = new Map();
  const ledgers = new Map();
  let held = [];

  const statsOf = (uid) => {
    if (!counts.has(uid)) counts.set(uid, { dropped: 0, duplicated: 0, delayed: 0 });
    return counts.get(uid);
  };

  const ledgerOf = (uid) => {
    if (!ledgers.has(uid)) {
      ledgers.set(uid, {
        gaps: new Map(), // "room#count" -> {room, count, asked, resolved}
        newest: new Map(), // room -> the highest count sent
        quietSince: -Infinity, // when the last new table message went out
        syncs: { gap: 0, idle: 0, other: 0 },
        others: [],
      });
    }
    return ledgers.get(uid);
  };

  // Sent at least once: at most the newest count sent and no open gap.
  const delivered = (uid, room, count) => {
    const l = ledgerOf(uid);
    const g = l.gaps.get(room + '#' + count);
    return count <= (l.newest.get(room) || 0) && !(g && !g.resolved);
  };

  const gap = (uid, room, count) => {
    const l = ledgerOf(uid);
    const key = room + '#' + count;
    if (!l.gaps.has(key)) l.gaps.set(key, { room, count, asked: false, resolved: false });
  };

  // A table message on its way to the client: what it resolves, what it overtakes.
  const sent = (push, nowMs) => {
    if (!TABLE_ROUTES.has(push.route)) return;
    const uid = Number(push.uid);
    const l = ledgerOf(uid);
    const room = roomOf(push);
    const count = countOf(push);
    let fresh = false;
    if (push.msg && push.msg.init) {
      for (const g of l.gaps.values()) g.resolved = true;
      fresh = true;
    }
    if (count !== null) {
      for (const h of held) {
        const c = countOf(h.push);
        if (Number(h.push.uid) !== uid || roomOf(h.push) !== room || c === null || c >= count) continue;
        if (!delivered(uid, room, c)) gap(uid, room, c);
      }
      const g = l.gaps.get(room + '#' + count);
      if (g && !g.resolved) {
        g.resolved = true;
        fresh = true;
      }
      if (count > (l.newest.get(room) || 0)) {
        l.newest.set(room, count);
        fresh = true;
      }
    }
    if (fresh) l.quietSince = nowMs;
  };

  // One fault of the random knob for this message, or null.
  const drawn = (k) => {
    if (!k.random || k.random.rng.next() >= k.random.rate) return null;
    const kind = KINDS[k.random.rng.int(KINDS.length)];
    return { kind, seconds: kind === 'delay' ? 0.1 + k.random.rng.next() * (k.random.seconds - 0.1) : 0 };
  };

  const filter = (push, nowMs) => {
    const uid = Number(push.uid);
    if (silenced.has(uid)) return [];
    const k = knobs.get(uid);
    if (!k || !TABLE_ROUTES.has(push.route)) return [push];
    if (push.msg && push.msg.init && !k.includeInitial) return [push];
    const stats = statsOf(uid);
    const count = countOf(push);
    let fault = null;
    if (k.drop > 0) {
      k.drop--;
      fault = { kind: 'drop' };
    } else if (k.duplicate > 0) {
      k.duplicate--;
      fault = { kind: 'duplicate' };
    } else if (k.delay > 0) {
      k.delay--;
      fault = { kind: 'delay', seconds: k.seconds };
    } else {
      fault = drawn(k);
    }
    if (!fault) return [push];
    if (fault.kind === 'drop') {
      stats.dropped++;
      // A copy of a message the client already has is no gap.
      if (count !== null && !delivered(uid, roomOf(push), count)) gap(uid, roomOf(push), count);
      return [];
    }
    if (fault.kind === 'duplicate') {
      stats.duplicated++;
      return [push, push];
    }
    stats.delayed++;
    held.push({ at: nowMs + fault.seconds * 1000, push });
    return [];
  };

  return {
    set(uid, knob) {
      const k = knob || {};
      const n = (v) => Math.max(0, Math.floor(Number(v) || 0));
      knobs.set(Number(uid), {
        drop: n(k.drop),
        duplicate: n(k.duplicate),
        delay: n(k.delay),
        seconds: Number(k.seconds) > 0 ? Number(k.seconds) : 1,
        includeInitial: Boolean(k.includeInitial),
        random: randomKnob(k.random, uid),
      });
    },
    silence(uid, on = true) {
      if (on) silenced.add(Number(uid));
      else silenced.delete(Number(uid));
    },
    clear(uid) {
      if (uid === undefined) {
        knobs.clear();
        silenced.clear();
        held = [];
      } else {
        knobs.delete(Number(uid));
        silenced.delete(Number(uid));
        held = held.filter((h) => h.push.uid !== Number(uid));
      }
    },
    pass(push, nowMs) {
      const out = filter(push, nowMs);
      for (const p of out.slice(0, 1)) sent(p, nowMs);
      return out;
    },
    due(nowMs) {
      const ready = held.filter((h) => h.at <= nowMs && !silenced.has(Number(h.push.uid)));
      held = held.filter((h) => h.at > nowMs);
      for (const h of ready) sent(h.push, nowMs);
      return ready.map((h) => h.push);
    },
    stats(uid) {
      return Object.assign({}, statsOf(Number(uid)));
    },
    synced(uid, room, action, serverCount, nowMs) {
      const l = ledgerOf(Number(uid));
      const a = action && typeof action === 'object' ? action : {};
      const from = Number(a.pushCount);
      const inited = a.inited === true && Number.isInteger(from);
      let cause = 'other';
      if (inited && l.gaps.has(String(room) + '#' + (from + 1))) {
        cause = 'gap';
        for (const g of l.gaps.values()) if (g.room === String(room) && g.count > from && g.count <= serverCount) g.asked = true;
      } else if ((!inited || from === serverCount) && nowMs - l.quietSince >= IDLE_MS) {
        cause = 'idle';
      }
      l.syncs[cause]++;
      if (cause === 'other' && l.others.length < OTHERS_KEPT) {
        l.others.push({ pushCount: a.pushCount, inited: a.inited, serverCount, quietMs: nowMs - l.quietSince });
      }
      return cause;
    },
    ledger(uid) {
      const l = ledgerOf(Number(uid));
      const gaps = [...l.gaps.values()];
      return {
        gaps: {
          made: gaps.length,
          asked: gaps.filter((g) => g.asked).length,
          resolved: gaps.filter((g) => g.resolved).length,
        },
        open: gaps.filter((g) => !g.resolved).map((g) => ({ room: g.room, count: g.count })),
        syncs: Object.assign({}, l.syncs),
        others: l.others.map((o) => Object.assign({}, o)),
      };
    },
  };
}

module.exports = { createFaults, TABLE_ROUTES };
