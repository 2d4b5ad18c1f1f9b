// The table's thrown emoji: every "Send.Emoji" {"type", "source", "target"} (seat indexes)
// the board announces while this behaviour is active is queued, and the throws play one at a
// time, each for PLAY_SECONDS, in arrival order: an effect at the thrower (kiss and flower
// only), one at the target, and a mover that flies from the thrower's anchor to the
// target's; each is a copy of Template under Container, started with its emoji's sound.
// A throw whose seats have no anchor in Targets is skipped with a warning. Becoming inactive
// drops the throw being played (its animations go) and keeps the queue. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/render/skeleton_animation.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/reference_entry.h"
#include "engine/runtime/routine.h"

namespace qemo {

class UIEmojiController : public engine::Component {
 public:
  enum class AniType : int32_t { Sender = 0, Receiver = 1, Mover = 2 };

  static constexpr double PLAY_SECONDS = 3;
  static constexpr float MOVE_SECONDS = 1;
  static constexpr float MOVE_Z = -0.01f;
  static constexpr engine::Vector3 SHOWN_SCALE{80, 80, 1};

  ~UIEmojiController() override;
  static void Bind(engine::ClassBinder<UIEmojiController>& c);

  // "Send.Emoji": a context that is an object with members is queued.
  void OnSendEmoji(const JsonValue& context);
  // Plays the queue's head: its animations, PLAY_SECONDS, then they go.
  engine::Routine PlayAnimation();
  // A copy of Template under Container, shown at SHOWN_SCALE, running the key's animation
  // for that part of the throw ("near" is a target seat of 1 or 2) and started with the
  // key's sound; a Mover also flies, after the key's delay, over MOVE_SECONDS to the target's
  // anchor (in Container's space, plus the key's offset, at MOVE_Z). An unknown key keeps
  // the template's animation, without sound or flight. The Sender and Receiver are placed by
  // the caller. Named by its part and seat ("Sender0", "Receiver2", "Mover0": the thrower's
  // seat for a mover). Kept until the throw ends; null without Template or Container.
  engine::SkeletonAnimation* CreateAni(const std::string& key, AniType type, int32_t sourceIndex,
                                       int32_t targetIndex);

  // One anchor per seat index, 0 being the viewer's.
  std::vector<engine::ReferenceEntry<engine::GameObject>> Targets;
  engine::Handle<engine::SkeletonAnimation> Template;
  engine::Handle<engine::GameObject> Container;

  bool IsPlaying() const { return _isPlaying; }
  size_t QueuedCount() const { return _datas.size(); }
  const std::vector<engine::Handle<engine::SkeletonAnimation>>& Animations() const { return _tempAnis; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Null for a seat without an anchor.
  engine::GameObject* Anchor(int32_t index) const;
  // Destroys the throw's animations and ends it.
  void ClearAnimations();

  std::deque<JsonObjectPtr> _datas;
  bool _isPlaying = false;
  std::vector<engine::Handle<engine::SkeletonAnimation>> _tempAnis;
};

}  // namespace qemo
