'use strict';
// The voice messages' routes of the HTTP host: uploads under plain names within 1 MiB,
// fetches of what was stored, the record of both, and the knobs that break the next one.
const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('http');
const voicehost = require('../lib/voicehost');
const webhost = require('../lib/webhost');

async function started(t) {
  const voice = voicehost.create();
  const server = webhost.create({ gateAnswer: () => ({}), filesDir: null, record: {}, voice });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  t.after(() => server.close());
  return { voice, base: 'http://127.0.0.1:' + server.address().port };
}

// -> {status, body (Buffer)} or {dropped: true}
function request(url, method, body) {
  return new Promise((resolve) => {
    const req = http.request(url, { method }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('error', () => {});
      res.on('close', () => resolve(res.complete ? { status: res.statusCode, body: Buffer.concat(chunks) } : { dropped: true }));
    });
    req.on('error', () => resolve({ dropped: true }));
    req.end(body);
  });
}

const upload = (base, name, body) => request(base + '/voice/upload?name=' + encodeURIComponent(name), 'POST', body);
const AMR = Buffer.from('#!AMR\n\x7c\x7c\x7c', 'latin1');

test('an upload is answered with its address, which serves the bytes, and both are recorded', async (t) => {
  const { voice, base } = await started(t);
  const sent = await upload(base, '7_1766000000123.amr', AMR);
  assert.equal(sent.status, 200);
  const { url } = JSON.parse(sent.body.toString());
  assert.equal(url, base + '/voice/7_1766000000123.amr');
  const got = await request(url, 'GET');
  assert.equal(got.status, 200);
  assert.deepEqual(got.body, AMR);
  assert.equal((await request(base + '/voice/none.amr', 'GET')).status, 404);
  assert.deepEqual(voice.commands.voiceFiles({ clear: true }),
    { uploads: ['7_1766000000123.amr'], fetches: { '7_1766000000123.amr': 1, 'none.amr': 1 } });
  assert.equal((await request(url, 'GET')).status, 404, 'clear forgets the files');
});

test('only plain names up to 1 MiB are stored', async (t) => {
  const { voice, base } = await started(t);
  const cases = [
    { name: '../evil.amr', status: 400 },
    { name: '..', status: 400 },
    { name: '.hidden', status: 400 },
    { name: 'a/b.amr', status: 400 },
    { name: 'a\\b.amr', status: 400 },
    { name: '', status: 400 },
    { name: 'a b.amr', status: 400 },
    { name: 'big.amr', status: 413, body: Buffer.alloc(voicehost.MAX_BYTES + 1) },
    { name: 'edge.amr', status: 200, body: Buffer.alloc(voicehost.MAX_BYTES) },
  ];
  for (const c of cases) {
    const answer = await upload(base, c.name, c.body || AMR);
    assert.equal(answer.status, c.status, JSON.stringify(c.name));
  }
  assert.deepEqual(voice.commands.voiceFiles({}).uploads, ['edge.amr']);
  // A fetch by a name that is not plain is no fetch.
  assert.equal((await request(base + '/voice/..%2Fevil.amr', 'GET')).status, 404);
  assert.deepEqual(voice.commands.voiceFiles({}).fetches, {});
});

test('a knob breaks the next request of its kind only', async (t) => {
  const { voice, base } = await started(t);
  await upload(base, 'kept.amr', AMR);
  const cases = [
    { knob: { next: 'upload', fault: 'fail' }, run: () => upload(base, 'x.amr', AMR), expect: (a) => a.status === 500 },
    { knob: { next: 'upload', fault: 'drop' }, run: () => upload(base, 'x.amr', AMR), expect: (a) => a.dropped },
    {
      knob: { next: 'upload', fault: 'nonHttp' },
      run: () => upload(base, 'x.amr', AMR),
      expect: (a) => a.status === 200 && JSON.parse(a.body).url.startsWith('ftp://'),
    },
    {
      knob: { next: 'upload', fault: 'stall', ms: 50 },
      run: () => upload(base, 'x.amr', AMR),
      expect: (a) => a.status === 200 && JSON.parse(a.body).url.startsWith('http://'),
    },
    { knob: { next: 'download', fault: 'fail' }, run: () => request(base + '/voice/kept.amr', 'GET'), expect: (a) => a.status === 500 },
    { knob: { next: 'download', fault: 'drop' }, run: () => request(base + '/voice/kept.amr', 'GET'), expect: (a) => a.dropped },
  ];
  for (const c of cases) {
    voice.commands.voiceKnob(c.knob);
    assert.ok(c.expect(await c.run()), JSON.stringify(c.knob));
    const after = await c.run();
    assert.equal(after.status, 200, 'used up: ' + JSON.stringify(c.knob));
  }
  for (const bad of [{ next: 'download', fault: 'nonHttp' }, { next: 'upload', fault: 'slow' }, { next: 'x', fault: 'fail' },
    { next: 'upload', fault: 'fail', ms: 5 }]) {
    assert.throws(() => voice.commands.voiceKnob(bad), undefined, JSON.stringify(bad));
  }
});
