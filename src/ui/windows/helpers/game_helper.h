// Helpers the windows, tables and services share: fades of widgets, the relative move of
// a panel's clip offset, JSON arrays as lists, children made from a template or from
// nothing, single coordinates of transforms, colour tags, the distance text between two
// players, pictures of texture widgets from URLs, and observer registration for patches.
// Static, main thread only. Tweens start at once with the tween library's default ease.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/patch_slot.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/log.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/label.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"
#include "store/observer.h"

#define PATCH_CLASS GameHelper

namespace qemo {

class Store;

class GameHelper {
 public:
  // Alpha tweens: the panel's own alpha, the widget alpha of the others. A null widget
  // raises std::invalid_argument.
  static engine::TweenPtr DOAlpha(engine::Panel* panel, float endValue, float duration);
  static engine::TweenPtr DOAlpha(engine::Sprite* sprite, float endValue, float duration);
  static engine::TweenPtr DOAlpha(engine::TextureWidget* texture, float endValue, float duration);
  static engine::TweenPtr DOAlpha(engine::Label* label, float endValue, float duration);
  // The clip offset moves by endValue from wherever it is when the tween starts.
  static engine::TweenPtr DoMoveClipOffset(engine::Panel* panel, engine::Vector2 endValue, float duration);

  // One entry per element, in order; empty for null. A null element is a null entry; any
  // element that is not a T raises JsonInvalidTypeError and no list is returned.
  static std::vector<JsonObjectPtr> ToList(const JsonArrayPtr& array);
  template <class T>
  static std::vector<T> ToList(const JsonArrayPtr& array) {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(ToList, array);
    std::vector<T> list;
    if (!array) return list;
    list.reserve(array->size());
    for (size_t i = 0; i < array->size(); ++i) {
      try {
        list.push_back(engine::FromJson<T>((*array)[i]));
      } catch (const std::invalid_argument& e) {
        throw JsonInvalidTypeError("element " + std::to_string(i) + " of the array: " + e.what());
      }
    }
    return list;
  }

  // An active copy of the template's object under the parent (local position zero, no
  // rotation, unit scale, the parent's layer); the copy's T, or null when it has none.
  // A null template gives null with a logged error; a null parent makes a root object.
  template <class T>
  static T* CreateChild(engine::GameObject* parent, T* prefab) {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(CreateChild, parent, prefab);
    if (!prefab || prefab->IsDestroyed() || !prefab->gameObject()) {
      engine::Log::Error("CreateChild: no template");
      return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*prefab->gameObject(), parent);
    if (!copy) return nullptr;
    copy->SetLocalPosition({});
    copy->SetLocalRotation({});
    copy->SetLocalScale({1, 1, 1});
    if (parent) copy->SetLayer(parent->Layer());
    copy->SetActive(true);
    return copy->GetComponent<T>();
  }
  template <class T>
  static T* CreateChild(engine::Component* parent, T* prefab) {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(CreateChild/component, parent, prefab);
    return CreateChild<T>(parent ? parent->gameObject() : nullptr, prefab);
  }
  // A new empty object, active or not as asked, under the parent at local position zero
  // and unit scale, with a T added.
  template <class T>
  static T* CreateChild(engine::GameObject* parent, bool activeSelf) {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(CreateChild/blank, parent, activeSelf);
    engine::GameObject* object = NewObject(activeSelf);
    if (!object) return nullptr;
    object->SetParent(parent);
    object->SetLocalPosition({});
    object->SetLocalScale({1, 1, 1});
    return object->AddComponent<T>();
  }
  template <class T>
  static T* CreateChild(engine::Component* parent, bool activeSelf) {
    PATCH_TEMPLATE(T);
    PATCHABLE_STATIC(CreateChild/componentBlank, parent, activeSelf);
    return CreateChild<T>(parent ? parent->gameObject() : nullptr, activeSelf);
  }

  // Nothing for a missing or destroyed transform.
  static void SetLocalpositionX(engine::GameObject* trans, float value);
  static void SetLocalpositionY(engine::GameObject* trans, float value);
  static void SetLocalpositionZ(engine::GameObject* trans, float value);
  // Euler angles in degrees.
  static void SetLocalRotation(engine::GameObject* trans, engine::Vector3 value);

  // "[RRGGBBAA]": each channel times 255, truncated, in at least two upper-case hex digits.
  static std::string ToBBCode(const engine::Color& color);
  // "" when either "uid" is 0, "距离未知" when either "location" is missing, otherwise
  // "相距{n}公里" above 1000 m and "相距{n}米" up to it.
  static std::string GetDistance(const JsonObjectPtr& p1, const JsonObjectPtr& p2);

  // Clears the widget's picture, then shows the URL's picture (through the cache) when it
  // arrives. Only the latest call on a widget sets it; an answer after the widget is
  // destroyed is dropped; a failed download leaves it empty.
  static void SetTexture(engine::TextureWidget* texture, const std::string& url);

  static ObserverPtr Register(Store* store, const void* registrant, const std::string& key, ObserverCallback callback,
                              int32_t priority);

 private:
  static engine::GameObject* NewObject(bool activeSelf);
};

}  // namespace qemo

#undef PATCH_CLASS
