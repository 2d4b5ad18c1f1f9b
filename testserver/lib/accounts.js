'use strict';
// The lobby server's accounts: one profile per guest device (or WeChat code), and the
// server tokens it issues for later logins. A token is the profile's key and an issue
// counter, signed with HMAC-SHA256 under the secret main.js hands every worker, so the
// server checks a token without keeping it; a token from another server run (another
// secret) or for a profile this run does not know is refused. One module instance per
// lobby worker; nothing is kept on disk. Credentials and identity data are never logged.

const crypto = require('crypto');

const profiles = new Map(); // key ("guest:<device>", "wx:<code>") -> profile
let nextUid = 10001;
let issued = 0;

function sign(secret, payload) {
  return crypto.createHmac('sha256', secret).update(payload).digest('base64url');
}

function issueToken(secret, key) {
  issued += 1;
  const payload = Buffer.from(JSON.stringify({ key, n: issued })).toString('base64url');
  return payload + '.' + sign(secret, payload);
}

// The profile key a token names, or null for a token this run did not issue.
function checkToken(secret, token) {
  if (typeof token !== 'string') return null;
  const dot = token.indexOf('.');
  if (dot <= 0) return null;
  const payload = token.slice(0, dot);
  const given = Buffer.from(token.slice(dot + 1));
  const expected = Buffer.from(sign(secret, payload));
  if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) return null;
  let key;
  try {
    key = JSON.parse(Buffer.from(payload, 'base64url').toString('utf8')).key;
  } catch (e) {
    return null;
  }
  return typeof key === 'string' && profiles.has(key) ? key : null;
}

function profileOf(key) {
  if (!profiles.has(key)) {
    const uid = nextUid++;
    profiles.set(key, {
      uid,
      social: { nickname: '游客' + uid, sex: 0, avatar: '' },
      identity: {},
      currency: { cash: 1000, luck: 0, PkCard: 10, practiceScore: 0 },
      level: { level: 1, exp: 0, nextExp: 100 },
      shareTimes: 0,
    });
  }
  return profiles.get(key);
}

// The profile of a player uid, else null (for the control commands).
function profileByUid(uid) {
  for (const profile of profiles.values()) {
    if (profile.uid === uid) return profile;
  }
  return null;
}

function playerInfo(profile) {
  return {
    uid: profile.uid,
    social: Object.assign({}, profile.social),
    identity: Object.assign({}, profile.identity),
    currency: Object.assign({}, profile.currency),
    level: Object.assign({}, profile.level),
  };
}

// The profile key of a login credential ("guest:<device>", "wx:<code>",
// "token:<server token>"); null when it is refused.
function loginKey(secret, credential) {
  if (typeof credential !== 'string') return null;
  for (const prefix of ['guest:', 'wx:']) {
    if (credential.startsWith(prefix) && credential.length > prefix.length) return credential;
  }
  if (credential.startsWith('token:')) return checkToken(secret, credential.slice('token:'.length));
  return null;
}

const PROFILE_SESSION_KEY = 'profileKey';

// The profile of a session that logged in, else null.
function sessionProfile(session) {
  const key = session.get(PROFILE_SESSION_KEY);
  return typeof key === 'string' && profiles.has(key) ? profiles.get(key) : null;
}

// Keeps the profile key (and the player's uid, for the game server) on the session.
function bindProfile(session, key, done) {
  session.set(PROFILE_SESSION_KEY, key);
  session.set('playerUid', profiles.get(key).uid);
  session.pushAll(done);
}

module.exports = {
  issueToken, checkToken, profileOf, profileByUid, playerInfo, loginKey, sessionProfile, bindProfile,
};
