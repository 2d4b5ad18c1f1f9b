// A seat's chat bubble at every table: pops a quick-chat entry (speaking a phrase in the
// viewer's voice set, or showing an emoticon) and shows the voice indicator with a voice
// message's length while the seat's message plays (the seat's "speaking" flag). A new pop
// of the same kind replaces the running one at once. Main thread only.
#pragma once

#include <string>

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"

namespace qemo {

class UIChatBubble : public engine::Component {
 public:
  static constexpr float EMOTICON_IN_SECONDS = 0.8f;
  static constexpr float EMOTICON_STAY_SECONDS = 1.0f;
  static constexpr float POP_SECONDS = 0.1f;
  static constexpr float TEXT_STAY_SECONDS = 1.9f;

  ~UIChatBubble() override;
  static void Bind(engine::ClassBinder<UIChatBubble>& c);

  engine::Handle<engine::Sprite> Emoticon;
  engine::Handle<engine::Label> Content;
  engine::Handle<engine::GameObject> SpeakIcon;
  engine::Vector3 DefaultScale{0, 0, 0};
  engine::Vector3 EndScale{1, 1, 1};
  // Preview controls: test pops TestKey, test2 a 5 s voice indicator, once each.
  std::string TestKey = "E1";
  bool test = false;
  bool test2 = false;
  // The seat's store path, such as "board.players[1]".
  std::string Key;

  // Plays the entry (SoundPlayer::PlayChat) and shows what it played; nothing for a key
  // not in the quick-chat table.
  void PopBubble(const std::string& key);
  // The voice indicator: "    4.2\"" for 4.2 s, shown for that long.
  void PopBubble(float duration);
  // The seat's "speaking" flag: true shows the indicator for the seat's "speakingDuration".
  void OnUpdated(const JsonValue& speaking);
  // Shown and hidden scales at once, for the scene editor.
  void PreviewEndScale();
  void PreviewDefaultScale();

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The content label scaled to 0, showing text, grown, kept for stay seconds, shrunk;
  // then done.
  void PopContent(const std::string& text, float stay, std::function<void()> done);
};

}  // namespace qemo
