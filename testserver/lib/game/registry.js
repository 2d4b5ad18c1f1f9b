'use strict';
// The rooms of one game server: by code, by user, and the matching of gold and
// practice rooms (a fresh room per match, robots in the other seats).
//
//   const rooms = createRegistry({seed, now, roomOptions})
//     seed         each room's seed is `${seed}/${n}` for the n-th room made, so a
//                  whole run is reproducible; roomOptions go to every createRoom
//   rooms.create(config, options?) -> a new room under a code no open room has
//   rooms.get(code) -> room or undefined;  rooms.roomOf(uid) -> the open room seating uid
//   rooms.match(roomType, uid, profile, config?) -> {room, result}: uid seated in a new
//                  room of that type (2 gold, 3 practice) filled with robots
//   rooms.remove(code);  rooms.sweep() drops rooms whose last round has ended
//   rooms.list() -> every room

const { createRoom } = require('./room');

function createRegistry({ seed = 'qemo', now, roomOptions = {} } = {}) {
  const byCode = new Map();
  let made = 0;

  const create = (config, options = {}) => {
    made++;
    const opts = Object.assign({}, roomOptions, options);
    if (now) opts.now = now;
    let room = createRoom(config, seed + '/' + made, opts);
    // Codes come from the room's seed; a clash with an open room takes the next seed.
    while (byCode.has(room.code)) {
      made++;
      room = createRoom(config, seed + '/' + made, opts);
    }
    byCode.set(room.code, room);
    return room;
  };

  return {
    create,
    get: (code) => byCode.get(String(code)),
    roomOf(uid) {
      for (const room of byCode.values()) if (!room.over && room.seatIndex(Number(uid)) >= 0) return room;
      return undefined;
    },
    match(roomType, uid, profile, config = {}) {
      const room = create(Object.assign({}, config, { roomType }));
      const result = room.join(uid, profile);
      while (room.addRobotSeat()) { /* every other seat */ }
      return { room, result };
    },
    remove: (code) => byCode.delete(String(code)),
    sweep() {
      for (const [code, room] of byCode) if (room.over) byCode.delete(code);
    },
    list: () => [...byCode.values()],
  };
}

module.exports = { createRegistry };
