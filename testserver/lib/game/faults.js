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

const TABLE_ROUTES = new Set(['onGameRoomUpdated', 'onGameRoomAction']);

function createFaults() {
  const knobs = new Map();
  const silenced = new Set();
  const counts = new Map();
  let held = [];

  const statsOf = (uid) => {
    if (!counts.has(uid)) counts.set(uid, { dropped: 0, duplicated: 0, delayed: 0 });
    return counts.get(uid);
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
      const uid = Number(push.uid);
      if (silenced.has(uid)) return [];
      const k = knobs.get(uid);
      if (!k || !TABLE_ROUTES.has(push.route)) return [push];
      if (push.msg && push.msg.init && !k.includeInitial) return [push];
      const stats = statsOf(uid);
      if (k.drop > 0) {
        k.drop--;
        stats.dropped++;
        return [];
      }
      if (k.duplicate > 0) {
        k.duplicate--;
        stats.duplicated++;
        return [push, push];
      }
      if (k.delay > 0) {
        k.delay--;
        stats.delayed++;
        held.push({ at: nowMs + k.seconds * 1000, push });
        return [];
      }
      return [push];
    },
    due(nowMs) {
      const ready = held.filter((h) => h.at <= nowMs && !silenced.has(Number(h.push.uid)));
      held = held.filter((h) => h.at > nowMs);
      return ready.map((h) => h.push);
    },
    stats(uid) {
      return Object.assign({}, statsOf(Number(uid)));
    },
  };
}

module.exports = { createFaults, TABLE_ROUTES };
