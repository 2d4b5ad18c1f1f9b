// A fixture for qemo-patch-keys --check: each operation of a class starts with its slot,
// passing every argument, or is exempted by a rule or by src/patch_exemptions.txt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/patch_slot.h"

// A session with a host, a state and routes paired with handlers, written so that its members
// cover many shapes of declaration: defaults, function pointers, a template, an operator, a friend
// and a nested type. The key checks scan it and edit copies of its text, so a changed line here
// can break a case that searches for it.
#define PATCH_CLASS Session

namespace qemo::net {

enum class State { Closed, Open };

class Session {
 public:
  using Handler = std::function<void(const std::string& route, int code)>;

  Session() : state_{State::Closed}, routes_{} {}
  // The slot passes host_ because the parameter has already been moved from.
  explicit Session(std::string host) : host_(std::move(host)) { PATCHABLE_VOID(Session, host_); }
  ~Session() { handlers_.clear(); }

  static constexpr int LIMIT = 3;

  bool Send(const std::string& route,
            const std::vector<int>& message = {}, int retries = LIMIT);
  void On(const std::string& route, Handler handler);
  void Watch(void (*listener)(int), void (Session::*method)(const std::string&));
  template <class T>
  T Read(const std::string& path) const {
    // Supplies the template part of the key, Session.Read<T>.
    PATCH_TEMPLATE(T);
    PATCHABLE(Read, path);
    return T{};
  }
  State Current() const { return state_; }
  const std::string& Host() const { return host_; }
  bool operator==(const Session& other) const {
    PATCHABLE(Equals, other.host_);
    return host_ == other.host_;
  }
  friend bool Same(const Session& a, const Session& b) { return a.host_ == b.host_; }
  static void Bind(int& registry) { registry += 1; }

  struct Entry {
    std::string route;
    int Count() const { return static_cast<int>(route.size()); }
  };

 private:
  State state_ = State::Closed;
  std::string host_;
  // On appends to both vectors together, so a route and its handler share an index.
  std::vector<std::string> routes_;
  std::vector<Handler> handlers_;
};

}  // namespace qemo::net

#undef PATCH_CLASS
