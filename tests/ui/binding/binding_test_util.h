// Shared by the store-binding tests: a plain store class that scopes can name, and a fixture
// whose clock and time zone are fixed.
#pragma once

#include <string>

#include "core/data_util.h"
#include "core/date_time.h"
#include "core/time_zone.h"
#include "engine/runtime/class_registry.h"
#include "store/store.h"
#include "support/window_test_util.h"

namespace qemo::test {

// A store with nothing of its own, for scopes in scene data ("StoreName": "Test.ScopeData").
class ScopeData : public Store {
 public:
  ~ScopeData() override;
};

class BindingTest : public WindowTest {
 protected:
  BindingTest() {
    TimeZone::SetLocal(TimeZone::Fixed(8 * 60));
    runtime.SetWallClock(DateTime::FromParts(2024, 5, 1, 12, 0, 0, 0, DateTimeKind::Local));
  }
  ~BindingTest() override { TimeZone::SetLocal(nullptr); }

  // Unix milliseconds of the clock's time that many seconds ago.
  double SecondsAgo(double seconds) const { return DataUtil::ToTimestamp(runtime.Now()) - seconds * 1000; }
};

}  // namespace qemo::test
