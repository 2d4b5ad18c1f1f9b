'use strict';
// One pomelo server (the master, a connector or a backend), run as a worker thread of
// main.js. Each worker has its own module registry, so each gets its own
// pomelo application singleton. process.argv carries pomelo's usual
// "key=value" server arguments; workerData carries the rest.

const { parentPort, workerData } = require('worker_threads');
const accounts = require('./lib/accounts');
const activities = require('./lib/activities');
const eggs = require('./lib/eggs');
const lobbyControl = require('./lib/lobby_control');
const lobbyFaults = require('./lib/lobby_faults');
const mail = require('./lib/mail');
const market = require('./lib/market');
const patches = require('./lib/patches');
const routeFaults = require('./lib/route_faults');
const signIn = require('./lib/sign_in');
const tables = require('./lib/tables');

patches.apply();

const pomelo = require('pomelo');

let started = false;

process.on('uncaughtException', (err) => {
  if (!started) {
    fail(err); // e.g. a port taken in the meantime; main.js gives up
    return;
  }
  console.error('uncaught exception: ' + (err && err.stack));
});

const app = pomelo.createApp({ base: workerData.base });
app.set('name', 'qemo-testserver');

app.configure('development', 'connector', () => {
  app.set('connectorConfig', {
    connector: pomelo.connectors.hybridconnector,
    heartbeat: workerData.heartbeat,
    useDict: true,
    useProtobuf: app.getCurServer().protobuf === 'true',
    distinctHost: true, // listen on clientHost only
    setNoDelay: true,
    // Records the client's handshake "user" for the control command "stats".
    handshake(msg, cb) {
      app.get('record').handshakes.push(msg.user === undefined ? null : msg.user);
      cb(null, {});
    },
  });
  app.set('scenario', workerData.scenario);
  app.set('record', { notifies: [], requests: {}, connections: 0, handshakes: [] });
  // Global: counts the routes the backends answer too.
  app.globalBefore({
    before(msg, session, next) {
      const requests = app.get('record').requests;
      requests[msg.route] = (requests[msg.route] || 0) + 1;
      next();
    },
  });
  // Faults set by the control command "routeFault", after the count above.
  app.globalBefore(routeFaults.filter);
});

// The backends: "lobby.*" and "game.*" routes, forwarded by the connectors.
app.configure('development', 'lobby|game', () => {
  app.set('scenario', workerData.scenario);
});

// The lobby keeps the players' sign-in states over the scenario's cycle.
app.configure('development', 'lobby', () => {
  signIn.configure(workerData.scenario);
  // The egg game, the activities and the advert reports.
  eggs.configure(workerData.scenario);
  activities.configure(workerData.scenario);
});

// The lobby keeps a mailbox per player, seeded from the scenario.
app.configure('development', 'lobby', () => {
  mail.configure(workerData.scenario);
});

// The lobby's market: shelves, purchases and the payment notices of lib/market.js.
app.configure('development', 'lobby', () => {
  market.configure(workerData.scenario, workerData.payNotifyUrl);
});

// The game server keeps the tables; their pushes reach the clients through the
// framework's channel service (an RPC to the connector that holds the session).
app.configure('development', 'game', () => {
  tables.start({
    settings: workerData.scenario.game,
    replayDir: workerData.replayDir,
    send(uid, sid, route, msg) {
      app.get('channelService').pushMessageByUids(route, msg, [{ uid, sid }], (err) => {
        if (err) console.error('table push ' + route + ' to ' + uid + ': ' + (err.message || err));
      });
    },
  });
});

function reply(id, result) {
  parentPort.postMessage({ type: 'reply', id, result });
}

function fail(err) {
  parentPort.postMessage({ type: 'failed', error: String(err && (err.stack || err)) });
  process.exit(1);
}

function announceWhenListening() {
  if (!app.isFrontend()) {
    started = true;
    parentPort.postMessage({ type: 'started' });
    return;
  }
  const connector = app.components.__connector__.connector;
  connector.on('connection', () => { app.get('record').connections += 1; });
  const server = connector.listeningServer;
  const announce = () => {
    started = true;
    parentPort.postMessage({ type: 'started' });
  };
  if (server.listening) {
    announce();
  } else {
    server.once('listening', announce);
    server.once('error', fail);
  }
}

app.start((err) => {
  if (err) {
    fail(err);
    return;
  }
  // The answer faults of "lobbyFault": set in the lobby, a dropped answer withheld by the connector.
  if (app.getServerType() === 'lobby') lobbyFaults.wrapHandlers(app.components.__server__.server.handlerService);
  if (app.isFrontend()) lobbyFaults.dropMarked(app.components.__connector__);
  announceWhenListening();
});

// ---- control commands from main.js (connectors only) ----

function sessionsOf(uid) {
  const service = app.get('sessionService');
  if (uid !== undefined && uid !== null) {
    return service.getByUid(String(uid)) || [];
  }
  const all = [];
  service.forEachSession((s) => all.push(s));
  return all;
}

const commands = {
  routeFault(args, done) {
    done(routeFaults.set(args));
  },
  push(args, done) {
    const sids = sessionsOf(args.uid).map((s) => s.id);
    if (sids.length === 0) {
      done({ sent: 0 });
      return;
    }
    app.components.__connector__.send(null, args.route, args.msg, sids,
      { type: 'push', userOptions: {} }, () => done({ sent: sids.length }));
  },
  kick(args, done) {
    const service = app.get('sessionService');
    const sessions = sessionsOf(args.uid);
    sessions.forEach((s) => service.kickBySessionId(s.id, args.reason || 'kick'));
    done({ kicked: sessions.length });
  },
  silence(args, done) {
    const hybrid = app.components.__connector__.connector;
    const sessions = sessionsOf(args.uid);
    sessions.forEach((s) => patches.silence(hybrid, s.__socket__));
    done({ silenced: sessions.length });
  },
  notifies(args, done) {
    const record = app.get('record');
    const list = record.notifies;
    if (args.clear) {
      record.notifies = [];
    }
    done({ notifies: list });
  },
  stats(args, done) {
    const record = app.get('record');
    done({
      id: app.getServerId(),
      port: app.getCurServer().clientPort,
      protobuf: app.getCurServer().protobuf === 'true',
      connections: record.connections,
      requests: record.requests,
      handshakes: record.handshakes,
      sessions: sessionsOf().map((s) => ({
        sid: s.id,
        uid: s.uid,
        remote: s.__socket__.remoteAddress,
        silenced: !!(s.__socket__.socket && s.__socket__.socket.silenced),
        heartbeats: s.__socket__.heartbeats || 0,
      })),
    });
  },
};

// The game server's own control commands (lib/tables.js).
function tableCommand(m) {
  try {
    reply(m.id, tables.commands[m.cmd](m.args || {}));
  } catch (e) {
    reply(m.id, { error: String(e && e.message) });
  }
}

// The lobby's sign-in control commands (lib/sign_in.js).
function signInCommand(m) {
  try {
    reply(m.id, signIn.commands[m.cmd](m.args || {}));
  } catch (e) {
    reply(m.id, { error: String(e && e.message) });
  }
}

// The lobby's views and answer faults (lib/lobby_control.js).
function lobbyCommand(m) {
  try {
    reply(m.id, lobbyControl.commands[m.cmd](m.args || {}));
  } catch (e) {
    reply(m.id, { error: String(e && e.message) });
  }
}

// A payment notice from the HTTP host (main.js): the order paid, its goods pushed to the buyer.
function payNotifyCommand(m) {
  const push = (address, cmds) => {
    app.get('channelService').pushMessageByUids('onCommands', { cmds }, [address], (err) => {
      if (err) console.error('market push: ' + (err.message || err));
    });
  };
  try {
    reply(m.id, market.notify(m.args || {}, accounts.profileByUid, push));
  } catch (e) {
    reply(m.id, { error: String(e && e.message) });
  }
}

parentPort.on('message', (m) => {
  if (app.getServerType() === 'lobby' && m.cmd === 'payNotify') {
    payNotifyCommand(m);
    return;
  }
  if (app.getServerType() === 'lobby' && Object.hasOwn(lobbyControl.commands, m.cmd)) {
    lobbyCommand(m);
    return;
  }
  if (app.getServerType() === 'game' && Object.hasOwn(tables.commands, m.cmd)) {
    tableCommand(m);
    return;
  }
  if (app.getServerType() === 'lobby' && Object.hasOwn(signIn.commands, m.cmd)) {
    signInCommand(m);
    return;
  }
  const command = commands[m.cmd];
  if (!command || !app.isFrontend()) {
    reply(m.id, { error: 'unknown command ' + m.cmd });
    return;
  }
  try {
    command(m.args || {}, (result) => reply(m.id, result));
  } catch (e) {
    reply(m.id, { error: String(e && e.message) });
  }
});
