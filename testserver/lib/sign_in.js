'use strict';
// The lobby's daily sign-in: one state per player uid ({isSign, signCount}) over the
// scenario's cycle ("signIn": {"signConfig": [{"name", "amount", "currency"?}]}, a week of
// coins when absent). Signing in takes the reward of entry signCount once a day and
// answers it as a "currency" command; the control commands begin a new day and set a
// player's state. One module instance per lobby worker; nothing is kept on disk.
//
//   configure(scenario)            the cycle of the scenario
//   info(uid) -> answer            {"code": 200, "signInfo": {"isSign", "signCount"}, "conf": {"signConfig"}}
//   signIn(uid, currency) -> answer  the same after signing today in; currency is the
//                                  player's own object (the reward is added to it)
//   commands.signDay({"uid"?})     a new day for that player, or for every player
//   commands.signState({"uid", "isSign", "signCount"})

const { currency } = require('./room_commands');

const DEFAULT_CURRENCY = 'cash';
const DEFAULT_CYCLE = [100, 200, 300, 400, 500, 600, 1000].map((amount) => ({ name: '金币', amount }));

let cycle = DEFAULT_CYCLE;
const states = new Map(); // uid -> {isSign, signCount}

function configure(scenario) {
  const conf = scenario && scenario.signIn;
  cycle = conf && Array.isArray(conf.signConfig) && conf.signConfig.length > 0 ? conf.signConfig : DEFAULT_CYCLE;
  states.clear();
}

function stateOf(uid) {
  if (!states.has(uid)) states.set(uid, { isSign: 0, signCount: 0 });
  return states.get(uid);
}

function answer(uid, cmds = []) {
  const state = stateOf(uid);
  return {
    code: 200,
    signInfo: { isSign: state.isSign, signCount: state.signCount },
    conf: { signConfig: cycle.map((entry) => ({ name: entry.name, amount: entry.amount })) },
    cmds,
  };
}

function info(uid) {
  return answer(uid);
}

function signIn(uid, wallet) {
  const state = stateOf(uid);
  if (state.isSign === 1 || state.signCount >= cycle.length) return answer(uid);
  const entry = cycle[state.signCount];
  const key = typeof entry.currency === 'string' ? entry.currency : DEFAULT_CURRENCY;
  wallet[key] = (Number(wallet[key]) || 0) + Number(entry.amount);
  state.isSign = 1;
  state.signCount += 1;
  return answer(uid, [currency({ [key]: wallet[key] })]);
}

function uidArg(args, required) {
  if (args.uid === undefined && !required) return null;
  const uid = Number(args.uid);
  if (!Number.isInteger(uid) || uid <= 0) throw new Error('needs "uid" (a player uid)');
  return uid;
}

// A new day: today open again; a finished cycle starts over.
function newDay(state) {
  state.isSign = 0;
  if (state.signCount >= cycle.length) state.signCount = 0;
}

const commands = {
  signDay(args) {
    const uid = uidArg(args, false);
    if (uid === null) states.forEach(newDay);
    else newDay(stateOf(uid));
    return { players: uid === null ? states.size : 1 };
  },
  signState(args) {
    const uid = uidArg(args, true);
    const isSign = Number(args.isSign);
    const signCount = Number(args.signCount);
    if (isSign !== 0 && isSign !== 1) throw new Error('needs "isSign" 0 or 1');
    if (!Number.isInteger(signCount) || signCount < 0 || signCount > cycle.length) {
      throw new Error('needs "signCount" from 0 to ' + cycle.length);
    }
    states.set(uid, { isSign, signCount });
    return { signInfo: { isSign, signCount } };
  },
};

module.exports = { configure, info, signIn, commands, COMMANDS: new Set(Object.keys(commands)) };
