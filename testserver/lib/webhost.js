'use strict';
// The HTTP side: the gate "/gate/entry", a static file host and the voice messages'
// routes (lib/voicehost.js, its own knobs), the first two with fault knobs in the query
// string (the log store below aside):
//   ?status=N  answer status N with a short text body instead
//   ?stall=ms  wait ms before answering
//   ?drop=1    close the connection without any answer

const fs = require('fs');
const http = require('http');
const path = require('path');
const querystring = require('querystring');

function readBody(req, done) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => done(Buffer.concat(chunks).toString('utf8')));
  req.on('error', () => done(''));
}

function sendJson(res, status, value) {
  const text = JSON.stringify(value);
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
  });
  res.end(text);
}

function sendText(res, status, text) {
  res.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
  });
  res.end(text);
}

function parseForm(text, contentType) {
  if ((contentType || '').startsWith('application/json')) {
    try {
      return JSON.parse(text);
    } catch (e) {
      return { _unparsed: text };
    }
  }
  return Object.assign({}, querystring.parse(text));
}

function serveFile(res, filesDir, name) {
  if (!filesDir) {
    sendText(res, 404, 'no file folder given (--files)');
    return;
  }
  const root = path.resolve(filesDir);
  const file = path.resolve(root, name);
  if (file !== root && !file.startsWith(root + path.sep)) {
    sendText(res, 403, 'outside the file folder');
    return;
  }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      sendText(res, 404, 'not found: ' + name);
      return;
    }
    res.writeHead(200, {
      'Content-Type': 'application/octet-stream',
      'Content-Length': st.size,
    });
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  });
}

// The hosted log store's web tracking: GET /logstores/<store>/track?... keeps one line of
// the host it was addressed to, the store and the query's fields (decoded).
const LOG_STORE = /^\/logstores\/([^/]+)\/track$/;

function keepLogLine(req, url, record) {
  const match = LOG_STORE.exec(url.pathname);
  if (req.method !== 'GET' || !match) return false;
  let store;
  try {
    store = decodeURIComponent(match[1]);
  } catch (e) {
    store = match[1];
  }
  record.logLines.push({ host: req.headers.host || '', store, query: Object.fromEntries(url.searchParams) });
  return true;
}

// The payment provider's notice POST /pay/notify {"orderId", "sign"} (JSON or a form),
// answered with the lobby's status: 200 paid, 404 no such order, 409 refused or paid before.
function notifyPayment(req, res, payNotify) {
  if (req.method !== 'POST') {
    sendText(res, 405, 'POST only');
    return;
  }
  readBody(req, (text) => {
    const body = parseForm(text, req.headers['content-type']);
    payNotify({ orderId: body.orderId, sign: body.sign }).then(
      (result) => sendText(res, Number(result && result.status) || 500, ''),
      (err) => sendText(res, 500, String(err && err.message)));
  });
}

// opts: { payNotify: ({orderId, sign}) => Promise<{status}> (optional), gateAnswer: () => object, filesDir, record: {gateRequests, lastGateRequest, logLines},
//         voice: lib/voicehost.js's host (optional) }
function create(opts) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (opts.voice && opts.voice.handle(req, res, url)) return;
    const knobs = url.searchParams;
    const answer = () => {
      if (knobs.get('drop') === '1') {
        req.socket.destroy();
        return;
      }
      if (knobs.has('status')) {
        const status = Number(knobs.get('status'));
        sendText(res, status >= 100 && status <= 999 ? status : 500, 'status knob');
        return;
      }
      if (url.pathname === '/gate/entry') {
        readBody(req, (text) => {
          opts.record.gateRequests += 1;
          opts.record.lastGateRequest = parseForm(text, req.headers['content-type']);
          sendJson(res, 200, opts.gateAnswer());
        });
        return;
      }
      if (url.pathname === '/pay/notify' && opts.payNotify) {
        notifyPayment(req, res, opts.payNotify);
        return;
      }
      if (keepLogLine(req, url, opts.record)) {
        sendText(res, 200, '');
        return;
      }
      if (req.method === 'GET' && url.pathname.startsWith('/files/')) {
        let name;
        try {
          name = decodeURIComponent(url.pathname.slice('/files/'.length));
        } catch (e) {
          sendText(res, 400, 'bad file name');
          return;
        }
        serveFile(res, opts.filesDir, name);
        return;
      }
      sendText(res, 404, 'not found');
    };
    const stall = Number(knobs.get('stall')) || 0;
    if (stall > 0) {
      setTimeout(answer, stall);
    } else {
      answer();
    }
  });
  return server;
}

module.exports = { create, sendText };
