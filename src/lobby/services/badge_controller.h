// The badge service: keeps the red-dot badges, one record per key at the root path
// StorePath::BADGES + "." + key ({"key", "value", "style", "overflowCount", "hold"}). The
// server sets a badge with its "badge" command; a click on a badge icon
// (StorePath::BADGE_TRIGGER {"identity", "key"}) clears it unless it is held. Made at the
// server's first "badge" command; nothing is persisted. Main thread only.
#pragma once

#include <string>

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class BadgeController : public SingletonStore<BadgeController> {
 public:
  ~BadgeController() override;

  // The server's "badge" command dic: "key" (text), "value", "valueType", "style",
  // "overflowCount", "hold" (ints, 0 when missing). A "valueType" other than 0 adds the
  // value to the stored one (0 when there is none).
  void ProcessCommand(const JsonObjectPtr& command);
  void OnTrigger(Store* sender, ObserverCallbackEventArgs& e);

  // The record's path of that key.
  static std::string PathOf(const std::string& key);

 private:
  friend class SingletonStore<BadgeController>;
  BadgeController();
};

}  // namespace qemo
