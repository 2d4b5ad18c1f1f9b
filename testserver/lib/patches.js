'use strict';
// Run-time fixes applied inside each pomelo worker before pomelo starts.
// node_modules stays untouched; every patch wraps one pomelo function.

const net = require('net');

const LOOPBACK = '127.0.0.1';

// pomelo-admin's master listens on a bare port (all interfaces); a test peer
// must stay on the loopback interface. Only listen(port[, backlog][, cb])
// calls without a host are changed.
function listenOnLoopback() {
  const listen = net.Server.prototype.listen;
  net.Server.prototype.listen = function (...args) {
    if (typeof args[0] === 'number' && typeof args[1] !== 'string') {
      args.splice(1, 0, LOOPBACK);
    }
    return listen.apply(this, args);
  };
}

// The hybrid connector's TCP wrapper forwards the ws-style option object
// {binary: true} as the encoding argument of net.Socket.write, which Node 20
// rejects with ERR_UNKNOWN_ENCODING. TCP needs no encoding for a Buffer.
// A socket marked `silenced` swallows every write (see silence()).
function fixTcpSend() {
  const TcpSocket = require('pomelo/lib/connectors/hybrid/tcpsocket');
  TcpSocket.prototype.send = function (msg, encode, cb) {
    if (this.silenced) {
      return;
    }
    this._socket.write(msg, cb);
  };
}

// A silenced connection neither answers heartbeats nor drops the client for
// missing ones, so the client's own silence detection is what ends it. The
// heartbeats answered are counted on the socket, for the control command "stats".
function skipSilencedHeartbeats() {
  const Heartbeat = require('pomelo/lib/connectors/commands/heartbeat');
  const handle = Heartbeat.prototype.handle;
  Heartbeat.prototype.handle = function (socket) {
    if (socket.socket && socket.socket.silenced) {
      return;
    }
    socket.heartbeats = (socket.heartbeats || 0) + 1;
    return handle.call(this, socket);
  };
}

function apply() {
  listenOnLoopback();
  fixTcpSend();
  skipSilencedHeartbeats();
}

// Marks one hybrid socket silent and stops its pending heartbeat time-out.
function silence(hybridConnector, hybridSocket) {
  hybridSocket.socket.silenced = true;
  hybridConnector.heartbeat.clear(hybridSocket.id);
}

module.exports = { apply, silence };
