// Patch slots: every operation of our own classes first asks its slot, keyed
// "Class.Method", whether a replacement body is installed, and runs that body instead
// when one is. With none installed the check is one atomic load.
//
//   int Foo::Bar(int x) {
//     PATCHABLE(Foo, Bar, this, x);
//     ...
//   }
//   void Foo::Baz() { PATCHABLE_VOID(Foo, Baz, this); ... }
//
// Static operations pass nullptr as `this`.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_value.h"

namespace qemo {


// A replacement body: `this` and the arguments as script values, the result as one.
using PatchBody = std::function<ScriptValue(const ScriptValue& self, std::vector<ScriptValue>& args)>;

class PatchSlot {
 public:
  explicit PatchSlot(const char* key);
  PatchSlot(const PatchSlot&) = delete;
  PatchSlot& operator=(const PatchSlot&) = delete;

  const PatchBody* Body() const { return body_.load(std::memory_order_acquire); }
  const char* key() const { return key_; }

 private:
  friend class PatchSlots;
  const char* key_;
  std::atomic<const PatchBody*> body_{nullptr};
};

// The registry of slots and installed bodies. A body may be installed before its
// operation has first run; the slot picks it up when it is made.
class PatchSlots {
 public:
  static void Install(const std::string& key, PatchBody body);
  // Restores the original operation; false when nothing was installed.
  static bool Remove(const std::string& key);
  static void RemoveAll();
  static bool IsInstalled(const std::string& key);
  // The keys of every slot made so far (operations that have run at least once).
  static std::vector<std::string> KnownKeys();

 private:
  friend class PatchSlot;
  static void Register(PatchSlot* slot);
};

// Converts a body's result to the operation's return type.
struct PatchResult {
  ScriptValue value;
  template <class T>
  operator T() const {
    return FromScript<T>(value);
  }
};

}  // namespace qemo

#define QEMO_PATCH_HEAD_(Class, Method, self, ...)                                          \
  static ::qemo::PatchSlot qemo_patch_slot_{#Class "." #Method};                             \
  const ::qemo::PatchBody* qemo_patch_body_ = qemo_patch_slot_.Body();                       \
  if (qemo_patch_body_ != nullptr) [[unlikely]]

#define PATCHABLE(Class, Method, self, ...)                                                  \
  do {                                                                                        \
    QEMO_PATCH_HEAD_(Class, Method, self) {                                                   \
      auto qemo_patch_args_ = ::qemo::ScriptArgs(__VA_ARGS__);                                \
      return ::qemo::PatchResult{(*qemo_patch_body_)(::qemo::ToScript(self), qemo_patch_args_)}; \
    }                                                                                         \
  } while (0)

#define PATCHABLE_VOID(Class, Method, self, ...)                                             \
  do {                                                                                        \
    QEMO_PATCH_HEAD_(Class, Method, self) {                                                   \
      auto qemo_patch_args_ = ::qemo::ScriptArgs(__VA_ARGS__);                                \
      (*qemo_patch_body_)(::qemo::ToScript(self), qemo_patch_args_);                          \
      return;                                                                                 \
    }                                                                                         \
  } while (0)
