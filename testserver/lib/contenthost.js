'use strict';
// The content host: packed bundles as static files, GET /<platform>/<bundle name>, from
// the folder given by --content (as qemo-pack writes it). A path that is not plain parts
// ("..", ".", empty parts, backslashes, NUL) or that resolves outside the folder, through
// a link for instance, is answered 404 like a missing file.
//
// Knobs per path (the path without its leading "/", e.g. "Android/scenes/init"), kept
// until cleared, set through the control endpoint:
//   status: N                                   answer N with a short text body
//   stall: "start"                              accept the request, never answer
//   stall: {afterBytes: N}                      headers and N body bytes, then nothing
//   drop: {afterBytes: N}                       headers and N body bytes, then close
//   trickle: {bytesPerChunk: B, intervalMs: T}  B bytes every T ms
// A status or a stall from the start comes instead of the file; trickle combines with a
// stall or drop after N bytes. Every request is recorded by path, knobs or not.

const fs = require('fs');
const http = require('http');
const path = require('path');
const { sendText } = require('./webhost');

function plainParts(name) {
  if (name === '' || name.includes('\\') || name.includes('\0')) return false;
  return name.split('/').every((part) => part !== '' && part !== '.' && part !== '..');
}

function nonNegativeInteger(value, what) {
  if (!Number.isInteger(value) || value < 0) throw new Error(what + ' needs a whole number >= 0');
  return value;
}

function normalizePath(value) {
  if (typeof value !== 'string' || value === '') throw new Error('knob needs "path"');
  return value.replace(/^\/+/, '');
}

// Checks a knob set from the control endpoint; throws with the reason.
function parseKnob(args) {
  const knob = { path: normalizePath(args.path) };
  if (args.status !== undefined) {
    if (!Number.isInteger(args.status) || args.status < 100 || args.status > 999) {
      throw new Error('"status" needs an HTTP status code');
    }
    knob.status = args.status;
  }
  if (args.stall !== undefined) {
    if (args.stall === 'start') knob.stall = 'start';
    else if (args.stall && typeof args.stall === 'object') {
      knob.stall = { afterBytes: nonNegativeInteger(args.stall.afterBytes, 'stall.afterBytes') };
    } else throw new Error('"stall" is "start" or {afterBytes: N}');
  }
  if (args.drop !== undefined) {
    if (!args.drop || typeof args.drop !== 'object') throw new Error('"drop" is {afterBytes: N}');
    knob.drop = { afterBytes: nonNegativeInteger(args.drop.afterBytes, 'drop.afterBytes') };
  }
  if (args.trickle !== undefined) {
    const t = args.trickle;
    if (!t || typeof t !== 'object') throw new Error('"trickle" is {bytesPerChunk, intervalMs}');
    const bytesPerChunk = nonNegativeInteger(t.bytesPerChunk, 'trickle.bytesPerChunk');
    if (bytesPerChunk === 0) throw new Error('trickle.bytesPerChunk needs to be at least 1');
    knob.trickle = { bytesPerChunk, intervalMs: nonNegativeInteger(t.intervalMs, 'trickle.intervalMs') };
  }
  if (knob.stall && knob.drop) throw new Error('"stall" and "drop" exclude each other');
  return knob;
}

// Writes body up to the knob's byte limit, in trickle chunks when asked, then ends,
// stalls or drops.
function sendBody(req, res, body, knob) {
  const cut = knob.stall || knob.drop;
  const limit = cut ? Math.min(cut.afterBytes, body.length) : body.length;
  const chunk = knob.trickle ? knob.trickle.bytesPerChunk : Math.max(limit, 1);
  const interval = knob.trickle ? knob.trickle.intervalMs : 0;
  let sent = 0;
  let timer = null;
  req.socket.on('close', () => clearTimeout(timer));
  const finish = () => {
    if (knob.drop) {
      // Let the bytes already written leave before the connection goes.
      res.socket.end(() => res.socket.destroy());
    } else if (!knob.stall) {
      res.end();
    }
  };
  const next = () => {
    if (res.destroyed || req.socket.destroyed) return;
    if (sent >= limit) {
      finish();
      return;
    }
    const end = Math.min(sent + chunk, limit);
    res.write(body.subarray(sent, end));
    sent = end;
    if (sent >= limit) finish();
    else timer = setTimeout(next, interval);
  };
  next();
}

// opts: { contentDir } (null: every path is 404).
function create(opts) {
  const knobs = new Map();
  const fetches = new Map();
  const rootReal = opts.contentDir ? fs.realpathSync(opts.contentDir) : null;

  const resolveFile = (name, done) => {
    if (!rootReal || !plainParts(name)) {
      done(null);
      return;
    }
    const onReal = (err, real) => {
      if (err || !real.startsWith(rootReal + path.sep)) {
        done(null);
        return;
      }
      fs.stat(real, (statErr, st) => done(statErr || !st.isFile() ? null : real));
    };
    try {
      fs.realpath(path.join(rootReal, name), onReal);
    } catch (e) {
      done(null);
    }
  };

  const server = http.createServer((req, res) => {
    // The raw path: URL parsing would fold "a/../b" away, and such a path is refused.
    let name;
    try {
      name = decodeURIComponent(req.url.split('?')[0]).replace(/^\/+/, '');
    } catch (e) {
      sendText(res, 404, 'not found');
      return;
    }
    fetches.set(name, (fetches.get(name) || 0) + 1);
    if (req.method !== 'GET') {
      sendText(res, 405, 'GET only');
      return;
    }
    const knob = knobs.get(name) || {};
    if (knob.stall === 'start') return;
    if (knob.status !== undefined) {
      sendText(res, knob.status, 'status knob');
      return;
    }
    resolveFile(name, (file) => {
      if (!file) {
        sendText(res, 404, 'not found');
        return;
      }
      fs.readFile(file, (err, body) => {
        if (err) {
          sendText(res, 404, 'not found');
          return;
        }
        res.writeHead(200, {
          'Content-Type': 'application/octet-stream',
          'Content-Length': body.length,
        });
        // Headers leave at once, also when no body byte follows.
        res.flushHeaders();
        sendBody(req, res, body, knob);
      });
    });
  });

  // Control commands; each returns the answer object or throws.
  const commands = {
    contentKnob(args) {
      const knob = parseKnob(args);
      knobs.set(knob.path, knob);
      return { knob };
    },
    contentClear(args) {
      if (args.path !== undefined) knobs.delete(normalizePath(args.path));
      else knobs.clear();
      return { knobs: knobs.size };
    },
    contentFetches(args) {
      const result = { fetches: Object.fromEntries(fetches) };
      if (args.clear === true) fetches.clear();
      return result;
    },
  };
  return { server, commands };
}

module.exports = { create };
