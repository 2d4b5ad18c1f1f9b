/*
 * Turns one MsgEvent into calls on the handler's target, with the route chosen by the target's
 * dynamic type. A PatchBehaviour supplies methods from its logic objects and their patch
 * instances, a LogicBehaviour resolves the name itself, and another object is called through its
 * registered class method. The first and last routes cache their lookups by name, misses included.
 */
#include "patch/msg_handler.h"

#include <exception>

#include "core/patch_slot.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "patch/logic_behaviour.h"
#include "patch/patch_behaviour.h"

namespace qemo {

#undef PATCH_CLASS
#define PATCH_CLASS MsgHandler
void MsgHandler::Invoke(const MsgEvent& message) {
  PATCHABLE_VOID(Invoke, message);
  engine::Object* target = Target.Get();
  if (!target) return;
  if (auto* behaviour = dynamic_cast<PatchBehaviour*>(target)) {
    // Both dictionaries are filled together, so this one test covers both. Empty lists are kept
    // too, so the behaviour's logic pairs must be in place before the first message of a name.
    if (patchMethodDic.find(message.Name) == patchMethodDic.end()) {
      auto& patches = patchMethodDic[message.Name];
      auto& compiled = orgMethodDic[message.Name];
      for (const auto& [logic, patch] : behaviour->GetLogicsAndHotfixLogics()) {
        if (auto declared = LogicInstance::Declared(patch, message.Name, false)) {
          patches.push_back(std::move(*declared));
        } else if (dynamic_cast<const PatchLoader*>(logic->Object()) == nullptr) {
          if (auto own = LogicInstance::Declared(logic, message.Name, true)) compiled.push_back(std::move(*own));
        }
      }
    }
    // Copies: a method may send further messages through this handler.
    const std::vector<MethodInstance> patches = patchMethodDic[message.Name];
    const std::vector<MethodInstance> compiled = orgMethodDic[message.Name];
    try {
      // Patch methods of all logic objects run before the compiled ones: if the first logic object
      // has a compiled method and the second a patch method, the second's runs first.
      for (const MethodInstance& method : patches) method.Invoke(message.Args);
      for (const MethodInstance& method : compiled) method.Invoke(message.Args);
    } catch (const std::exception& e) {
      engine::Log::Error("message " + message.Name + " to " + behaviour->gameObject()->Describe() + " failed: " + e.what());
    }
    return;
  }
  if (auto* logic = dynamic_cast<LogicBehaviour*>(target)) {
    logic->GetAndDoMethod(message.Name, message.Args);
    return;
  }
  const size_t count = message.Args.size();
  if (count > 1) return;
  // The argument count is part of the key, so "Open/0" and "Open/1" are looked up and cached
  // separately.
  const std::string key = message.Name + "/" + std::to_string(count);
  auto it = methodDic.find(key);
  if (it == methodDic.end()) {
    it = methodDic.emplace(key, engine::ClassRegistry::FindMethod(*target, message.Name, static_cast<int>(count))).first;
  }
  if (!it->second) return;
  it->second->invoke(*target, count == 1 ? engine::Argument(FromScript<JsonValue>(message.Args[0])) : engine::Argument());
}

}  // namespace qemo
