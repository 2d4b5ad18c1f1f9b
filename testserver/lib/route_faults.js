'use strict';
// Route faults, kept by each connector: the next "count" requests on a route (every one
// when "count" is absent) are answered {"code", "cmds": []} by the connector instead of
// reaching their server. A fault with "count" 0 clears the route's.
//   set({"route", "code", "count"?}) -> {"route", "code", "count"}
//   filter: a pomelo before-filter for app.globalBefore

const faults = new Map(); // route -> {code, left (Infinity: until cleared)}

function set(args) {
  if (typeof args.route !== 'string' || args.route === '') throw new Error('routeFault needs "route"');
  const count = args.count === undefined ? Infinity : Number(args.count);
  if (!(count >= 0)) throw new Error('routeFault "count" must be a number of requests, 0 or more');
  if (count === 0) {
    faults.delete(args.route);
    return { route: args.route, code: null, count: 0 };
  }
  const code = Number(args.code);
  if (!Number.isInteger(code)) throw new Error('routeFault needs "code", a whole number');
  faults.set(args.route, { code, left: count });
  return { route: args.route, code, count: Number.isFinite(count) ? count : null };
}

const filter = {
  before(msg, session, next) {
    const fault = faults.get(msg.route);
    if (!fault) {
      next();
      return;
    }
    fault.left -= 1;
    if (fault.left <= 0) faults.delete(msg.route);
    next(new Error('route fault on ' + msg.route), { code: fault.code, cmds: [] });
  },
};

module.exports = { set, filter };
