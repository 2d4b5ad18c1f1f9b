'use strict';
// Who plays on a session, for the room routes. A session that logged in plays as its
// account (uid, nickname and currencies of lib/accounts.js); one that
// did not gets a player of its own for as long as the lobby worker runs, so that the
// client's tests of the table need no login. The lobby keeps the player uid on the
// session ("playerUid"), where the game server reads it.
//
//   players.ofSession(session, done)  lobby: done(err, player) with player
//                                     {uid, nickname, avatar, sex, currency}; currency
//                                     is the account's own object (amounts change in it)
//   players.uidOf(session)            any server: the player uid on the session, or 0
//   players.addressOf(session)        lobby: where the game server sends this session's
//                                     table pushes ({uid: its bound uid, sid: its frontend})

const accounts = require('./accounts');

const PLAYER_UID_KEY = 'playerUid';
const FIRST_UID = 50001;

const own = new Map(); // session uid -> player of a session without an account
let nextUid = FIRST_UID;

function uidOf(session) {
  const uid = Number(session.get(PLAYER_UID_KEY));
  return Number.isInteger(uid) && uid > 0 ? uid : 0;
}

function fromAccount(session) {
  const profile = accounts.sessionProfile(session);
  if (!profile) return null;
  const social = profile.social || {};
  return {
    uid: profile.uid,
    nickname: social.nickname,
    avatar: social.avatar,
    sex: social.sex,
    currency: profile.currency,
  };
}

function addressOf(session) {
  return { uid: String(session.uid || ''), sid: session.frontendId };
}

function ofSession(session, done) {
  const account = fromAccount(session);
  if (account) {
    done(null, account);
    return;
  }
  const key = String(session.uid || 'session-' + session.id);
  if (!own.has(key)) {
    const uid = nextUid++;
    own.set(key, { uid, nickname: '玩家' + uid, avatar: '', sex: 0, currency: { cash: 1000, PkCard: 10 } });
  }
  const player = own.get(key);
  if (uidOf(session) === player.uid) {
    done(null, player);
    return;
  }
  session.set(PLAYER_UID_KEY, player.uid);
  session.push(PLAYER_UID_KEY, (err) => done(err || null, player));
}

module.exports = { ofSession, uidOf, addressOf, PLAYER_UID_KEY };
