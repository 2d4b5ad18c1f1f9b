/*
 * Checks how BindingEvent treats its handler list when handlers are added or removed in the middle
 * of a raise, and when the component that owns a handler is destroyed first.
 */
#include "ui/binding/tree/binding_event.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/component.h"

namespace qemo {
namespace {

class Owner : public engine::Component {};

TEST(BindingEventTest, HandlersRunInOrderAndChangesDuringARaiseWaitForTheNext) {
  BindingEvent event;
  Owner a, b, c;
  std::string calls;
  event.Add(&a, [&] {
    calls += "a";
    event.Add(&c, [&] { calls += "c"; });  // waits for the next raise
    event.Remove(&b);                      // skipped from now on
  });
  event.Add(&b, [&] { calls += "b"; });
  event.Raise();
  EXPECT_EQ(calls, "a");
  calls.clear();
  // Leaves only c's handler, which was added during the first raise.
  event.Remove(&a);
  event.Raise();
  EXPECT_EQ(calls, "c");
  EXPECT_EQ(event.Count(), 1u);
}

TEST(BindingEventTest, AHandlerWhoseOwnerIsGoneIsSkipped) {
  BindingEvent event;
  std::string calls;
  Owner kept;
  {
    Owner gone;
    event.Add(&gone, [&] { calls += "gone"; });
  }
  event.Add(&kept, [&] { calls += "kept"; });
  event.Raise();
  EXPECT_EQ(calls, "kept");
  // Two handlers were added; after the raise the dead owner's entry no longer counts.
  EXPECT_EQ(event.Count(), 1u);
}

}  // namespace
}  // namespace qemo
