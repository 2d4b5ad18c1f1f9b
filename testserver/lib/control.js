'use strict';
// Control endpoint for tests: POST /<command> with a JSON body (may be empty).
//   /push     {"route": R, "msg": {...}, "uid"?: U}  push to every session or to uid U
//   /kick     {"uid"?: U, "reason"?: "kick"}          kick every session or those of U
//   /silence  {"uid"?: U}                             existing connections go silent
//   /notifies {"clear"?: true}                        notifies received so far
//   /stats    {}                                      sessions (with the heartbeats answered),
//                                                     request counts, handshake users, gate hits
//   /contentKnob    {"path": P, "status"?, "stall"?, "drop"?, "trickle"?}  content host knobs
//                   for path P (replacing earlier ones), see lib/contenthost.js
//   /contentClear   {"path"?: P}                      clears P's knobs, or every knob
//   /contentFetches {"clear"?: true}                  {"fetches": {path: requests}} so far
//   /replayKnob     {"name", "status"?, "stall"?, "drop"?, "trickle"?}  knobs of the replay
//                   file "/replays/<name>" on the replay host, as /contentKnob's
//   /replayClear    {"name"?}                         clears that file's knobs, or every one
//   /replayFetches  {"clear"?: true}                  {"fetches": {"replays/<name>": requests}}
//   /voiceKnob      {"next": "upload"|"download", "fault", "ms"?}  the next voice upload or
//                   download fails, stalls, drops or (uploads) gets a non-http URL, see
//                   lib/voicehost.js
//   /voiceFiles     {"clear"?: true}                  {"uploads": [names], "fetches": {name: GETs}}
//   /tableFault   {"uid", "drop"?, "duplicate"?, "delay"?, "seconds"?, "includeInitial"?}
//                 the next N table messages to player uid dropped, sent twice or held
//                 "seconds" (1); initial ones only with "includeInitial"; "random":
//                 {"rate", "seed"?, "seconds"?} a fault by chance on each later one
//   /tableSilence {"uid", "on"?: true}                no table push to that player while on
//   /tableClear   {"uid"?}                            forgets that player's knobs, or all
//   /tableView    {"uid", "room"?, "round"?}          {"room", "recordId", "view", "pushCount", "faults",
//                                                     "ledger"}: the game server's own view of the
//                                                     table (at that round's end with "round"), and
//                                                     the gaps the faults made and the syncs received
//   /tableRooms   {}                                  {"rooms": [{code, config, over, seats}]}
//   /tableChat    {"uid", "entry"}                    relays the chat entry as that player's own
//                                                     ({type, key?, url?, fileName?, duration?}), with
//                                                     the room's counters
//   /tableEmoji   {"uid", "from", "type", "target"}  in player uid's room the seated user "from"
//                                                     throws the emoji at user "target"
//   /signDay      {"uid"?}                          a new day of the sign-in for that player, or all
//   /signState    {"uid", "isSign", "signCount"}    sets that player's sign-in state
//   /gps      {"uid"}                                 {"fixes", "last"}: the location fixes that player
//                                                     sent ("lobby.gps.update"), oldest first
//   /logLines {"clear"?: true}                        {"lines": [{host, store, query}]}: what reached
//                                                     the log store on the HTTP host
//   /routeFault {"route", "code", "count"?}            the next "count" requests on that route (all
//                                                     until count 0 clears it) answered {"code"}
//                                                     by the connector, see lib/route_faults.js
//   /lobbyView  {"uid"}                            {"uid", "currency", "mails", "stock", "orders", "eggs",
//                                                     "ads"}: that logged-in player's currencies and
//                                                     mailbox in the lobby, market stock and orders, egg
//                                                     statistics and advert reports
//   /lobbyFault {"route", "code"?, "drop"?, "count"?}  the next "count" (1) answers on that lobby
//                                                     route are {"code"} with no data, or none with
//                                                     "drop"; the handler does not run; count 0
//                                                     clears it, see lib/lobby_faults.js
//   /mailSend   {"uid", "mail"}                     {"mail"}: a new mail in front of that player's
//                                                     mailbox, see lib/mail.js
//   /rankShift {"days"}                             rounds that end from now on count for the day
//                                                     that many days from today (-1: yesterday),
//                                                     see lib/standings.js
//   /stop     {}                                      the whole process exits at once
// Every answer is JSON with "ok".

const http = require('http');

// run(cmd, args) -> Promise<object>; stop() ends the process.
function create(run, stop) {
  return http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const send = (status, value) => {
        const text = JSON.stringify(value);
        res.writeHead(status, {
          'Content-Type': 'application/json; charset=utf-8',
          'Content-Length': Buffer.byteLength(text),
        });
        res.end(text);
        return res;
      };
      let args = {};
      const text = Buffer.concat(chunks).toString('utf8').trim();
      if (text !== '') {
        try {
          args = JSON.parse(text);
        } catch (e) {
          send(400, { ok: false, error: 'body is not JSON' });
          return;
        }
      }
      if (args === null || typeof args !== 'object' || Array.isArray(args)) {
        send(400, { ok: false, error: 'body must be a JSON object' });
        return;
      }
      const cmd = new URL(req.url, 'http://127.0.0.1').pathname.replace(/^\/+/, '');
      if (cmd === 'stop') {
        send(200, { ok: true }).on('finish', stop);
        return;
      }
      run(cmd, args).then(
        (result) => send(200, Object.assign({ ok: true }, result)),
        (err) => send(400, { ok: false, error: String(err && err.message ? err.message : err) }));
    });
  });
}

module.exports = { create };
