/*
 * Exposes the cell's name, price and icon handles to its template by field name; SetData leaves
 * all three untouched.
 */
#include "lobby/windows/ui_cargo_item.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UICargoItem

namespace qemo {

UICargoItem::~UICargoItem() = default;

void UICargoItem::Bind(engine::ClassBinder<UICargoItem>& c) {
  c.Field("CargoName", &UICargoItem::CargoName).Field("Price", &UICargoItem::Price).Field("Icon", &UICargoItem::Icon);
}

void UICargoItem::SetData() { PATCHABLE_VOID(SetData); }

}  // namespace qemo
