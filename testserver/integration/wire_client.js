'use strict';
// A small client of the test server for node tests: starts main.js, and speaks the
// framework's TCP protocol (handshake, requests, pushes) to its JSON connector.
//
//   const server = await startServer(['--scenario', 'default'])  {ports, control(cmd, args), stop()}
//   const [a, b] = await startServers([argsA, argsB])
//   const c = await connect(server.ports.connector)
//     c.request(route, msg, timeoutMs?), c.pushes, c.nextPush(route, test?, timeoutMs?), c.close()

const { spawn } = require('child_process');
const http = require('http');
const net = require('net');
const path = require('path');
const { Package, Message } = require('pomelo-protocol');

const MAIN = path.join(__dirname, '..', 'main.js');

function startOnce(args) {
  const child = spawn(process.execPath, [MAIN].concat(args), { stdio: ['pipe', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl < 0) return;
      const ports = JSON.parse(out.slice(0, nl));
      let stopping = false;
      child.once('exit', (code, signal) => {
        // A server that goes away under a test: say why, the test's requests then time out.
        if (!stopping) process.stderr.write('testserver exited with ' + (signal || code) + ':\n' + log + '\n');
      });
      resolve({
        ports,
        log: () => log,
        control: (cmd, body = {}) => control(ports.control, cmd, body),
        stop: () => new Promise((done) => {
          stopping = true;
          if (child.exitCode !== null || child.signalCode !== null) {
            done();
            return;
          }
          child.once('exit', done);
          child.stdin.end();
        }),
      });
    });
    child.once('exit', (code) => reject(new Error('testserver exited with ' + code + ': ' + log)));
  });
}

// The server finds free ports and then binds them, so another process may take one in
// between: a start that fails is tried again.
async function startServer(args = []) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await startOnce(args);
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

// Starts one server per argument list; when one cannot start, the others are stopped.
async function startServers(argLists) {
  const results = await Promise.allSettled(argLists.map((args) => startServer(args)));
  const failed = results.find((r) => r.status === 'rejected');
  if (!failed) return results.map((r) => r.value);
  await Promise.all(results.filter((r) => r.status === 'fulfilled').map((r) => r.value.stop()));
  throw failed.reason;
}

function control(port, cmd, body) {
  return new Promise((resolve, reject) => {
    const text = JSON.stringify(body);
    const req = http.request({ host: '127.0.0.1', port, path: '/' + cmd, method: 'POST' }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const answer = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        if (!answer.ok) reject(new Error(cmd + ': ' + answer.error));
        else resolve(answer);
      });
    });
    req.setTimeout(10000, () => req.destroy(new Error(cmd + ': no answer from the control endpoint')));
    req.on('error', reject);
    req.end(text);
  });
}

function connect(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let buffer = Buffer.alloc(0);
    let nextId = 1;
    let codeToRoute = {};
    const waiting = new Map();
    const pushes = [];
    const watchers = [];
    let heartbeat = null;

    const sendPackage = (type, body) => socket.write(Package.encode(type, body));
    const client = {
      pushes,
      request(route, msg, timeoutMs = 10000) {
        const id = nextId++;
        const body = Message.encode(id, Message.TYPE_REQUEST, 0, route, Buffer.from(JSON.stringify(msg)));
        sendPackage(Package.TYPE_DATA, body);
        return new Promise((done, fail) => {
          const timer = setTimeout(() => {
            waiting.delete(id);
            fail(new Error('no answer to ' + route + ' ' + JSON.stringify(msg)));
          }, timeoutMs);
          waiting.set(id, (answer) => {
            clearTimeout(timer);
            done(answer);
          });
        });
      },
      // The first push on route (after those already taken) that passes test.
      nextPush(route, test = () => true, timeoutMs = 5000) {
        const found = pushes.find((p) => !p.taken && p.route === route && test(p.msg));
        if (found) {
          found.taken = true;
          return Promise.resolve(found.msg);
        }
        return new Promise((done, fail) => {
          const timer = setTimeout(() => fail(new Error('no push ' + route)), timeoutMs);
          watchers.push((p) => {
            if (p.taken || p.route !== route || !test(p.msg)) return false;
            p.taken = true;
            clearTimeout(timer);
            done(p.msg);
            return true;
          });
        });
      },
      close() {
        clearInterval(heartbeat);
        socket.destroy();
      },
    };

    const onPackage = (pkg) => {
      if (pkg.type === Package.TYPE_HANDSHAKE) {
        const answer = JSON.parse(pkg.body.toString('utf8'));
        const dict = (answer.sys && answer.sys.dict) || {};
        codeToRoute = {};
        for (const route of Object.keys(dict)) codeToRoute[dict[route]] = route;
        sendPackage(Package.TYPE_HANDSHAKE_ACK);
        const seconds = answer.sys && answer.sys.heartbeat;
        if (seconds) heartbeat = setInterval(() => sendPackage(Package.TYPE_HEARTBEAT), seconds * 1000);
        resolve(client);
      } else if (pkg.type === Package.TYPE_DATA) {
        const m = Message.decode(pkg.body);
        const body = JSON.parse(Buffer.from(m.body).toString('utf8'));
        if (m.type === Message.TYPE_RESPONSE && waiting.has(m.id)) {
          waiting.get(m.id)(body);
          waiting.delete(m.id);
        } else if (m.type === Message.TYPE_PUSH) {
          const route = m.compressRoute ? codeToRoute[m.route] : m.route;
          const p = { route, msg: body, taken: false };
          pushes.push(p);
          for (let i = 0; i < watchers.length; i++) {
            if (watchers[i](p)) {
              watchers.splice(i, 1);
              break;
            }
          }
        }
      }
    };

    socket.on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      while (buffer.length >= 4) {
        const length = (buffer[1] << 16) | (buffer[2] << 8) | buffer[3];
        if (buffer.length < 4 + length) break;
        const packet = buffer.subarray(0, 4 + length);
        buffer = buffer.subarray(4 + length);
        const decoded = Package.decode(packet);
        (Array.isArray(decoded) ? decoded : [decoded]).forEach(onPackage);
      }
    });
    socket.on('error', reject);
    socket.on('connect', () => {
      sendPackage(Package.TYPE_HANDSHAKE, Buffer.from(JSON.stringify({ sys: { type: 'node', version: '0.1' }, user: {} })));
    });
  });
}

module.exports = { startServer, startServers, connect };
