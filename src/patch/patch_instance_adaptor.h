// How compiled code that holds a patch object as an `IPatchInstanceBase` reaches the
// object's InitPatchInstanceBase: one wrapper per patch object (and so per domain) looks the
// method up once and reuses one argument array, and a call that comes back through the
// wrapper while the patch method runs does nothing. No domain registers this adaptor (the
// patch behaviour calls the method through the domain itself); it is made on request.
#pragma once

#include <memory>
#include <optional>

#include "core/script_value.h"
#include "patch/logic_class.h"

namespace qemo {

class PatchInstanceAdaptor {
 public:
  // The interface it adapts, and the method the wrapper forwards.
  static constexpr const char* BASE_TYPE = "IPatchInstanceBase";
  static constexpr const char* INIT_PATCH_INSTANCE_BASE = "InitPatchInstanceBase";

  class Adaptor {
   public:
    // The wrapper of a patch instance, in the instance's domain; an empty or compiled one
    // forwards nothing.
    explicit Adaptor(std::shared_ptr<LogicInstance> patchObject);
    // The patch object, handed back to scripts.
    ScriptValue GetTarget() const;
    // Forwards to the patch object's InitPatchInstanceBase(baseInstance), when it has one.
    // A failing patch method raises std::runtime_error.
    void InitPatchInstanceBase(const ScriptValue& baseInstance);

   private:
    std::shared_ptr<LogicInstance> instance;
    std::shared_ptr<PatchAppDomain> domain;
    std::optional<MethodInstance> mInitMethod;
    bool mMethodGot = false;
    bool isMethodInvoking = false;
    LogicArgs param1 = LogicArgs(1);
  };
};

}  // namespace qemo
