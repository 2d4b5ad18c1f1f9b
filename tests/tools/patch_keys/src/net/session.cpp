#include "net/session.h"

#include <algorithm>

#define PATCH_CLASS Session

namespace qemo::net {

namespace {

// A helper of this file alone: its operations need no slots.
struct Counter {
  int Next() { return ++n; }
  int n = 0;
};

int Twice(int x) { return x * 2; }

}  // namespace

const std::vector<std::string> DEFAULT_ROUTES{"gate", "connector"};

bool Session::Send(const std::string& route, const std::vector<int>& message,
                   int retries) {
  PATCHABLE(Send, route, message, retries);
  auto accepted = [&](int code) {
    if (code < 0) return false;
    return std::count(message.begin(), message.end(), code) > 0;
  };
  return accepted(Twice(retries)) && !route.empty();
}

void Session::On(const std::string& route, Handler handler) {
  PATCHABLE_VOID(On, route);  // patch: not passed handler (a callback a patch file cannot call)
  routes_.push_back(route);
  handlers_.push_back(std::move(handler));
}

void Session::Watch(void (*listener)(int),
                    void (Session::*method)(const std::string&)) {
  PATCHABLE_VOID(Watch, listener, method);
  Counter counter;
  listener(counter.Next());
  (this->*method)(host_);
}

}  // namespace qemo::net
