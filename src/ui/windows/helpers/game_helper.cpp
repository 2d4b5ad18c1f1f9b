/*
 * Implements the shared widget helpers on top of a few file-local functions. The alpha fades all
 * end in one tween builder, and the coordinate setters in one read-modify-write of the local
 * position. Picture loading is the part with state that outlives a call: a process-wide table
 * records which request each texture widget waits for, and the cache's callback consults it before
 * touching the widget. Null handling differs by group: fades, the clip move and picture loading
 * throw, while the transform setters return silently.
 */
#include "ui/windows/helpers/game_helper.h"

#include <any>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "core/data_util.h"
#include "core/json_util.h"
#include "engine/runtime/runtime.h"
#include "services/cache.h"
#include "store/store.h"

#define PATCH_CLASS GameHelper

namespace qemo {

namespace {

template <class W>
W* Required(W* widget, const char* operation) {
  // Fails in the caller's own frame; otherwise a null would surface only where a tween's getter or
  // setter dereferences it.
  if (!widget) throw std::invalid_argument(std::string(operation) + " needs a widget");
  return widget;
}

// Works for any W with Alpha and SetAlpha, which is how one body serves panels, sprites, textures
// and labels.
template <class W>
engine::TweenPtr WidgetAlpha(W* widget, float endValue, float duration) {
  Required(widget, "DOAlpha");
  return engine::Tweens::To(
      widget, [widget] { return widget->Alpha(); }, [widget](float alpha) { widget->SetAlpha(alpha); }, endValue,
      duration);
}

bool IsLive(const engine::GameObject* trans) { return trans && !trans->IsDestroyed(); }

// One coordinate of the local position; the other two stay.
void SetLocalCoordinate(engine::GameObject* trans, float engine::Vector3::*coordinate, float value) {
  if (!IsLive(trans)) return;
  engine::Vector3 p = trans->LocalPosition();
  // The member pointer picks the axis: with &Vector3::y and 5, (1, 2, 3) becomes (1, 5, 3).
  p.*coordinate = value;
  trans->SetLocalPosition(p);
}

// The request each texture widget waits for: only the latest one may set its picture.
struct TextureRequests {
  // The address is only a lookup key and is never dereferenced, so an entry may outlive its
  // widget.
  std::unordered_map<const engine::TextureWidget*, uint64_t> latest;
  // Shared by all widgets, so no two requests of one engine run have the same number.
  uint64_t next = 1;
  bool resetQueued = false;
};

TextureRequests& Requests() {
  static TextureRequests requests;
  return requests;
}

}  // namespace

engine::TweenPtr GameHelper::DOAlpha(engine::Panel* panel, float endValue, float duration) {
  PATCHABLE_STATIC(DOAlpha, panel, endValue, duration);
  return WidgetAlpha(panel, endValue, duration);
}

engine::TweenPtr GameHelper::DOAlpha(engine::Sprite* sprite, float endValue, float duration) {
  PATCHABLE_STATIC(DOAlpha/sprite, sprite, endValue, duration);
  return WidgetAlpha(sprite, endValue, duration);
}

engine::TweenPtr GameHelper::DOAlpha(engine::TextureWidget* texture, float endValue, float duration) {
  PATCHABLE_STATIC(DOAlpha/texture, texture, endValue, duration);
  return WidgetAlpha(texture, endValue, duration);
}

engine::TweenPtr GameHelper::DOAlpha(engine::Label* label, float endValue, float duration) {
  PATCHABLE_STATIC(DOAlpha/label, label, endValue, duration);
  return WidgetAlpha(label, endValue, duration);
}

engine::TweenPtr GameHelper::DoMoveClipOffset(engine::Panel* panel, engine::Vector2 endValue, float duration) {
  PATCHABLE_STATIC(DoMoveClipOffset, panel, endValue, duration);
  Required(panel, "DoMoveClipOffset");
  engine::TweenPtr tween = engine::Tweens::To(
      panel, [panel] { return panel->ClipOffset(); }, [panel](engine::Vector2 v) { panel->SetClipOffset(v); },
      endValue, duration);
  // Turns endValue into an offset: from (0, 10) with endValue (0, 50) the clip ends at (0, 60).
  tween->SetRelative(true);
  return tween;
}

std::vector<JsonObjectPtr> GameHelper::ToList(const JsonArrayPtr& array) {
  PATCHABLE_STATIC(ToList, array);
  // The explicit argument selects the template; a plain ToList(array) would call this function
  // again without end.
  return ToList<JsonObjectPtr>(array);
}

engine::GameObject* GameHelper::NewObject(bool activeSelf) {
  PATCHABLE_STATIC(NewObject, activeSelf);
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) throw std::logic_error("CreateChild needs a running engine");
  engine::GameObject* object = runtime->CreateObject("New Game Object");
  // Set before CreateChild parents the object and adds its component, so both happen with the
  // requested state in place.
  if (object) object->SetActive(activeSelf);
  return object;
}

void GameHelper::SetLocalpositionX(engine::GameObject* trans, float value) {
  PATCHABLE_STATIC_VOID(SetLocalpositionX, trans, value);
  SetLocalCoordinate(trans, &engine::Vector3::x, value);
}

void GameHelper::SetLocalpositionY(engine::GameObject* trans, float value) {
  PATCHABLE_STATIC_VOID(SetLocalpositionY, trans, value);
  SetLocalCoordinate(trans, &engine::Vector3::y, value);
}

void GameHelper::SetLocalpositionZ(engine::GameObject* trans, float value) {
  PATCHABLE_STATIC_VOID(SetLocalpositionZ, trans, value);
  SetLocalCoordinate(trans, &engine::Vector3::z, value);
}

void GameHelper::SetLocalRotation(engine::GameObject* trans, engine::Vector3 value) {
  PATCHABLE_STATIC_VOID(SetLocalRotation, trans, value);
  if (!IsLive(trans)) return;
  trans->SetLocalEulerAngles(value);
}

std::string GameHelper::ToBBCode(const engine::Color& color) {
  PATCHABLE_STATIC(ToBBCode, color);
  std::string code = "[";
  for (float channel : {color.r, color.g, color.b, color.a}) {
    // 0.5 gives 127.5, cut to 127 and printed as 7F. Nothing is clamped: 2 gives 510, printed as
    // the three digits 1FE.
    const double scaled = static_cast<double>(channel) * 255.0;
    // Truncated toward zero; values no integer can hold count as 0.
    const int32_t value = std::isfinite(scaled) && std::fabs(scaled) < 2147483648.0 ? static_cast<int32_t>(scaled) : 0;
    // Room for eight hex digits and the terminator; a negative value wraps to unsigned, so a
    // channel of -1 prints as FFFFFF01.
    char digits[12];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<uint32_t>(value));
    code += digits;
  }
  return code + "]";
}

std::string GameHelper::GetDistance(const JsonObjectPtr& p1, const JsonObjectPtr& p2) {
  PATCHABLE_STATIC(GetDistance, p1, p2);
  // Tested before the locations, so a uid of 0 gives the empty text even when both locations are
  // known.
  if (JsonUtil::Get<int32_t>(p1, "uid") == 0 || JsonUtil::Get<int32_t>(p2, "uid") == 0) return "";
  const JsonObjectPtr location1 = JsonUtil::GetObject(p1, "location");
  const JsonObjectPtr location2 = JsonUtil::GetObject(p2, "location");
  if (!location1 || !location2) return "距离未知";
  const double distance =
      DataUtil::Distance(JsonUtil::Get<double>(location1, "latitude"), JsonUtil::Get<double>(location1, "longitude"),
                         JsonUtil::Get<double>(location2, "latitude"), JsonUtil::Get<double>(location2, "longitude"));
  // Strictly above 1000 and cut, not rounded: 1999 m reads as 1公里, while exactly 1000 m still
  // reads as 1000米.
  if (distance > 1000) return "相距" + std::to_string(static_cast<int64_t>(distance / 1000)) + "公里";
  return "相距" + std::to_string(static_cast<int64_t>(distance)) + "米";
}

// Each call takes a fresh number and records it as the widget's latest. With request 1 for one URL
// and then request 2 for another, the answer to 1 finds 2 in the table, or no entry at all, and is
// dropped, whichever arrives first.
void GameHelper::SetTexture(engine::TextureWidget* texture, const std::string& url) {
  PATCHABLE_STATIC_VOID(SetTexture, texture, url);
  Required(texture, "SetTexture");
  // Cleared before the request goes out, so a picture delivered during the call would not be wiped
  // afterwards.
  texture->SetMainTexture(nullptr);
  TextureRequests& requests = Requests();
  if (!requests.resetQueued) {
    // The table is static and survives an engine shutdown. The reset replaces it whole, this flag
    // included, so the next run queues its own reset.
    requests.resetQueued = true;
    engine::Runtime::OnShutdown([] { Requests() = TextureRequests{}; });
  }
  const uint64_t request = requests.next++;
  // Recorded before the cache is asked, so that even an immediate answer finds its entry.
  requests.latest[texture] = request;
  // The handle tells whether the widget still exists; the raw key below must keep working after it
  // is gone, so that the entry can be erased.
  engine::Handle<engine::TextureWidget> widget(texture);
  const engine::TextureWidget* key = texture;
  Cache::GetWwwTexture(
      url,
      [widget, key, request](const OperationPtr& operation) {
        if (!operation || !operation->Done()) return;  // progress reports
        auto& latest = Requests().latest;
        auto it = latest.find(key);
        if (it == latest.end() || it->second != request) return;  // a later call owns the widget
        // Erased ahead of the next check, so a failed download or a destroyed widget leaves no
        // entry behind.
        latest.erase(it);
        if (!widget || operation->State() != OperationState::Successful) return;
        // The pointer form of any_cast yields null for a result of another type, which leaves the
        // picture empty instead of throwing.
        if (const auto* picture = std::any_cast<engine::TexturePtr>(&operation->Result)) {
          widget->SetMainTexture(*picture);
        }
      },
      "", false);
}

ObserverPtr GameHelper::Register(Store* store, const void* registrant, const std::string& key,
                                 ObserverCallback callback, int32_t priority) {
  PATCHABLE_STATIC(Register, store, registrant, key, callback, priority);
  if (!store) throw std::invalid_argument("Register needs a store");
  return store->Register(registrant, key, std::move(callback), priority);
}

}  // namespace qemo
