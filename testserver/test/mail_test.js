'use strict';
// The lobby's mailboxes without the framework: seeding per player, pages after a mail id
// with the expired ones left out, reads and deletions by id, claims that credit once and
// answer the claimed ids with the new amounts and the rewards, and sent mails in front.
const test = require('node:test');
const assert = require('node:assert/strict');
const mail = require('../lib/mail');

const DAY = 24 * 3600 * 1000;
const NOW = 1767225600000;
const SCENARIO = {
  lobby: {
    mailPageSize: 2,
    mails: [
      { title: 'welcome', sender: 'sys', content: 'hi', keepDays: 7,
        attachments: [{ style: 'rp', icon: 'icon_roomcard@gift', name: '房卡', amount: 3 },
          { style: '', icon: 'icon_gold', name: '金币', amount: 500, currency: 'cash' }] },
      { title: 'notice', sender: 'ops', content: 'n', keepDays: 1 },
      { title: 'old', sender: 'ops', content: 'o', keepDays: 0.5 },
      { title: 'forever', sender: 'ops', content: 'f' },
    ],
  },
};
const titles = (answer) => answer.mails.map((m) => m.title);

test('pages run newest first after the last mail id and leave expired mails out', () => {
  mail.configure(SCENARIO);
  const first = mail.list(7, {}, NOW);
  assert.equal(first.code, 200);
  assert.deepEqual(titles(first), ['welcome', 'notice']);
  assert.deepEqual(first.mails[0], {
    _id: first.mails[0]._id, title: 'welcome', sender: 'sys', content: 'hi', state: 0, attachmentsState: 1,
    attachments: [{ style: 'rp', icon: 'icon_roomcard@gift', name: '房卡', amount: 3 },
      { style: '', icon: 'icon_gold', name: '金币', amount: 500 }],
    disableTime: NOW + 7 * DAY,
  }, 'the credited currency stays on the server');
  assert.equal(first.mails[1].attachmentsState, 0);
  const cases = [
    // [now, lastMailId (index into the box or a text), titles or code]
    [NOW, 1, ['old', 'forever']],
    [NOW + DAY, 0, ['forever'], 'a page after an expired mail skips it'],
    [NOW, 3, []],
    [NOW, 'gone', 404],
    [NOW, 12, 400],
  ];
  const box = mail.boxOf(7);
  for (const [now, last, want, why] of cases) {
    const lastMailId = typeof last === 'number' && last < box.length ? box[last]._id : last;
    const answer = mail.list(7, { lastMailId }, now);
    if (typeof want === 'number') assert.equal(answer.code, want, String(last));
    else assert.deepEqual(titles(answer), want, why || String(last));
  }
  assert.notEqual(mail.boxOf(8)[0]._id, box[0]._id, 'each player has mails of their own');
});

test('reads and deletions go by id; a claim credits once and answers what it claimed', () => {
  mail.configure(SCENARIO);
  const box = mail.boxOf(7, NOW);
  const [welcome, notice] = box;
  assert.equal(mail.read(7, { mailIds: [notice._id, 'nobody'] }).code, 200);
  assert.deepEqual(mail.boxOf(7).map((m) => m.state), [0, 1, 0, 0]);
  assert.equal(mail.read(7, { mailIds: [3] }).code, 400);

  const wallet = { cash: 1000, PkCard: 10 };
  const claimed = mail.claim(7, { mailIds: [notice._id, welcome._id] }, wallet);
  assert.deepEqual(claimed.mailIds, [welcome._id], 'a mail without attachments is not claimed');
  assert.deepEqual(wallet, { cash: 1500, PkCard: 13 });
  const [amounts, rewards] = claimed.cmds;
  assert.equal(amounts.type, 'currency');
  assert.deepEqual(amounts.doubleData, [{ key: 'PkCard', values: [13] }, { key: 'cash', values: [1500] }]);
  assert.equal(rewards.type, 'rewards');
  const str = (key) => rewards.strData.find((e) => e.key === key).values;
  assert.deepEqual(str('reward.icon'), ['icon_roomcard@gift', 'icon_gold']);
  assert.deepEqual(str('btn.text'), ['确定']);
  assert.deepEqual(str('btn.click'), ['window://name=GetItemsWindow/hide=1']);
  assert.deepEqual(rewards.intData.find((e) => e.key === 'reward.amount').values, [3, 500]);
  assert.deepEqual([welcome.state, welcome.attachmentsState], [1, 0]);

  const again = mail.claim(7, {}, wallet);
  assert.deepEqual([again.code, again.mailIds, again.cmds], [200, [], []], 'a second claim grants nothing');
  assert.deepEqual(wallet, { cash: 1500, PkCard: 13 });

  assert.equal(mail.remove(7, { mailIds: [welcome._id] }).code, 200);
  assert.deepEqual(mail.boxOf(7).map((m) => m.title), ['notice', 'old', 'forever']);
  assert.equal(mail.removeAll(7).code, 200);
  assert.deepEqual(mail.boxOf(7), []);
});

test('a claim of everything takes every waiting mail; a sent mail comes first', () => {
  mail.configure(SCENARIO);
  mail.boxOf(7, NOW);
  const sent = mail.send(7, { _id: 'gift', title: 'gift', keepDays: 1, attachments: [{ icon: 'i', name: 'n', amount: 1 }] }, NOW);
  assert.deepEqual([sent._id, sent.attachmentsState, sent.disableTime], ['gift', 1, NOW + DAY]);
  assert.throws(() => mail.send(7, { _id: 'gift' }, NOW), /already/);
  assert.throws(() => mail.send(7, null, NOW), /mail/);
  assert.deepEqual(titles(mail.list(7, {}, NOW)), ['gift', 'welcome']);
  const wallet = {};
  assert.deepEqual(mail.claim(7, {}, wallet).mailIds, ['gift', mail.boxOf(7)[1]._id]);
  assert.deepEqual(wallet, { PkCard: 4, cash: 500 });
  assert.equal(mail.claim(7, { mailIds: 'gift' }, wallet).code, 400);
});
