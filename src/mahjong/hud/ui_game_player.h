// One seat of the table's display: binds one player of the board by its store path and
// shows the seat's state ("托管中" taken over, "思考中" out of time, "离开" in the
// background) and the hu-disabled mark; reports its player's turn to the display.
#pragma once

#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"

namespace qemo::mahjong {

class UIPlayerInfo;
class UIMahjongDeclarationEffect;

class UIGamePlayer : public engine::Component {
 public:
  static constexpr const char* TAKEN_OVER_TEXT = "托管中";
  static constexpr const char* THINKING_TEXT = "思考中";
  static constexpr const char* AWAY_TEXT = "离开";
  static constexpr const char* SET_PLAYING_SIGNAL = "OnSetPlayingSignal";

  // Defined with the registration, so that any use of the class links it in.
  ~UIGamePlayer() override;
  static void Bind(engine::ClassBinder<UIGamePlayer>& c);

  void Show();
  void Hide();

  bool IsPlaying() const;
  int32_t Orientation() const;
  int32_t UID() const;
  bool IsTakeOver() const;

  std::string Key;
  engine::Handle<UIPlayerInfo> PlayerInfo;
  engine::Handle<UIMahjongDeclarationEffect> Effect;
  // The seat's chat bubble; "board.emoted" sends it "PopBubble" with the key.
  engine::Handle<engine::GameObject> Bubble;
  engine::Handle<engine::Label> PlayerStateLabel;
  engine::Handle<engine::GameObject> Icon_FH;
  engine::Handle<engine::GameObject> Effect_FH;
  bool IsFocus = false;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Watch(const std::string& path, void (UIGamePlayer::*handler)(const JsonValue&));
  void OnWinDisableUpdated(const JsonValue& value);
  void OnTakenOverUpdated(const JsonValue& value);
  void OnFocusUpdated(const JsonValue& value);
  void OnPlayingUpdated(const JsonValue& value);
  void OnCountdownUpdated(const JsonValue& value);
  engine::Routine WinDisableRoutine(bool marked);
  void SetState(const std::string& text);
  bool IsThinking(double countdown) const;
};

}  // namespace qemo::mahjong
