// Patch slots: every operation of our own classes first asks its slot whether a
// replacement body is installed, and runs that body instead when one is. With none
// installed the check is one atomic load.
//
// The class key is declared once per file, after the includes, and one macro stands at
// the head of each operation:
//
//   #define PATCH_CLASS Counter
//
//   int Counter::Add(int x) { PATCHABLE(Add, x); ... }                 // `this` implied
//   void Counter::Reset() { PATCHABLE_VOID(Reset); ... }
//   std::string Counter::Describe(int x) { PATCHABLE_STATIC(Describe, x); ... }
//   void Counter::Clear() { PATCHABLE_STATIC_VOID(Clear); ... }
//
// A header that patches inline operations defines PATCH_CLASS after its includes and
// undefines it at its end; a file holding two classes redefines it between them.
//
// Keys, one rule:
// - "Class.Method". A constructor's method is the class name again.
// - Overloads: one overload may keep the plain key; each other overload appends "/" and a
//   tag, written in the macro's method argument: its argument count ("Request/5"), or a
//   short word when two overloads take as many arguments ("ProcessCommand/dic"). A
//   numeric tag is checked against the arguments at compile time.
// - Templates: an operation of a template names its template arguments with
//   PATCH_TEMPLATE(T...) before the macro; the key then ends in them, in angle brackets,
//   with namespaces left out: "SingletonStore.Instance<BoardController>". Each
//   instantiation has its own slot.
// - Routines (engine/runtime/routine_patch.h): the same keys; see PATCHABLE_ROUTINE.
//
// Arguments: the macro passes every argument of the operation, in order, so that a body
// sees what the operation sees; one left out on purpose is marked on the macro's line or
// the line before, "// patch: not passed handler (why)".
//
// qemo-patch-keys (tools/patch_keys.cpp) lists every key of src/, one list per library
// (src/<folder>/patch_keys.txt, checked in), and a test fails when they differ, a macro
// leaves an argument out unmarked, or an operation has no slot and no stated exemption
// (src/patch_exemptions.txt), so a rename that would detach deployed patches is seen in review.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/script_value.h"

namespace qemo {

// A replacement body: `this` and the arguments as script values, the result as one.
using PatchBody = std::function<ScriptValue(const ScriptValue& self, std::vector<ScriptValue>& args)>;

class PatchSlot {
 public:
  explicit PatchSlot(std::string key);
  PatchSlot(const PatchSlot&) = delete;
  PatchSlot& operator=(const PatchSlot&) = delete;

  const PatchBody* Body() const { return body_.load(std::memory_order_acquire); }
  const std::string& key() const { return key_; }

 private:
  friend class PatchSlots;
  std::string key_;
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

// A type's name as it stands in keys: no namespaces, "string" for std::string.
template <class T>
constexpr std::string_view PatchTypeNameRaw() {
  std::string_view f = __PRETTY_FUNCTION__;  // "... [with T = qemo::Foo; ...]" (g++, clang)
  auto start = f.find("T = ") + 4;
  auto end = f.find_first_of(";]", start);
  return f.substr(start, end - start);
}
std::string PatchTypeName(std::string_view raw);

// The template arguments an operation's key ends in; none outside templates.
template <class... Ts>
struct PatchTypes {
  static std::string Suffix() {
    if constexpr (sizeof...(Ts) == 0) {
      return {};
    } else {
      std::string s = "<";
      ((s += PatchTypeName(PatchTypeNameRaw<Ts>()), s += ","), ...);
      s.back() = '>';
      return s;
    }
  }
};

// "Class" + "." + "Method[/tag]" + the template suffix.
std::string PatchKey(std::string_view cls, std::string_view method, const std::string& templateSuffix);

// The number of arguments a macro was given (unevaluated).
template <class... A>
std::integral_constant<int, static_cast<int>(sizeof...(A))> PatchArity(const A&...);

// A numeric overload tag must be the argument count; a word tag or none always fits.
constexpr bool PatchTagFits(std::string_view method, int arity) {
  auto slash = method.find('/');
  if (slash == std::string_view::npos) return true;
  auto tag = method.substr(slash + 1);
  if (tag.empty()) return false;
  if (tag[0] < '0' || tag[0] > '9') return true;
  int n = 0;
  for (char c : tag) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n == arity;
}

}  // namespace qemo

// Outside templates keys have no suffix; PATCH_TEMPLATE shadows this in a block.
using qemo_patch_types_ = ::qemo::PatchTypes<>;

#define QEMO_PATCH_STR2_(x) #x
#define QEMO_PATCH_STR_(x) QEMO_PATCH_STR2_(x)

// Declares the slot of the enclosing operation and looks at it; the statement after the
// macro runs when a body is installed.
#define QEMO_PATCH_HEAD_(Method, ...)                                                              \
  static_assert(::qemo::PatchTagFits(#Method, decltype(::qemo::PatchArity(__VA_ARGS__))::value),  \
                "the overload tag of " #Method " is not its argument count");                     \
  static ::qemo::PatchSlot qemo_patch_slot_{                                                       \
      ::qemo::PatchKey(QEMO_PATCH_STR_(PATCH_CLASS), #Method, qemo_patch_types_::Suffix())};       \
  const ::qemo::PatchBody* qemo_patch_body_ = qemo_patch_slot_.Body();                             \
  if (qemo_patch_body_ != nullptr) [[unlikely]]

#define QEMO_PATCHABLE_(self, Method, ...)                                              \
  do {                                                                                  \
    QEMO_PATCH_HEAD_(Method __VA_OPT__(, ) __VA_ARGS__) {                               \
      auto qemo_patch_args_ = ::qemo::ScriptArgs(__VA_ARGS__);                          \
      return ::qemo::PatchResult{(*qemo_patch_body_)(::qemo::ToScript(self), qemo_patch_args_)}; \
    }                                                                                   \
  } while (0)

#define QEMO_PATCHABLE_VOID_(self, Method, ...)                                         \
  do {                                                                                  \
    QEMO_PATCH_HEAD_(Method __VA_OPT__(, ) __VA_ARGS__) {                               \
      auto qemo_patch_args_ = ::qemo::ScriptArgs(__VA_ARGS__);                          \
      (*qemo_patch_body_)(::qemo::ToScript(self), qemo_patch_args_);                    \
      return;                                                                           \
    }                                                                                   \
  } while (0)

#define PATCHABLE(Method, ...) QEMO_PATCHABLE_(this, Method __VA_OPT__(, ) __VA_ARGS__)
#define PATCHABLE_VOID(Method, ...) QEMO_PATCHABLE_VOID_(this, Method __VA_OPT__(, ) __VA_ARGS__)
#define PATCHABLE_STATIC(Method, ...) QEMO_PATCHABLE_(nullptr, Method __VA_OPT__(, ) __VA_ARGS__)
#define PATCHABLE_STATIC_VOID(Method, ...) QEMO_PATCHABLE_VOID_(nullptr, Method __VA_OPT__(, ) __VA_ARGS__)

// Inside a template's operation, before its macro: the key ends in these arguments.
#define PATCH_TEMPLATE(...) using qemo_patch_types_ = ::qemo::PatchTypes<__VA_ARGS__>
