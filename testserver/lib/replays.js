'use strict';
// Round records of private rooms as replay files: the table messages of one round, from
// its initial message to its result, as the recorder sees them (every tile; no decisions,
// no push counts, booleans as 0/1), encoded as one "recordData" {"records"} message by the
// framework's protobuf module with the schema config/recordProtos.json. A file is named
// "<record id>-<round>_qemo_1"; the text after its second-to-last '_' ("qemo_1") is the
// key under which "lobby.handler.getProtos" gives the schema.

const fs = require('fs');
const path = require('path');
const protobuf = require('pomelo-protobuf');

const MESSAGE = 'recordData';
const SCHEMA_KEY = 'qemo_1';
const SCHEMA_TEXT = fs.readFileSync(path.join(__dirname, '..', 'config', 'recordProtos.json'), 'utf8');
const SCHEMA = JSON.parse(SCHEMA_TEXT);

let parsed = null;
function ready() {
  if (!parsed) {
    parsed = protobuf.parse(SCHEMA);
    protobuf.setEncoderProtos(parsed);
    protobuf.setDecoderProtos(parsed);
  }
}

function fileName(recordId, round) {
  return recordId + '-' + round + '_' + SCHEMA_KEY;
}

// records: the round's table messages -> Buffer. Members the schema lacks are dropped.
function encode(records) {
  ready();
  return protobuf.encode(MESSAGE, { records });
}

function decode(bytes) {
  ready();
  return protobuf.decode(MESSAGE, bytes);
}

// The schema text for a key, or null.
function protosFor(key) {
  return key === SCHEMA_KEY ? SCHEMA_TEXT : null;
}

// Writes each replay [{round, records}] of the room into dir; -> the names written.
function write(dir, recordId, replays) {
  const names = [];
  for (const r of replays) {
    const name = fileName(recordId, r.round);
    fs.writeFileSync(path.join(dir, name), encode(r.records));
    names.push(name);
  }
  return names;
}

module.exports = { MESSAGE, SCHEMA_KEY, fileName, encode, decode, protosFor, write };
