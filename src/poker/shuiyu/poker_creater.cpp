/*
 * Makes 3D cards by copying template objects found by name in one program-wide map. Enabling a
 * factory fills the map from its children, the creating functions turn a card id into a key and
 * look it up, and disabling a factory empties it. The map holds handles, so a template that was
 * destroyed reads as missing.
 */
#include "poker/shuiyu/poker_creater.h"

#include <map>

#include "core/patch_slot.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS PokerCreater

namespace qemo::poker {

namespace {

// One for the whole program: template name to template object (a child of a factory).
std::map<std::string, engine::Handle<engine::GameObject>, std::less<>>& Registry() {
  static std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> registry;
  return registry;
}

// An absent key and a template that no longer exists are treated alike: both are logged and give
// null.
engine::GameObject* TemplateOf(int32_t id) {
  const std::string key = PokerCreater::KeyOf(id);
  auto it = Registry().find(key);
  engine::GameObject* found = it == Registry().end() ? nullptr : it->second.Get();
  if (!found) engine::Log::Error(std::string(PokerCreater::MISSING_KEY_ERROR) + key + ".");
  return found;
}

}  // namespace

std::string PokerCreater::KeyOf(int32_t id) {
  PATCHABLE_STATIC(KeyOf, id);
  // Division drops the last two digits: 1203 gives Poker_12 and 99 gives Poker_0. The test also
  // sends negative ids to 0, where -250 / 100 would give -2.
  return KEY_PREFIX + std::to_string(id < 100 ? 0 : id / 100);
}

engine::GameObject* PokerCreater::CreatePokerMesh(int32_t id, engine::GameObject* parent) {
  PATCHABLE_STATIC(CreatePokerMesh, id, parent);
  engine::GameObject* original = TemplateOf(id);
  if (!original) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*original, parent);
  if (!copy) return nullptr;
  copy->SetLocalScale({1, 1, 1});
  // Templates may rest hidden under the factory; their copies are seen.
  copy->SetActive(true);
  return copy;
}

PokerView* PokerCreater::CreatePokerView(int32_t id, engine::GameObject* parent, PokerView::State state,
                                         const std::string& name) {
  PATCHABLE_STATIC(CreatePokerView, id, parent, state, name);
  engine::Runtime* runtime = engine::Runtime::Current();
  // Checked before the object is made, so a missing template leaves no empty card in the scene.
  if (!runtime || !TemplateOf(id)) return nullptr;
  engine::GameObject* object = runtime->CreateObject(KEY_PREFIX + std::to_string(id), parent);
  object->SetLocalPosition({0, 0, 0});
  object->SetLocalScale({1, 1, 1});
  object->SetLocalRotation({});
  auto* view = object->AddComponent<PokerView>();
  // Must precede SetPokerState, which would otherwise go on to draw a 2D sprite.
  view->Is3DView = true;
  view->PokerMesh = CreatePokerMesh(id, object);
  view->SetPokerState(state);
  // Assigned directly, because SetPokerView would take a differing id as a change of card and
  // replace the mesh just made.
  view->PokerID = id;
  if (!name.empty()) object->SetName(name);
  return view;
}

int32_t PokerCreater::DefaultCode() {
  PATCHABLE_STATIC(DefaultCode);
  return 1;
}

size_t PokerCreater::RegisteredCount() {
  PATCHABLE_STATIC(RegisteredCount);
  size_t n = 0;
  for (const auto& [name, object] : Registry()) n += object ? 1 : 0;
  return n;
}

void PokerCreater::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  for (engine::GameObject* child : gameObject()->Children()) {
    auto& entry = Registry()[child->Name()];
    // A name seen for the first time starts with an empty handle; an entry whose object is gone is
    // empty too and is filled again.
    if (!entry) entry = child;
  }
}

void PokerCreater::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // Drops the whole map, including names that came from another factory.
  Registry().clear();
}

}  // namespace qemo::poker
