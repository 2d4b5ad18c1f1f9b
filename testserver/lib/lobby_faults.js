'use strict';
// Answer faults of the lobby worker, set by the control command "lobbyFault": the next
// "count" requests (1 when absent) on a route get {"code"} and no data instead of their
// handler's answer, or with "drop" no answer at all; the handler does not run either way.
// "count" 0 clears the route's fault. The lobby marks a dropped answer, and the connector
// that forwarded the request sends nothing for it.
//   set({"route", "code"?, "drop"?, "count"?}) -> {"route", "code", "drop", "count"}
//   wrapHandlers(handlerService)   lobby: the faults before every handler
//   dropMarked(connectorComponent)  connector: marked answers are not sent

const DROP_MARK = '__lobbyFaultDrop';

const faults = new Map(); // route -> {code, drop, left}

function set(args) {
  if (typeof args.route !== 'string' || !args.route.startsWith('lobby.')) {
    throw new Error('lobbyFault needs "route", a lobby route');
  }
  const count = args.count === undefined ? 1 : Number(args.count);
  if (!(Number.isInteger(count) && count >= 0)) throw new Error('lobbyFault "count" must be a whole number, 0 or more');
  if (count === 0) {
    faults.delete(args.route);
    return { route: args.route, code: null, drop: false, count: 0 };
  }
  const drop = args.drop === true;
  const code = args.code === undefined ? null : Number(args.code);
  if (!drop && !Number.isInteger(code)) throw new Error('lobbyFault needs "code" (a whole number) or "drop": true');
  faults.set(args.route, { code, drop, left: count });
  return { route: args.route, code, drop, count };
}

// The fault answer for the next request on route, or null to run its handler.
function take(route) {
  const fault = faults.get(route);
  if (!fault) return null;
  fault.left -= 1;
  if (fault.left <= 0) faults.delete(route);
  return fault.drop ? { [DROP_MARK]: true } : { code: fault.code };
}

function wrapHandlers(handlerService) {
  const handle = handlerService.handle;
  handlerService.handle = function (routeRecord, msg, session, cb) {
    const answer = take(routeRecord.route);
    if (answer) {
      cb(null, answer);
      return;
    }
    handle.call(this, routeRecord, msg, session, cb);
  };
}

function dropMarked(connectorComponent) {
  const send = connectorComponent.send;
  connectorComponent.send = function (reqId, route, msg, recvs, opts, cb) {
    if (msg && msg[DROP_MARK] === true) {
      if (typeof cb === 'function') process.nextTick(cb);
      return;
    }
    send.call(this, reqId, route, msg, recvs, opts, cb);
  };
}

function clear() {
  faults.clear();
}

module.exports = { set, take, clear, wrapHandlers, dropMarked };
