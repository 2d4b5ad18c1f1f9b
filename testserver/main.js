'use strict';
// Test peer for the client: a real pomelo 2.2.7 cluster (master, two connector
// servers and the backends "lobby" and "game", each a worker thread of this one
// process; the framework routes "lobby.*" and "game.*" to the backends; the lobby
// logs guests in and issues the tokens of later logins, see lib/accounts.js), the
// HTTP gate and file host, a control endpoint and a "mute" TCP port.
//
//   node testserver/main.js [--scenario NAME|FILE.json] [--heartbeat SEC]
//                           [--files DIR] [--content DIR] [--connector-port P]
//                           [--verbose]
//
// Everything listens on 127.0.0.1, on ports free at start (the JSON connector on
// P when given, so that a restarted server is found where the last one was). When ready it
// prints one JSON line to stdout and nothing else there:
//   {"ready":true,"connector":P,"connectorProtobuf":P,"content":P,"replays":P,"control":P,"http":P,"mute":P,"pid":N}
//   connector          hybrid connector (TCP), route dictionary, JSON bodies
//   connectorProtobuf  hybrid connector (TCP), route dictionary and protobuf
//   content            bundles from --content DIR, see lib/contenthost.js
//   control            control endpoint, see lib/control.js
//   http               "/gate/entry", "/files/<name>", the log store
//                      "/logstores/<store>/track", "/voice/..." and the payment notice
//                      "/pay/notify" (to the lobby, lib/market.js), see lib/webhost.js and
//                      lib/voicehost.js
//   mute               accepts TCP connections and never answers
// Logs go to stderr (warnings; --verbose adds pomelo's info lines).
// It exits on SIGTERM, SIGINT, SIGHUP, the control command "stop", and when
// stdin reaches its end (unless stdin is a terminal), so keep a pipe open.

const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { Worker } = require('worker_threads');
const contenthost = require('./lib/contenthost');
const control = require('./lib/control');
const lobbyControl = require('./lib/lobby_control');
const signIn = require('./lib/sign_in');
const tableControl = require('./lib/table_control');
const voicehost = require('./lib/voicehost');
const webhost = require('./lib/webhost');

const HOST = '127.0.0.1';
const HERE = __dirname;

function die(message) {
  process.stderr.write('testserver: ' + message + '\n');
  shutdown(1);
}

function parseArgs(argv) {
  const opts = { scenario: 'default', heartbeat: 3, files: null, content: null, connectorPort: 0, verbose: false };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(arg + ' needs a value');
      return argv[++i];
    };
    if (arg === '--scenario') opts.scenario = value();
    else if (arg === '--heartbeat') opts.heartbeat = Number(value());
    else if (arg === '--files') opts.files = path.resolve(value());
    else if (arg === '--content') opts.content = path.resolve(value());
    else if (arg === '--connector-port') opts.connectorPort = Number(value());
    else if (arg === '--verbose') opts.verbose = true;
    else throw new Error('unknown argument ' + arg);
  }
  if (!(opts.heartbeat > 0)) throw new Error('--heartbeat needs a positive number of seconds');
  if (!(Number.isInteger(opts.connectorPort) && opts.connectorPort >= 0 && opts.connectorPort < 65536)) {
    throw new Error('--connector-port needs a port number');
  }
  return opts;
}

// A scenario's "extends" names another whose members it takes where it has none of its
// own; objects are merged member by member, anything else replaces.
function mergeInto(base, over) {
  const merged = Object.assign({}, base);
  for (const [key, value] of Object.entries(over)) {
    const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
    merged[key] = isObject(value) && isObject(base[key]) ? mergeInto(base[key], value) : value;
  }
  return merged;
}

function loadScenario(name, depth = 0) {
  const file = name.endsWith('.json') ? path.resolve(name)
    : path.join(HERE, 'scenarios', name + '.json');
  let scenario = JSON.parse(fs.readFileSync(file, 'utf8'));
  if (typeof scenario.extends === 'string') {
    if (depth > 8) throw new Error('scenario ' + name + ': "extends" goes round in circles');
    const base = loadScenario(scenario.extends, depth + 1);
    delete scenario.extends;
    scenario = mergeInto(base, scenario);
  }
  scenario.gate = scenario.gate || {};
  scenario.entry = scenario.entry || { code: 200, cmds: [] };
  return scenario;
}

// Scenario texts "$connector", "$connectorProtobuf", "$http" and "$content" stand
// for the ports chosen at start: a text that is only the name becomes the number,
// a name inside a longer text ("http://127.0.0.1:$content") is replaced in it.
function resolvePorts(value, ports) {
  if (typeof value === 'string' && value.startsWith('$') && ports[value.slice(1)] !== undefined) {
    return ports[value.slice(1)];
  }
  if (typeof value === 'string') {
    return value.replace(/\$([A-Za-z]+)/g, (whole, name) => (ports[name] !== undefined ? String(ports[name]) : whole));
  }
  if (Array.isArray(value)) return value.map((v) => resolvePorts(v, ports));
  if (value && typeof value === 'object') {
    const out = {};
    for (const k of Object.keys(value)) out[k] = resolvePorts(value[k], ports);
    return out;
  }
  return value;
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, HOST, () => resolve(server.address().port));
  });
}

async function freePort() {
  const probe = net.createServer();
  const port = await listen(probe);
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// ---- run folder: pomelo reads its configuration from <base>/config ----

let runDir = null;

function removeRunDir() {
  if (!runDir) return;
  try {
    fs.unlinkSync(path.join(runDir, 'app'));
  } catch (e) { /* not made yet */ }
  fs.rmSync(runDir, { recursive: true, force: true });
  runDir = null;
}

function readConfig(name) {
  return JSON.parse(fs.readFileSync(path.join(HERE, 'config', name), 'utf8'));
}

function makeRunDir(ports, verbose) {
  runDir = fs.mkdtempSync(path.join(os.tmpdir(), 'qemo-testserver-'));
  const config = path.join(runDir, 'config');
  fs.mkdirSync(config);
  fs.symlinkSync(path.join(HERE, 'app'), path.join(runDir, 'app'), 'dir');
  for (const name of ['dictionary.json', 'serverProtos.json', 'clientProtos.json']) {
    fs.copyFileSync(path.join(HERE, 'config', name), path.join(config, name));
  }
  const log4js = readConfig('log4js.json');
  if (verbose) log4js.levels['[all]'] = 'INFO';
  fs.writeFileSync(path.join(config, 'log4js.json'), JSON.stringify(log4js));

  const master = readConfig('master.json');
  master.development.port = ports.master;
  fs.writeFileSync(path.join(config, 'master.json'), JSON.stringify(master));

  const servers = readConfig('servers.json');
  for (const s of servers.development.connector) {
    s.clientPort = s.protobuf ? ports.connectorProtobuf : ports.connector;
  }
  // Every server, frontend or not, answers the others' remote calls on its own port.
  const types = Object.keys(servers.development);
  for (const type of types) {
    for (const s of servers.development[type]) s.port = ports.remote.shift();
  }
  fs.writeFileSync(path.join(config, 'servers.json'), JSON.stringify(servers));
  const backends = types.filter((t) => t !== 'connector')
    .map((type) => servers.development[type].map((server) => ({ server, type })));
  return { master: master.development, connectors: servers.development.connector, backends: [].concat(...backends) };
}

function serverCount() {
  const servers = readConfig('servers.json').development;
  return Object.keys(servers).reduce((n, type) => n + servers[type].length, 0);
}

// ---- pomelo servers as worker threads ----

const workers = [];
let shuttingDown = false;
let nextRequestId = 1;
const pending = new Map();

function startServer(server, serverType, extraArgs, workerData) {
  const argv = ['env=development', 'serverType=' + serverType].concat(extraArgs);
  for (const key of Object.keys(server)) argv.push(key + '=' + server[key]);
  const worker = new Worker(path.join(HERE, 'app.js'), {
    argv, workerData, stdout: true, stderr: true,
  });
  worker.stdout.pipe(process.stderr, { end: false });
  worker.stderr.pipe(process.stderr, { end: false });
  workers.push(worker);
  return new Promise((resolve, reject) => {
    let started = false;
    worker.on('message', (m) => {
      if (m.type === 'started') {
        started = true;
        resolve(worker);
      } else if (m.type === 'failed') {
        reject(new Error(server.id + ': ' + m.error));
      } else if (m.type === 'reply' && pending.has(m.id)) {
        pending.get(m.id)(m.result);
        pending.delete(m.id);
      }
    });
    worker.on('error', (err) => reject(new Error(server.id + ': ' + (err.stack || err))));
    worker.on('exit', (code) => {
      if (!started) reject(new Error(server.id + ' exited with ' + code + ' while starting'));
      else if (!shuttingDown) die(server.id + ' exited with ' + code);
    });
  });
}

function ask(worker, cmd, args) {
  return new Promise((resolve, reject) => {
    const id = nextRequestId++;
    const timer = setTimeout(() => {
      pending.delete(id);
      reject(new Error(cmd + ': no answer from a connector'));
    }, 5000);
    pending.set(id, (result) => {
      clearTimeout(timer);
      if (result && result.error) reject(new Error(result.error));
      else resolve(result);
    });
    worker.postMessage({ id, cmd, args });
  });
}

// ---- control commands over both connectors ----

function sum(results, key) {
  return results.reduce((n, r) => n + r[key], 0);
}

// The log store's lines so far ({host, store, query}), emptied with "clear".
function logLines(webRecord, args) {
  const lines = webRecord.logLines;
  if (args.clear) webRecord.logLines = [];
  return { lines };
}

function makeRunner(connectors, webRecord, mute, hosts) {
  const all = (cmd, args) => Promise.all(connectors.map((w) => ask(w, cmd, args)));
  return async (cmd, args) => {
    for (const host of hosts) {
      if (Object.prototype.hasOwnProperty.call(host.commands, cmd)) return host.commands[cmd](args);
    }
    switch (cmd) {
      case 'push':
        if (typeof args.route !== 'string' || args.route === '') throw new Error('push needs "route"');
        if (!args.msg || typeof args.msg !== 'object') throw new Error('push needs "msg" (an object)');
        return { sent: sum(await all('push', args), 'sent') };
      case 'routeFault':
        return (await all('routeFault', args))[0];
      case 'kick':
        return { kicked: sum(await all('kick', args), 'kicked') };
      case 'silence':
        return { silenced: sum(await all('silence', args), 'silenced') };
      case 'notifies': {
        const lists = await all('notifies', args);
        const notifies = [].concat(...lists.map((r) => r.notifies)).sort((a, b) => a.at - b.at);
        return { notifies };
      }
      case 'stats':
        return {
          connectors: await all('stats', args),
          gateRequests: webRecord.gateRequests,
          lastGateRequest: webRecord.lastGateRequest,
          muteConnections: mute.count,
        };
      case 'logLines':
        return logLines(webRecord, args);
      default:
        throw new Error('unknown command "' + cmd + '"');
    }
  };
}

// The sign-in and lobby commands go to the lobby worker, every other one to run.
function signInRunner(run, lobby) {
  const toLobby = (cmd) => signIn.COMMANDS.has(cmd) || lobbyControl.COMMANDS.has(cmd);
  return (cmd, args) => (toLobby(cmd) ? ask(lobby, cmd, args) : run(cmd, args));
}

// ---- life ----

function shutdown(code) {
  shuttingDown = true;
  removeRunDir();
  process.exit(code);
}

function watchParent() {
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    process.on(signal, () => shutdown(0));
  }
  if (!process.stdin.isTTY) {
    process.stdin.on('end', () => shutdown(0));
    process.stdin.on('error', () => shutdown(0));
    process.stdin.resume();
  }
  process.stdout.on('error', () => { /* reader went away; stdin decides */ });
  process.on('exit', removeRunDir);
}

async function main() {
  watchParent();
  let opts;
  let scenarioTemplate;
  try {
    opts = parseArgs(process.argv.slice(2));
    scenarioTemplate = loadScenario(opts.scenario);
  } catch (e) {
    die(e.message);
    return;
  }

  const mute = { count: 0 };
  const muteServer = net.createServer((socket) => {
    mute.count += 1;
    socket.on('data', () => {});
    socket.on('error', () => {});
  });

  const ports = {
    master: await freePort(),
    connector: opts.connectorPort || await freePort(),
    connectorProtobuf: await freePort(),
    mute: await listen(muteServer),
    remote: [],
  };
  for (let i = serverCount(); i > 0; i--) ports.remote.push(await freePort());
  const webRecord = { gateRequests: 0, lastGateRequest: null, logLines: [] };
  let scenario = null;
  const voice = voicehost.create();
  // Payment notices go to the lobby worker once it runs.
  const payNotice = { to: () => Promise.resolve({ status: 503 }) };
  const web = webhost.create({
    payNotify: (body) => payNotice.to(body),
    gateAnswer: () => scenario.gate,
    filesDir: opts.files,
    record: webRecord,
    voice,
  });
  ports.http = await listen(web);
  let content;
  try {
    content = contenthost.create({ contentDir: opts.content });
  } catch (e) {
    die('--content: ' + e.message);
    return;
  }
  ports.content = await listen(content.server);
  scenario = resolvePorts(scenarioTemplate, ports);
  if (scenario.gate.ip === undefined) scenario.gate.ip = HOST;
  if (scenario.gate.port === undefined) scenario.gate.port = ports.connector;
  if (scenario.gate.tag === undefined) scenario.gate.tag = 'test';

  const layout = makeRunDir(ports, opts.verbose);
  // The rounds' replay files, written by the game server into the run folder, on a
  // content host of their own: GET /replays/<name>, with its own knobs.
  const replayRoot = path.join(runDir, 'replays-root');
  fs.mkdirSync(path.join(replayRoot, 'replays'), { recursive: true });
  const replayHost = contenthost.create({ contentDir: replayRoot });
  ports.replays = await listen(replayHost.server);
  const replayPath = (args) => 'replays/' + String(args.name || '').replace(/^\/+/, '').replace(/^replays\//, '');
  const replayCommands = {
    commands: {
      // {name, status?, stall?, drop?, trickle?}: knobs of one replay file (see lib/contenthost.js).
      replayKnob: (args) => replayHost.commands.contentKnob(Object.assign({}, args, { path: replayPath(args) })),
      replayClear: (args) => replayHost.commands.contentClear(args.name === undefined ? {} : { path: replayPath(args) }),
      // {clear?}: {"fetches": {"replays/<name>": requests}} so far.
      replayFetches: (args) => replayHost.commands.contentFetches(args),
    },
  };
  // The lobby signs its login tokens with this; tokens of an earlier run are refused.
  const tokenSecret = crypto.randomBytes(32).toString('hex');
  // Where the payment provider (the desktop host, for the client) confirms a payment.
  const payNotifyUrl = 'http://' + HOST + ':' + ports.http + '/pay/notify';
  const workerData = {
    base: runDir, heartbeat: opts.heartbeat, scenario, tokenSecret, payNotifyUrl,
    replayDir: path.join(replayRoot, 'replays'), replayBase: 'http://' + HOST + ':' + ports.replays,
  };
  await startServer(layout.master, 'master', ['mode=stand-alone'], workerData);
  // The backends ("lobby", "game") first, so that no client request reaches a
  // connector before the server it is routed to is up.
  const backends = await Promise.all(layout.backends.map((b) => startServer(b.server, b.type, [], workerData)));
  const game = backends[layout.backends.findIndex((b) => b.type === 'game')];
  const connectors = await Promise.all(
    layout.connectors.map((s) => startServer(s, 'connector', [], workerData)));

  const lobby = backends[layout.backends.findIndex((b) => b.type === 'lobby')];
  payNotice.to = (body) => ask(lobby, 'payNotify', body);
  const run = signInRunner(
    tableControl.runner(makeRunner(connectors, webRecord, mute, [content, voice, replayCommands]), (cmd, args) => ask(game, cmd, args)), lobby);
  const controlServer = control.create(run, () => shutdown(0));
  ports.control = await listen(controlServer);

  process.stdout.write(JSON.stringify({
    ready: true,
    connector: ports.connector,
    connectorProtobuf: ports.connectorProtobuf,
    content: ports.content,
    replays: ports.replays,
    control: ports.control,
    http: ports.http,
    mute: ports.mute,
    pid: process.pid,
  }) + '\n');
}

main().catch((err) => die(err.stack || String(err)));
