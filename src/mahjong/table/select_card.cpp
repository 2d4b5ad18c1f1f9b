#include "mahjong/table/select_card.h"

#include "core/patch_slot.h"

namespace qemo::mahjong {

ENGINE_CLASS(SelectObjectListener, engine::Component, "Qemo.SelectObjectListener");
ENGINE_CLASS(SelectCard, engine::Component, "Qemo.SelectCard");

SelectObjectListener::~SelectObjectListener() = default;

void SelectObjectListener::Bind(engine::ClassBinder<SelectObjectListener>& c) {
  c.Field("TargetTag", &SelectObjectListener::TargetTag);
}

#define PATCH_CLASS SelectCard

namespace {

std::optional<int32_t>& Code() {
  static std::optional<int32_t> code;
  return code;
}

}  // namespace

SelectCard::~SelectCard() = default;

void SelectCard::Bind(engine::ClassBinder<SelectCard>& c) { c.Field("ViewLayer", &SelectCard::ViewLayer); }

bool SelectCard::IsSelect() const {
  PATCHABLE(IsSelect);
  return _isSelect;
}

void SelectCard::SetIsSelect(bool isSelect) {
  PATCHABLE_VOID(SetIsSelect, isSelect);
  _isSelect = isSelect;
}

std::optional<int32_t> SelectCard::SelectCode() {
  PATCHABLE_STATIC(SelectCode);
  return Code();
}

void SelectCard::SetSelectCode(std::optional<int32_t> code) {
  PATCHABLE_STATIC_VOID(SetSelectCode, code);
  if (code == Code()) return;
  Code() = code;
  OnSelectedCard().Raise(code);
}

StaticEvent<std::optional<int32_t>>& SelectCard::OnSelectedCard() {
  static StaticEvent<std::optional<int32_t>> event;
  return event;
}

StaticEvent<const Card&>& SelectCard::OnOutCard() {
  static StaticEvent<const Card&> event;
  return event;
}

}  // namespace qemo::mahjong
