/*
 * Applies an object value from the binding tree to the sprite on the same game object. SetUp looks
 * the sprite up once, and RefreshData reads the value anew at each call. A value that is no JSON
 * object hides the game object; otherwise just the members present are applied.
 */
#include "ui/binding/tree/ui_sprite_data_binding.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/pivot.h"

#define PATCH_CLASS UISpriteDataBinding

namespace qemo {

ENGINE_CLASS(UISpriteDataBinding, BaseDataBinding, "Qemo.UISpriteDataBinding");

UISpriteDataBinding::~UISpriteDataBinding() = default;

void UISpriteDataBinding::SetUp() {
  PATCHABLE_VOID(SetUp);
  BaseDataBinding::SetUp();
  sprite = gameObject()->GetComponent<engine::Sprite>();
}

namespace {

// The name has to equal PivotName of one of the nine pivots exactly; a value that is no string
// ends at Center as well.
engine::Pivot PivotByName(const JsonValue& value) {
  static const engine::Pivot all[] = {engine::Pivot::TopLeft,  engine::Pivot::Top,        engine::Pivot::TopRight,
                                      engine::Pivot::Left,     engine::Pivot::Center,     engine::Pivot::Right,
                                      engine::Pivot::BottomLeft, engine::Pivot::Bottom, engine::Pivot::BottomRight};
  if (const std::string* name = value.String()) {
    for (engine::Pivot pivot : all) {
      if (*name == engine::PivotName(pivot)) return pivot;
    }
  }
  return engine::Pivot::Center;
}

}  // namespace

void UISpriteDataBinding::RefreshData() {
  PATCHABLE_VOID(RefreshData);
  const JsonValue value = ReadValue();
  JsonObjectPtr object = value.Object();
  if (!object) {
    SetVisible(false);
    return;
  }
  SetVisible(true);
  CurData = value;
  engine::Sprite* s = sprite.Get();
  if (!s) return;
  // An absent member leaves the sprite as it was: {"depth": 5} changes the depth and keeps the
  // earlier image.
  if (const JsonValue* name = object->Find("spriteName")) s->SetSpriteName(name->IsString() ? *name->String() : "");
  if (object->Contains("depth")) s->SetDepth(JsonUtil::Get<int32_t>(object, "depth"));
  if (const JsonValue* pivot = object->Find("pivot")) s->SetPivot(PivotByName(*pivot));
  // Comes last because the size is taken from the image named above. true or a non-zero number
  // turns it on; 0 or the string "true" does not.
  if (const JsonValue* snap = object->Find("snap")) {
    const bool on = snap->IsBool() ? *snap->If<bool>() : (snap->IsNumber() && snap->NumberAsDouble() != 0);
    if (on) s->MakePixelPerfect();
  }
}

}  // namespace qemo
