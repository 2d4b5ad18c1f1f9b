/*
 * Checks the operation record: its state, its progress and the untyped values it carries. The
 * tests fill a fresh record through SetState and by writing its fields directly, then read it back
 * through State, Done and ResultText. Progress is a plain field that SetState also writes, so the
 * order of the two decides which value is left.
 */
#include "core/operation.h"

#include <any>
#include <string>

#include <gtest/gtest.h>

namespace qemo {
namespace {

TEST(OperationTest, ResultTextIsTheTextResultAndEmptyForAnythingElse) {
  struct Case {
    const char* name;
    std::any result;
    const char* text;
  };
  const Case cases[] = {
      {"text", std::string("bundle missing"), "bundle missing"},
      {"literal", static_cast<const char*>("time-out"), "time-out"},
      {"null literal", static_cast<const char*>(nullptr), ""},
      {"number", 7, ""},
      {"nothing", std::any(), ""},
  };
  for (const Case& c : cases) {
    Operation op;
    op.Result = c.result;
    EXPECT_EQ(op.ResultText(), c.text) << c.name;
  }
}

TEST(OperationTest, NewRecordIsPendingAndEmpty) {
  Operation op;
  EXPECT_EQ(op.State(), OperationState::Pending);
  EXPECT_FALSE(op.Done());
  EXPECT_EQ(op.Progress, 0.0f);
  EXPECT_FALSE(op.Args.has_value());
  EXPECT_FALSE(op.Result.has_value());
}

TEST(OperationTest, OnlySuccessSetsTheProgressToOne) {
  struct Case {
    OperationState state;
    float progress;
    bool done;
  };
  const Case cases[] = {
      {OperationState::Pending, 0.4f, false},   {OperationState::Processing, 0.4f, false},
      {OperationState::Successful, 1.0f, true}, {OperationState::Errored, 0.4f, true},
      {OperationState::Canceled, 0.4f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    Operation op;
    // Processing comes first so that the Pending row is a real change too. The 0.4 is written
    // after it, so what is read below is the effect of the second SetState alone.
    op.SetState(OperationState::Processing);
    op.Progress = 0.4f;
    op.SetState(c.state);
    EXPECT_EQ(op.State(), c.state);
    EXPECT_EQ(op.Progress, c.progress);
    EXPECT_EQ(op.Done(), c.done);
  }
}

TEST(OperationTest, SettingTheSameStateAgainChangesNothing) {
  Operation op;
  op.SetState(OperationState::Successful);
  // The 0.25 serves as a marker: had the repeated SetState written 1 again, the marker would be
  // gone.
  op.Progress = 0.25f;
  op.SetState(OperationState::Successful);
  EXPECT_EQ(op.Progress, 0.25f);
  // A finished record may still change state; leaving and re-entering success sets 1 again.
  op.SetState(OperationState::Errored);
  EXPECT_EQ(op.Progress, 0.25f);
  op.SetState(OperationState::Successful);
  EXPECT_EQ(op.Progress, 1.0f);
}

TEST(OperationTest, CarriesAnyArgumentsAndResult) {
  auto op = std::make_shared<Operation>();
  // Wrapped as std::string because std::any keeps the exact type; a bare literal would be held as
  // const char* and the any_cast below would throw.
  op->Args = std::string("content");
  op->Result = 42;
  OperationPtr shared = op;
  EXPECT_EQ(std::any_cast<std::string>(shared->Args), "content");
  EXPECT_EQ(std::any_cast<int>(shared->Result), 42);
  static_assert(static_cast<int32_t>(OperationState::Canceled) == 4);
}

}  // namespace
}  // namespace qemo
