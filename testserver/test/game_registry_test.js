'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { createRegistry } = require('../lib/game');

test('rooms by code and by user; a match seats the user among robots; a whole run repeats from its seed', () => {
  const run = () => {
    const rooms = createRegistry({ seed: 's', now: () => 0 });
    const a = rooms.create({ maxRound: 1 });
    const b = rooms.create({ maxRound: 1 });
    assert.notEqual(a.code, b.code);
    assert.equal(rooms.get(a.code), a);
    assert.equal(a.join(5, { nickname: 'five' }).code, 200);
    assert.equal(rooms.roomOf(5), a);
    const { room, result } = rooms.match(2, 6, { nickname: 'six' });
    assert.equal(result.code, 200);
    assert.equal(room.config.roomType, 2);
    assert.deepEqual(room.seats.map((s) => s.robot), [false, true, true, true]);
    assert.equal(rooms.roomOf(6), room);
    room.act(6, 'takeOver', {});
    room.act(6, 'ready', {});
    assert.ok(room.over, 'robots and a taken-over user finish a one-round room');
    assert.equal(rooms.roomOf(6), undefined);
    rooms.sweep();
    assert.deepEqual(rooms.list(), [a, b]);
    return [a.code, b.code, room.code, room.totals];
  };
  assert.deepEqual(run(), run());
});
