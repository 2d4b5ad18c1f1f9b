'use strict';
// Routes "lobby.shareRewards.*".

const accounts = require('../../../../lib/accounts');
const roomCommands = require('../../../../lib/room_commands');

// The share-gift window's page: one reward a counted share earns, the image to share.
const SHARE_REWARDS = [{ icon: 'icon_roomcard', name: '房卡', amount: 1 }];
const SHARE_IMAGE_URL = 'http://127.0.0.1/share/qemo.png';
const SHARE_REWARD_CARDS = 1;

module.exports = function (app) {
  return new Handler(app);
};

function Handler(app) {
  this.app = app;
}

Handler.prototype.getInfo = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  next(null, shareInfo(profile));
};

function shareInfo(profile) {
  return {
    code: 200,
    shareSwicth: 1,
    shareTag: 1,
    shareTimes: profile.shareTimes,
    rewardsConfig: SHARE_REWARDS.map((r) => Object.assign({}, r)),
    imgURL: SHARE_IMAGE_URL,
    cmds: [],
  };
}

// The first counted share earns room cards; they come as a push of server commands, as a
// reward does when the share answer's own commands are not run.
function pushShareReward(app, session, profile) {
  profile.currency.PkCard = (Number(profile.currency.PkCard) || 0) + SHARE_REWARD_CARDS;
  const cmds = [roomCommands.currency({ PkCard: profile.currency.PkCard }), roomCommands.toast('获得房卡x' + SHARE_REWARD_CARDS)];
  app.get('channelService').pushMessageByUids('onCommands', { cmds }, [{ uid: session.uid, sid: session.frontendId }], (err) => {
    if (err) console.error('share reward push to ' + session.uid + ': ' + (err.message || err));
  });
}

Handler.prototype.share = function (msg, session, next) {
  const profile = accounts.sessionProfile(session);
  if (!profile) {
    next(null, { code: 401, cmds: [] });
    return;
  }
  profile.shareTimes += 1;
  if (profile.shareTimes === 1) pushShareReward(this.app, session, profile);
  next(null, { code: 200, shareTag: 1, shareTimes: profile.shareTimes, cmds: [] });
};
