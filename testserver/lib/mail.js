'use strict';
// The lobby's mailboxes, one per player uid, kept per lobby worker.
//   boxOf(uid) -> [mail]   the player's mailbox, newest first

const boxes = new Map(); // uid -> [mail]

function boxOf(uid) {
  if (!boxes.has(uid)) boxes.set(uid, []);
  return boxes.get(uid);
}

module.exports = { boxOf };
