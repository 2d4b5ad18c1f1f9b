// Class registration in a test program: at namespace scope,
//   const auto* const TYPES = test::RegisterTypesBeforeTests(RegisterBoardTypes);
// has GoogleTest call the list before the first test, as the client calls its lists before
// anything asks for a class by name.
#pragma once

#include <gtest/gtest.h>

namespace qemo::test {

class TypesEnvironment : public testing::Environment {
 public:
  explicit TypesEnvironment(void (*list)()) : list_(list) {}
  void SetUp() override { list_(); }

 private:
  void (*list_)();
};

inline testing::Environment* RegisterTypesBeforeTests(void (*list)()) {
  return testing::AddGlobalTestEnvironment(new TypesEnvironment(list));
}

}  // namespace qemo::test
