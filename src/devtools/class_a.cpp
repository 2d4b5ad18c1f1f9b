/*
 * Reports a logic object's callbacks in the log as they run, and keeps no state of its own. Bind
 * hands the binder a text name and a member pointer for the methods, and each method body asks its
 * patch slot first, so an installed replacement runs in place of the log line.
 */
#include "devtools/class_a.h"

#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS ClassA

namespace qemo::devtools {

void ClassA::Bind(LogicBinder<ClassA>& c) {
  // Methods are bound under these strings, not their C++ identifiers. PatchTest sends
  // "SendMsgTest" as text, so changing that string here means changing it there too.
  c.Method("OnCreated", &ClassA::OnCreated)
      .Method("OnFirstFrame", &ClassA::OnFirstFrame)
      .Method("OnFrame", &ClassA::OnFrame)
      .Method("OnBecameSeen", &ClassA::OnBecameSeen)
      .Method("OnBecameHidden", &ClassA::OnBecameHidden)
      .Method("OnActivated", &ClassA::OnActivated)
      .Method("OnDeactivated", &ClassA::OnDeactivated)
      .Method("OnRemoved", &ClassA::OnRemoved)
      .Method("SetWindowData", &ClassA::SetWindowData)
      .Method("HandleData", &ClassA::HandleData)
      .Method("SendMsgTest", &ClassA::SendMsgTest);
}

ClassA::ClassA() {
  // The key is "ClassA.ClassA". The base is already constructed here, so a body replaces only the
  // log line.
  PATCHABLE_VOID(ClassA);
  engine::Log::Info("ClassA: made");
}

void ClassA::OnCreated() {
  PATCHABLE_VOID(OnCreated);
  engine::Log::Info("ClassA: OnCreated");
}

void ClassA::OnFirstFrame() {
  PATCHABLE_VOID(OnFirstFrame);
  engine::Log::Info("ClassA: OnFirstFrame");
}

void ClassA::OnFrame() {
  PATCHABLE_VOID(OnFrame);
  engine::Log::Info("ClassA: OnFrame");
}

void ClassA::OnBecameSeen() {
  PATCHABLE_VOID(OnBecameSeen);
  engine::Log::Info("ClassA: OnBecameSeen");
}

void ClassA::OnBecameHidden() {
  PATCHABLE_VOID(OnBecameHidden);
  engine::Log::Info("ClassA: OnBecameHidden");
}

void ClassA::OnActivated() {
  PATCHABLE_VOID(OnActivated);
  engine::Log::Info("ClassA: OnActivated");
}

void ClassA::OnDeactivated() {
  PATCHABLE_VOID(OnDeactivated);
  engine::Log::Info("ClassA: OnDeactivated");
}

void ClassA::OnRemoved() {
  PATCHABLE_VOID(OnRemoved);
  engine::Log::Info("ClassA: OnRemoved");
}

// With no body installed this does nothing and logs nothing.
void ClassA::SetWindowData(const JsonValue& data) { PATCHABLE_VOID(SetWindowData, data); }

void ClassA::HandleData(const std::string& sendName, const JsonValue& data, const std::string& key) {
  PATCHABLE_VOID(HandleData, sendName, data, key);
  engine::Log::Info("ClassA: HandleData " + sendName + " " + WriteJson(data) + " " + key);
}

void ClassA::SendMsgTest() {
  PATCHABLE_VOID(SendMsgTest);
  engine::Log::Info("ClassA: SendMsgTest");
}

}  // namespace qemo::devtools
