/*
 * Makes tile objects by copying templates held in one registry. Enabling a factory fills the
 * registry from its children, so that has to happen before a tile is asked for. CreateMahjongView
 * builds the tile object and hangs on it a model, which CreateMahjongModel copies from the
 * template that KeyOf names.
 */
#include "mahjong/table/mahjong_creater.h"

#include <map>

#include "core/patch_slot.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

#define PATCH_CLASS MahjongCreater

namespace qemo::mahjong {

namespace {

// One for the whole program: template name to template object (a child of a factory).
std::map<std::string, engine::Handle<engine::GameObject>, std::less<>>& Registry() {
  static std::map<std::string, engine::Handle<engine::GameObject>, std::less<>> registry;
  return registry;
}

engine::GameObject* TemplateOf(const Card& card) {
  const std::string key = MahjongCreater::KeyOf(card);
  auto it = Registry().find(key);
  // An entry whose template object is gone counts as missing, the same as an absent key.
  engine::GameObject* found = it == Registry().end() ? nullptr : it->second.Get();
  if (!found) engine::Log::Error(std::string(MahjongCreater::kMissingKeyError) + key + ".");
  return found;
}

}  // namespace

std::string MahjongCreater::KeyOf(const Card& card) {
  PATCHABLE_STATIC(KeyOf, card);
  // Dropping the last digit of the id lets tiles 111 to 114 share the template Mahjong_11.
  return kKeyPrefix + std::to_string(card.Id() / 10);
}

MahjongView* MahjongCreater::CreateMahjongView(const Card& card, engine::GameObject* parent,
                                               MahjongView::MjState state, const std::string& name) {
  PATCHABLE_STATIC(CreateMahjongView, card, parent, state, name);
  // Checked before anything is created, so a missing template leaves no empty object under parent.
  if (!TemplateOf(card)) return nullptr;
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return nullptr;
  engine::GameObject* object = runtime->CreateObject(card.ToString(), parent);
  object->SetLocalPosition({0, 0, 0});
  object->SetLocalScale({1, 1, 1});
  object->SetLocalRotation({});
  auto* view = object->AddComponent<MahjongView>();
  view->SetMahjongMesh(CreateMahjongModel(card, object));
  view->SetMahjongState(state);
  view->SetData(card);
  if (!name.empty()) object->SetName(name);
  return view;
}

engine::GameObject* MahjongCreater::CreateMahjongModel(const Card& card, engine::GameObject* parent) {
  PATCHABLE_STATIC(CreateMahjongModel, card, parent);
  engine::GameObject* original = TemplateOf(card);
  if (!original) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*original, parent);
  if (!copy) return nullptr;
  copy->SetLocalScale({1, 1, 1});
  // Templates rest hidden under the factory; their copies are seen.
  copy->SetActive(true);
  return copy;
}

void MahjongCreater::Init() {
  PATCHABLE_VOID(Init);
  for (engine::GameObject* child : gameObject()->Children()) {
    auto& entry = Registry()[child->Name()];
    // For a new name the lookup has just made an empty handle. A live handle is kept, so the first
    // of two children with the same name wins; a dead one is replaced.
    if (!entry) entry = child;
  }
}

size_t MahjongCreater::RegisteredCount() {
  PATCHABLE_STATIC(RegisteredCount);
  size_t n = 0;
  // A name whose template is gone may still be in the map, but it is not counted.
  for (const auto& [name, object] : Registry()) n += object ? 1 : 0;
  return n;
}

void MahjongCreater::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Init();
}

void MahjongCreater::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Registry().clear();
}

}  // namespace qemo::mahjong
