'use strict';
// The lobby's daily sign-in without the framework: a day counts once, its reward is the
// cycle's entry at the days signed so far, a new day opens the next, and the control
// commands refuse states outside the cycle.
const test = require('node:test');
const assert = require('node:assert/strict');
const signIn = require('../lib/sign_in');

const SCENARIO = {
  signIn: { signConfig: [{ name: '金币', amount: 100 }, { name: '房卡', amount: 2, currency: 'PkCard' }] },
};
const cmdAmount = (answer, key) => {
  const cmd = answer.cmds.find((c) => c.type === 'currency');
  const entry = cmd && cmd.doubleData.find((e) => e.key === key);
  return entry ? entry.values[0] : undefined;
};

test('each day signs once, pays the day\'s entry and wraps after the cycle', () => {
  signIn.configure(SCENARIO);
  const wallet = { cash: 1000, PkCard: 10 };
  assert.deepEqual(signIn.info(7).signInfo, { isSign: 0, signCount: 0 });
  assert.deepEqual(signIn.info(7).conf.signConfig, [{ name: '金币', amount: 100 }, { name: '房卡', amount: 2 }]);
  const steps = [
    // [action, signInfo after it, wallet after it, the currency command's amount]
    ['sign', { isSign: 1, signCount: 1 }, { cash: 1100, PkCard: 10 }, ['cash', 1100]],
    ['sign', { isSign: 1, signCount: 1 }, { cash: 1100, PkCard: 10 }, null],
    ['day', { isSign: 0, signCount: 1 }, { cash: 1100, PkCard: 10 }, null],
    ['sign', { isSign: 1, signCount: 2 }, { cash: 1100, PkCard: 12 }, ['PkCard', 12]],
    ['day', { isSign: 0, signCount: 0 }, { cash: 1100, PkCard: 12 }, null],
  ];
  for (const [action, info, after, paid] of steps) {
    const answer = action === 'sign' ? signIn.signIn(7, wallet) : (signIn.commands.signDay({ uid: 7 }), signIn.info(7));
    assert.deepEqual(answer.signInfo, info, action);
    assert.deepEqual(wallet, after, action);
    if (paid) assert.equal(cmdAmount(answer, paid[0]), paid[1]);
    else assert.deepEqual(answer.cmds, []);
  }
  // Another player keeps a state of their own.
  assert.deepEqual(signIn.info(8).signInfo, { isSign: 0, signCount: 0 });
});

test('the state command sets a player within the cycle and refuses the rest', () => {
  signIn.configure(SCENARIO);
  assert.deepEqual(signIn.commands.signState({ uid: 7, isSign: 0, signCount: 1 }).signInfo, { isSign: 0, signCount: 1 });
  assert.deepEqual(signIn.info(7).signInfo, { isSign: 0, signCount: 1 });
  for (const bad of [{ isSign: 0, signCount: 1 }, { uid: 7, isSign: 2, signCount: 0 }, { uid: 7, isSign: 0, signCount: 3 },
    { uid: 'x', isSign: 0, signCount: 0 }]) {
    assert.throws(() => signIn.commands.signState(bad), JSON.stringify(bad));
  }
  signIn.commands.signState({ uid: 9, isSign: 1, signCount: 2 });
  assert.equal(signIn.commands.signDay({}).players, 2);
  assert.deepEqual(signIn.info(9).signInfo, { isSign: 0, signCount: 0 });
  // Without a cycle in the scenario a week of coins.
  signIn.configure({});
  assert.equal(signIn.info(7).conf.signConfig.length, 7);
});
