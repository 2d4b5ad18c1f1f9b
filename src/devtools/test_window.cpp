/*
 * Writes the state of option groups to the log as text. OnClick walks the groups under its object
 * and passes each to GroupLine, which picks the getter that fits the group's value type and joins
 * the results through Joined.
 */
#include "devtools/test_window.h"

#include <sstream>
#include <vector>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS TestWindow

namespace qemo::devtools {

namespace {

// Joins the values with commas, so 1, 2, 3 gives "1,2,3". The callable must return a std::string,
// because the separator before it is a plain char pointer.
template <class T, class F>
std::string Joined(const std::vector<T>& values, F text) {
  std::string joined;
  for (const T& value : values) joined += (joined.empty() ? "" : ",") + text(value);
  return joined;
}

}  // namespace

void TestWindow::Bind(engine::ClassBinder<TestWindow>& c) { c.Method("OnClick", &TestWindow::OnClick); }

void TestWindow::OnClick() {
  PATCHABLE_VOID(OnClick);
  for (const UITargetValueGroup* group : gameObject()->GetComponentsInChildren<UITargetValueGroup>()) {
    engine::Log::Info(GroupLine(*group));
  }
}

std::string TestWindow::GroupLine(const UITargetValueGroup& group) {
  PATCHABLE_STATIC(GroupLine, &group);
  std::string values;
  switch (group.TypeOfValue) {
    case ValueType::INT:
      values = Joined(group.IntValue(), [](int32_t v) { return std::to_string(v); });
      break;
    case ValueType::FLOAT:
      // A stream drops trailing zeros: 0.5 reads "0.5", where std::to_string would give
      // "0.500000".
      values = Joined(group.FloatValue(), [](float v) {
        std::ostringstream text;
        text << v;
        return text.str();
      });
      break;
    case ValueType::STRING:
      values = Joined(group.StringValue(), [](const std::string& v) { return v; });
      break;
    // Any type without a list of its own is read as the single bool.
    default:
      values = group.Value() ? "true" : "false";
      break;
  }
  return group.Key + "  " + values;
}

}  // namespace qemo::devtools
