/*
 * Plays thrown emoji from a queue, one throw at a time. Store events only append to the queue;
 * Update starts a routine when nothing is playing, and that routine takes the head, creates the
 * parts, waits and clears them. The _isPlaying flag links the two, so every way out of a started
 * throw must reset it or the queue stalls. Disabling stops the routine and does that clean-up
 * itself.
 */
#include "chat/ui_emoji_controller.h"

#include <glm/vec4.hpp>

#include "board/board_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/render/transform_matrix.h"
#include "engine/runtime/instantiate.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "store/store.h"

#define PATCH_CLASS UIEmojiController

namespace qemo {

namespace {

// What one emoji plays: the animations of its parts (an empty sender is not created), the
// mover's flight and the sound. "Near" targets (seats 1 and 2) take the first of each pair.
struct EmojiAnimations {
  const char* key;
  const char* sender;
  const char* receiverNear;
  const char* receiverFar;
  const char* moverNear;
  const char* moverFar;
  engine::Vector3 offsetNear;
  engine::Vector3 offsetFar;
  // Seconds the mover waits at the thrower before it flies; the other parts do not use it.
  float delay;
  const char* sound;
};

constexpr EmojiAnimations EMOJI_ANIMATIONS[] = {
    {"bomb", "", "zhadanDH2", "zhadanDH3", "zhadanDH1", "zhadanDH1", {}, {}, 0, "Emoji_bomb"},
    {"kiss", "qinwenDH2", "qinwenDH3", "qinwenDH4", "qinwenDH1", "qinwenDH1", {}, {}, 0.33f, "Emoji_kiss"},
    {"flower", "xianhuaDH2", "xianhuaDH3", "xianhuaDH4", "xianhuaDH1", "xianhuaDH1", {0, -35, 0}, {0, -35, 0}, 0.16f,
     "Emoji_flower"},
    {"hammer", "", "qiaodaDH2", "qiaodaDH4", "qiaodaDH1", "qiaodaDH3", {-110, 0, 0}, {110, 0, 0}, 0, "Emoji_beat"},
};

// The match is exact, and null means an unknown key, which CreateAni accepts.
const EmojiAnimations* Find(const std::string& key) {
  for (const EmojiAnimations& entry : EMOJI_ANIMATIONS) {
    if (key == entry.key) return &entry;
  }
  return nullptr;
}

const char* PartName(UIEmojiController::AniType type) {
  switch (type) {
    case UIEmojiController::AniType::Sender: return "Sender";
    case UIEmojiController::AniType::Receiver: return "Receiver";
    case UIEmojiController::AniType::Mover: return "Mover";
  }
  return "Animation";
}

engine::Vector3 ToLocal(const engine::GameObject& space, engine::Vector3 world) {
  // The fourth component is 1 so that the matrix's translation applies: a position is converted,
  // not a direction.
  const glm::vec4 local = engine::WorldToLocalMatrix(space) * glm::vec4(world.x, world.y, world.z, 1);
  return {local.x, local.y, local.z};
}

}  // namespace

UIEmojiController::~UIEmojiController() = default;

void UIEmojiController::Bind(engine::ClassBinder<UIEmojiController>& c) {
  c.Field("Targets", &UIEmojiController::Targets)
      .Field("Template", &UIEmojiController::Template)
      .Field("Container", &UIEmojiController::Container);
}

void UIEmojiController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(
      this, BoardKeys::SEND_EMOJI, [this](Store*, ObserverCallbackEventArgs& e) { OnSendEmoji(e.Context.Json()); }, 0);
}

void UIEmojiController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
  StopAllRoutines();
  // The stopped throw never reaches its clean-up; the queue plays on once active again.
  ClearAnimations();
}

void UIEmojiController::Update() {
  PATCHABLE_VOID(Update);
  // One throw at most is started per frame, and none while another is playing.
  if (!_datas.empty() && !_isPlaying) StartRoutine(PlayAnimation());
}

void UIEmojiController::OnSendEmoji(const JsonValue& context) {
  PATCHABLE_VOID(OnSendEmoji, context);
  JsonObjectPtr data = context.Object();
  if (!data) {
    // A null context is passed over silently; a value of another kind is worth a warning. An empty
    // object is dropped below without one.
    if (!context.IsNull()) engine::Log::Warning(std::string(BoardKeys::SEND_EMOJI) + ": the context is no object");
    return;
  }
  if (!data->empty()) _datas.push_back(std::move(data));
}

engine::Routine UIEmojiController::PlayAnimation() {
  PATCHABLE_ROUTINE(PlayAnimation);
  if (_datas.empty()) co_return;
  _isPlaying = true;
  // This copy of the shared pointer keeps the data alive once the head is popped. Popping before
  // the checks means a throw that cannot play is not tried again.
  const JsonObjectPtr data = _datas.front();
  _datas.pop_front();
  const std::string type = JsonUtil::Get<std::string>(data, "type");
  const int32_t source = JsonUtil::Get<int32_t>(data, "source");
  const int32_t target = JsonUtil::Get<int32_t>(data, "target");
  engine::GameObject* from = Anchor(source);
  engine::GameObject* to = Anchor(target);
  if (!from || !to) {
    engine::Log::Warning("UIEmojiController: the " + type + " thrown from seat " + std::to_string(source) +
                         " at seat " + std::to_string(target) + " has no anchor there: skipped");
    // Without this reset Update would never start the next throw.
    _isPlaying = false;
    co_return;
  }
  // Only these two have a sender animation in the table; bomb and hammer have an empty name there.
  if (type == "flower" || type == "kiss") {
    if (engine::SkeletonAnimation* sender = CreateAni(type, AniType::Sender, source, target)) {
      sender->gameObject()->SetWorldPosition(from->WorldPosition());
    }
  }
  if (engine::SkeletonAnimation* receiver = CreateAni(type, AniType::Receiver, source, target)) {
    receiver->gameObject()->SetWorldPosition(to->WorldPosition());
  }
  // Not placed here, unlike the other two parts: CreateAni puts a mover at the thrower's anchor
  // and starts its flight.
  CreateAni(type, AniType::Mover, source, target);
  // The wait has to outlast the slowest flight: kiss waits 0.33 s and flies for 1 s, 1.33 s of the
  // 3 s.
  co_await engine::WaitSeconds(PLAY_SECONDS);
  ClearAnimations();
}

engine::SkeletonAnimation* UIEmojiController::CreateAni(const std::string& key, AniType type, int32_t sourceIndex,
                                                         int32_t targetIndex) {
  PATCHABLE(CreateAni, key, type, sourceIndex, targetIndex);
  engine::SkeletonAnimation* original = Template.Get();
  engine::GameObject* container = Container.Get();
  if (!original || !container) {
    engine::Log::Warning(Describe() + ": no animation template or container for the " + key);
    return nullptr;
  }
  engine::GameObject* object = engine::Instantiate(*original->gameObject(), container);
  if (!object) return nullptr;
  // Named by its part and seat, so that a screen shows where each one plays.
  const int32_t seat = type == AniType::Receiver ? targetIndex : sourceIndex;
  object->SetName(PartName(type) + std::to_string(seat));
  // Kept at zero scale until the animation and a mover's start position are set, so that the copy
  // is not seen half prepared.
  object->SetLocalScale({0, 0, 0});
  auto* animation = object->GetComponent<engine::SkeletonAnimation>();
  object->SetActive(true);

  if (const EmojiAnimations* entry = Find(key)) {
    // A kiss at seat 1 gives the receiver qinwenDH3, while one at seat 3 or 0 gives it qinwenDH4.
    const bool near = targetIndex == 1 || targetIndex == 2;
    const char* name = type == AniType::Sender     ? entry->sender
                       : type == AniType::Receiver ? (near ? entry->receiverNear : entry->receiverFar)
                                                   : (near ? entry->moverNear : entry->moverFar);
    if (animation && *name) animation->SetAnimationName(name);
    engine::GameObject* from = Anchor(sourceIndex);
    engine::GameObject* to = Anchor(targetIndex);
    if (type == AniType::Mover && from && to) {
      object->SetWorldPosition(from->WorldPosition());
      // The offset is added after the conversion, so it counts in the container's units: a hammer
      // stops at x - 110 from seat 1 and at x + 110 from seat 3. LocalMove needs this space
      // because the copy is the container's child.
      engine::Vector3 point = ToLocal(*container, to->WorldPosition()) + (near ? entry->offsetNear : entry->offsetFar);
      // Replaces the converted depth, so the anchor's own z has no effect on where the mover ends.
      point.z = MOVE_Z;
      engine::Tweens::LocalMove(object, point, MOVE_SECONDS)->SetDelay(entry->delay);
    }
    engine::AudioMixer::Play(entry->sound, 1, 0);
  }
  object->SetLocalScale(SHOWN_SCALE);
  _tempAnis.emplace_back(animation);
  return animation;
}

engine::GameObject* UIEmojiController::Anchor(int32_t index) const {
  PATCHABLE(Anchor, index);
  // An index of -1 or one past the last target gives null, as does an entry whose object is gone.
  if (index < 0 || static_cast<size_t>(index) >= Targets.size()) return nullptr;
  return Targets[static_cast<size_t>(index)].target.Get();
}

void UIEmojiController::ClearAnimations() {
  PATCHABLE_VOID(ClearAnimations);
  engine::Runtime* runtime = engine::Runtime::Current();
  for (const engine::Handle<engine::SkeletonAnimation>& animation : _tempAnis) {
    // A handle whose animation has already been destroyed yields null and is skipped. The whole
    // object goes, not just its component.
    if (engine::SkeletonAnimation* alive = animation.Get(); alive && runtime) runtime->Destroy(alive->gameObject());
  }
  _tempAnis.clear();
  // Lets Update start the next queued throw.
  _isPlaying = false;
}

}  // namespace qemo
