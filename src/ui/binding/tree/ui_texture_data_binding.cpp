/*
 * Reads the bound value on each refresh and hands its text form to GameHelper, which loads the
 * image into the widget found by SetUp; with nothing to show, the object is hidden.
 */
#include "ui/binding/tree/ui_texture_data_binding.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "ui/binding/tree/data_value.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UITextureDataBinding

namespace qemo {

ENGINE_CLASS(UITextureDataBinding, BaseDataBinding, "Qemo.UITextureDataBinding");

UITextureDataBinding::~UITextureDataBinding() = default;

void UITextureDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  BaseDataBinding::SetUp();
  texture = gameObject()->GetComponent<engine::TextureWidget>();
}

void UITextureDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  if (!HasData()) {
    SetVisible(false);
    return;
  }
  const JsonValue value = ReadValue();
  if (value.IsNull()) {
    // A null value also empties CurData, while the HasData exit above leaves it as it was.
    CurData = JsonValue();
    SetVisible(false);
    return;
  }
  CurData = value;
  SetVisible(true);
  if (engine::TextureWidget* t = texture.Get()) GameHelper::SetTexture(t, DataValue::ToText(value));
}

}  // namespace qemo
