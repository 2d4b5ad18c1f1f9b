// The wrapper through which compiled code hands a patch object its base instance: the
// method is sought once (on the class or a base), a call that comes back through the
// wrapper while the method runs does nothing, and a failing method leaves the wrapper usable.
#include "patch/patch_instance_adaptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "patch/logic_class.h"
#include "patch/patch_domain.h"

namespace qemo {
namespace {

class PatchInstanceAdaptorTest : public ::testing::Test {
 protected:
  PatchInstanceAdaptorTest() {
    PatchDomain::Instance()->ResetDomain();
    auto domain = PatchDomain::Instance()->Domain();
    // Seen.again() calls the wrapper again from inside the patch method.
    domain->SetFunction("Seen", "again", [this](const std::vector<ScriptValue>&) {
      if (adaptor) adaptor->InitPatchInstanceBase(ToScript(std::string("nested")));
      return ScriptValue();
    });
    domain->LoadAssembly(R"(
      PatchHotfix.Base = {}
      function PatchHotfix.Base:InitPatchInstanceBase(base)
        self.calls = (self.calls or "") .. base .. ";"
        if base == "first" then Seen.again() end
        if base == "boom" then error("no base for you") end
      end
      PatchHotfix.Derived = { __base = PatchHotfix.Base }
      PatchHotfix.Plain = {}
      function PatchHotfix.Plain:Calls() return self.calls or "" end
      function PatchHotfix.Derived:Calls() return self.calls or "" end)",
                         std::nullopt);
  }
  ~PatchInstanceAdaptorTest() override { PatchDomain::Instance()->ResetDomain(); }

  std::unique_ptr<PatchInstanceAdaptor::Adaptor> adaptor;
};

TEST_F(PatchInstanceAdaptorTest, ForwardsToTheInheritedMethodOnceAndNotBackIntoItself) {
  auto object = LogicInstance::CreatePatch("Derived");
  ASSERT_TRUE(object);
  adaptor = std::make_unique<PatchInstanceAdaptor::Adaptor>(object);
  adaptor->InitPatchInstanceBase(ToScript(std::string("first")));  // its nested call does nothing
  adaptor->InitPatchInstanceBase(ToScript(std::string("second")));
  EXPECT_EQ(FromScript<std::string>(object->Invoke("Calls", {})), "first;second;");
  EXPECT_FALSE(adaptor->GetTarget().IsNull());
}

TEST_F(PatchInstanceAdaptorTest, AFailingMethodReachesTheCallerAndTheWrapperStaysUsable) {
  auto object = LogicInstance::CreatePatch("Derived");
  ASSERT_TRUE(object);
  adaptor = std::make_unique<PatchInstanceAdaptor::Adaptor>(object);
  EXPECT_THROW(adaptor->InitPatchInstanceBase(ToScript(std::string("boom"))), std::runtime_error);
  adaptor->InitPatchInstanceBase(ToScript(std::string("after")));
  EXPECT_EQ(FromScript<std::string>(object->Invoke("Calls", {})), "boom;after;");
}

TEST_F(PatchInstanceAdaptorTest, AnObjectWithoutTheMethodOrNoObjectForwardsNothing) {
  auto plain = LogicInstance::CreatePatch("Plain");
  ASSERT_TRUE(plain);
  PatchInstanceAdaptor::Adaptor wrapper(plain);
  wrapper.InitPatchInstanceBase(ToScript(std::string("x")));
  EXPECT_EQ(FromScript<std::string>(plain->Invoke("Calls", {})), "");
  PatchInstanceAdaptor::Adaptor empty(nullptr);
  empty.InitPatchInstanceBase(ToScript(std::string("x")));
  EXPECT_TRUE(empty.GetTarget().IsNull());
}

}  // namespace
}  // namespace qemo
