'use strict';
// The lobby's activities and advert reports, kept per lobby worker.
//
// Scenario (optional): "activities": {"list": [{"title", "order", "background", "content"?,
// "buttons"?: [{"text", "click"}]}], "adsReward": coins} (no activities when absent; 100
// coins for a watched advert). Texts may name the ports ("$http").
//
//   configure(scenario)
//   list(msg) -> "lobby.handler.getActivities" answer: 200 with the list and this run's
//       "ver"; 201 (no list) when msg.ver is that version already
//   badge() -> the "badge" command the lobby entry carries while there are activities, or null
//   showed(profile, msg) -> "lobby.ads.showed" answer: the report kept; result 2 (watched to
//       the end) grants the coins, told by a "currency" command and a toast
//   reportsOf(uid) -> [results], oldest first

const { currency, toast } = require('./room_commands');

const BADGE_KEY = 'activity';
const WATCHED = 2;
const DEFAULT_ADS_REWARD = 100;

let activities = [];
let adsReward = DEFAULT_ADS_REWARD;
// Unique to this server run: a client's cached list from another run is never current.
const VERSION = (Date.now() % 1000000000) + 1;
const reports = new Map(); // uid -> [result]

function object(value) {
  return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

function configure(scenario) {
  const conf = object(scenario && scenario.activities);
  activities = conf && Array.isArray(conf.list) ? conf.list.filter(object) : [];
  adsReward = conf && Number(conf.adsReward) > 0 ? Number(conf.adsReward) : DEFAULT_ADS_REWARD;
  reports.clear();
}

function list(msg) {
  if (msg && msg.ver === VERSION) return { code: 201, ver: VERSION, cmds: [] };
  return { code: 200, ver: VERSION, activities: JSON.parse(JSON.stringify(activities)), cmds: [] };
}

function badge() {
  if (activities.length === 0) return null;
  return {
    type: 'badge',
    strData: [{ key: 'key', values: [BADGE_KEY] }],
    intData: [{ key: 'value', values: [1] }, { key: 'valueType', values: [0] }],
  };
}

function reportsOf(uid) {
  return (reports.get(uid) || []).slice();
}

// {"result": 0..3}; anything else is refused (400) and not kept.
function showed(profile, msg) {
  const result = msg && msg.result;
  if (!Number.isInteger(result) || result < 0 || result > 3) return { code: 400, cmds: [] };
  if (!reports.has(profile.uid)) reports.set(profile.uid, []);
  reports.get(profile.uid).push(result);
  if (result !== WATCHED) return { code: 200, cmds: [] };
  profile.currency.cash = (Number(profile.currency.cash) || 0) + adsReward;
  return { code: 200, cmds: [currency({ cash: profile.currency.cash }), toast('观看广告获得' + adsReward + '金币')] };
}

module.exports = { VERSION, configure, list, badge, showed, reportsOf };
