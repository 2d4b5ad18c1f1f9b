/*
 * Shows one egg and keeps the selection exclusive through a static handle that all eggs share. A
 * tap runs OnClick, which deselects the previous egg and then selects this one; SetIsSelected
 * carries out the visible change and sends the egg's data to the target given in SetEgg.
 */
#include "lobby/windows/ui_egg.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/messages.h"
#include "engine/tween/tweens.h"

#define PATCH_CLASS UIEgg

namespace qemo {

UIEgg::~UIEgg() = default;

void UIEgg::Bind(engine::ClassBinder<UIEgg>& c) {
  c.Field("EggView", &UIEgg::EggView).Field("Award", &UIEgg::Award).Method("OnClick", &UIEgg::OnClick);
}

const char* UIEgg::SpriteOf(EggType type) {
  PATCHABLE_STATIC(SpriteOf, type);
  switch (type) {
    case EggType::Gold: return "Egg_Gold";
    case EggType::Jade: return "Egg_Jade";
    // Silver leaves the switch so that it shares the return below with values outside the enum.
    case EggType::Silver: break;
  }
  return "Egg_Silver";
}

void UIEgg::Start() {
  PATCHABLE_VOID(Start);
  SetIsSelected(false);
  // A new egg is already unselected, so the call above returns early and the prizes have to be
  // hidden here.
  if (UIItemList* award = Award.Get()) award->gameObject()->SetActive(false);
}

void UIEgg::SetEgg(engine::GameObject* target, JsonObjectPtr egg) {
  PATCHABLE_VOID(SetEgg, target, egg);
  if (target) _target = target;
  _data = std::move(egg);
  SetViewType(DataUtil::ParseEnum<EggType>(JsonUtil::Get<int32_t>(_data, "id")));
  if (UIItemList* award = Award.Get()) award->SetData(JsonUtil::GetArray(_data, "topRewards"));
}

void UIEgg::SetViewType(EggType type) {
  PATCHABLE_VOID(SetViewType, type);
  engine::Sprite* view = EggView.Get();
  if (!view) return;
  view->SetSpriteName(SpriteOf(type));
  view->MakePixelPerfect();
}

bool UIEgg::IsSelected() const {
  PATCHABLE(IsSelected);
  return _isSelected;
}

void UIEgg::SetIsSelected(bool value) {
  PATCHABLE_VOID(SetIsSelected, value);
  // Without this check a second tap would restart the scaling and send "SelectEgg" again.
  if (value == _isSelected) return;
  _isSelected = value;
  if (UIItemList* award = Award.Get()) award->gameObject()->SetActive(value);
  // A scaling still running from the last change is ended first, so that two tweens do not pull
  // the egg towards different sizes.
  engine::Tweens::Kill(gameObject());
  const float scale = value ? SELECTED_SCALE : 1.0f;
  engine::Tweens::Scale(gameObject(), {scale, scale, 1}, SCALE_SECONDS);
  if (value && _target.Get()) engine::SendMessage(_target.Get(), SELECT_EGG, JsonValue(_data));
}

void UIEgg::OnClick() {
  PATCHABLE_VOID(OnClick);
  UIEgg* selected = SelectedEgg();
  if (selected != this) {
    if (selected) selected->SetIsSelected(false);
    // The shared handle changes before the message is sent below, so a receiver that asks for
    // SelectedEgg already gets this one.
    _selectedEgg = this;
  }
  SetIsSelected(true);
}

JsonObjectPtr UIEgg::Data() const {
  PATCHABLE(Data);
  return _data;
}

UIEgg* UIEgg::SelectedEgg() {
  PATCHABLE_STATIC(SelectedEgg);
  return _selectedEgg.Get();
}

void UIEgg::ClearSelection() {
  PATCHABLE_STATIC_VOID(ClearSelection);
  _selectedEgg = nullptr;
}

}  // namespace qemo
