// The npm @pai-forge/riichi-mahjong package on the hands of rules_bench: its shanten
// calculation on the win-test hands and its acceptance list (getUkeire) on the wait
// hands. Its public calculateShanten takes 13 tiles at most (a 14-tile hand is refused as
// too many), so for a 14-tile hand it is given the first 13 tiles: the same three forms,
// one tile fewer. For comparing answers it also tells, for each 14-tile hand, whether the
// hand is complete in the sets-and-a-pair form: the first 13 tiles are one tile from
// complete and the 14th is among their acceptance.
// Usage: node riichi_mahjong_bench.mjs hands.json  (hands: {"win": [[kind...]...], "waits": [...]},
// kinds 0 to 33 as the package numbers them)
// Prints one JSON line: {"win_per_second", "waits_per_second", "complete": "0110...", "waits": [[kind...]...]},
// or {"skipped": reason}.
import fs from 'fs';
import path from 'path';
import {fileURLToPath} from 'url';

const here = path.dirname(fileURLToPath(import.meta.url));
let M;
try {
  M = await import(path.join(here, '..', 'node_modules', '@pai-forge', 'riichi-mahjong', 'dist', 'index.js'));
} catch (e) {
  console.log(JSON.stringify({skipped: '@pai-forge/riichi-mahjong not found (run scripts/setup)'}));
  process.exit(0);
}

const hands = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const win13 = hands.win.map((h) => ({closed: h.slice(0, 13), exposed: []}));
const waits13 = hands.waits.map((h) => ({closed: h, exposed: []}));

// Runs task over every hand, round after round, for about a second after a warm-up
// round; hands per second.
function rate(list, task) {
  let sink = 0;
  for (const h of list) sink += task(h);
  let count = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 1000000000n) {
    for (const h of list) sink += task(h);
    count += list.length;
    elapsed = process.hrtime.bigint() - start;
  }
  if (sink === 0.5) console.log(sink);
  return count / (Number(elapsed) / 1e9);
}

const shanten = (t) => M.calculateShanten(t).value;
const ukeire = (t) => M.getUkeire(t).length;

const complete = hands.win
  .map((h, i) => {
    if (M.calculateShanten(win13[i], false, false).value !== 0) return '0';
    return M.getUkeire(win13[i]).includes(h[13]) ? '1' : '0';
  })
  .join('');

console.log(JSON.stringify({
  win_per_second: rate(win13, shanten),
  waits_per_second: rate(waits13, ukeire),
  complete,
  waits: waits13.map((t) => M.getUkeire(t)),
}));
