'use strict';
// Voice messages on the HTTP host, kept in memory as the voice service's storage would:
//   POST /voice/upload?name=N  stores the request body (at most 1 MiB) under N, a plain name
//                              (letters, digits, '.', '_', '-', not starting with '.'), and
//                              answers {"url": "http://127.0.0.1:<port>/voice/N"}; 400 for
//                              another name, 413 for a larger body
//   GET  /voice/N              the stored bytes; 404 when nothing is stored under N
// Every upload and fetch is recorded by name, knob or not.
//
// Knobs, set through the control endpoint, each used by the next request of its kind only
// (a later one for the same kind replaces it):
//   /voiceKnob  {"next": "upload"|"download", "fault": F, "ms"?: N}
//     F "fail"     answered 500, nothing stored
//     F "stall"    answered after N ms (default: never)
//     F "drop"     the headers and half the answer, then the connection closes; nothing
//                  stored
//     F "nonHttp"  (uploads) stored, and answered with an address that is not http
//   /voiceFiles {"clear"?: true}  {"uploads": [names, in order], "fetches": {name: GETs}}
//                                 ("clear" also forgets the stored files and the knobs)

const { sendText } = require('./webhost');

const MAX_BYTES = 1024 * 1024;
const PLAIN_NAME = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/;
const KINDS = ['upload', 'download'];
const FAULTS = ['fail', 'stall', 'drop', 'nonHttp'];

function isPlainName(name) {
  return typeof name === 'string' && PLAIN_NAME.test(name);
}

function parseKnob(args) {
  if (!KINDS.includes(args.next)) throw new Error('"next" is "upload" or "download"');
  if (!FAULTS.includes(args.fault)) throw new Error('"fault" is one of ' + FAULTS.join(', '));
  if (args.fault === 'nonHttp' && args.next !== 'upload') throw new Error('"nonHttp" is a fault of uploads');
  const knob = { fault: args.fault };
  if (args.ms !== undefined) {
    if (args.fault !== 'stall' || !Number.isInteger(args.ms) || args.ms < 0) {
      throw new Error('"ms" goes with "stall", a whole number >= 0');
    }
    knob.ms = args.ms;
  }
  return knob;
}

function sendJson(res, status, value) {
  const text = JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

// A broken answer: a client cannot take it for a connection that died before answering,
// which it would try again.
function dropHalfway(res) {
  const text = 'voice knob: drop, the answer breaks off here';
  res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': Buffer.byteLength(text) });
  res.write(text.slice(0, text.length >> 1));
  res.socket.end(() => res.socket.destroy());
}

function create() {
  const files = new Map();
  const uploads = [];
  const fetches = new Map();
  const knobs = new Map();

  // Runs answer unless the kind's knob says otherwise; the knob is used up.
  const withKnob = (kind, req, res, answer) => {
    const knob = knobs.get(kind);
    knobs.delete(kind);
    if (!knob) return answer(false);
    if (knob.fault === 'fail') return sendText(res, 500, 'voice knob: fail');
    if (knob.fault === 'drop') return dropHalfway(res);
    if (knob.fault === 'nonHttp') return answer(true);
    if (knob.ms !== undefined) setTimeout(() => answer(false), knob.ms);
    return undefined;
  };

  const upload = (req, res, url) => {
    const name = url.searchParams.get('name');
    if (!isPlainName(name)) {
      sendText(res, 400, 'voice upload needs a plain "name"');
      return;
    }
    const chunks = [];
    let size = 0;
    let refused = false;
    req.on('data', (chunk) => {
      if (refused) return;
      size += chunk.length;
      if (size > MAX_BYTES) {
        refused = true;
        res.setHeader('Connection', 'close');
        sendText(res, 413, 'voice upload over ' + MAX_BYTES + ' bytes');
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (refused) return;
      uploads.push(name);
      withKnob('upload', req, res, (nonHttp) => {
        files.set(name, Buffer.concat(chunks));
        const base = nonHttp ? 'ftp://127.0.0.1:' : 'http://127.0.0.1:';
        sendJson(res, 200, { url: base + req.socket.localPort + '/voice/' + encodeURIComponent(name) });
      });
    });
  };

  const download = (req, res, name) => {
    fetches.set(name, (fetches.get(name) || 0) + 1);
    withKnob('download', req, res, () => {
      const body = files.get(name);
      if (!body) {
        sendText(res, 404, 'no voice file ' + name);
        return;
      }
      res.writeHead(200, { 'Content-Type': 'audio/amr', 'Content-Length': body.length });
      res.end(body);
    });
  };

  // Serves the voice routes; false for any other request.
  const handle = (req, res, url) => {
    if (url.pathname === '/voice/upload' && req.method === 'POST') {
      upload(req, res, url);
      return true;
    }
    if (url.pathname.startsWith('/voice/') && req.method === 'GET') {
      let name;
      try {
        name = decodeURIComponent(url.pathname.slice('/voice/'.length));
      } catch (e) {
        name = null;
      }
      if (!isPlainName(name)) sendText(res, 404, 'not found');
      else download(req, res, name);
      return true;
    }
    return false;
  };

  const commands = {
    voiceKnob(args) {
      const knob = parseKnob(args);
      knobs.set(args.next, knob);
      return { knob: Object.assign({ next: args.next }, knob) };
    },
    voiceFiles(args) {
      const result = { uploads: uploads.slice(), fetches: Object.fromEntries(fetches) };
      if (args.clear === true) {
        uploads.length = 0;
        fetches.clear();
        files.clear();
        knobs.clear();
      }
      return result;
    },
  };
  return { handle, commands };
}

module.exports = { create, isPlainName, MAX_BYTES };
