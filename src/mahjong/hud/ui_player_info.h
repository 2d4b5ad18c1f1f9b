// The information panel of one seat: avatar, nickname cut to fit with "…", score
// abbreviated with "万" and "亿", location, the banker and ready marks and the turn
// highlight, all read from one player of the board through its store path. A score change
// floats the gain or loss beside the score (private rooms; coin rooms while playing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"

namespace qemo::mahjong {

class UIPlayerInfo : public engine::Component {
 public:
  static constexpr const char* KICK_WINDOW = "KickUserWindow";
  static constexpr const char* ELLIPSIS = "…";

  // Defined with the registration, so that any use of the class links it in.
  ~UIPlayerInfo() override;
  static void Bind(engine::ClassBinder<UIPlayerInfo>& c);

  void UpdateScore();
  void SetScore(int32_t score);
  // The score text: whole below 10,001; tenths of 万 up to 100,000,000; tenths of 亿 above.
  static std::string ScoreText(int32_t score);
  // The floating text of a delta: "+12", "-12", the integer whole.
  static std::string DeltaText(int32_t delta);
  void OnClickKick();
  void HideDeltaScore();
  void ScoreEffct(int32_t delta);
  void SetInfoActive(bool active);
  void SetEffect(const JsonValue& data);

  int32_t UID() const;
  bool IsPlaying() const;
  int32_t Orientation() const;
  bool IsTakeOver() const;

  // The longest start of text that fits the label on one line (whole characters).
  static std::string FittingPart(const engine::Label& label, const std::string& text);
  // The name as the label can show it: whole, or cut and ended with "…".
  static std::string FitName(const engine::Label& label, const std::string& name);

  std::string Key;
  int32_t Index = 0;
  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::Label> Name;
  engine::Handle<engine::Label> ScoreLabel;
  engine::Handle<engine::Label> UserInfo;
  engine::Handle<engine::GameObject> ReadyIcon;
  engine::Handle<engine::GameObject> ZhuangIcon;
  engine::Handle<engine::GameObject> Effect;
  engine::Handle<engine::Sprite> BG;
  engine::Handle<engine::Label> ScoreWin;
  engine::Handle<engine::Label> ScoreLose;
  bool IsFocus = false;
  float _duration = 0.3f;

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void Watch(const std::string& suffix, void (UIPlayerInfo::*handler)(const JsonValue&));
  void OnPlayerUpdated(const JsonValue& value);
  void OnPortraitUpdated(const JsonValue& value);
  void OnScoreUpdated(const JsonValue& value);
  void OnNicknameUpdated(const JsonValue& value);
  void OnBankerUpdated(const JsonValue& value);
  void OnPlayingUpdated(const JsonValue& value);
  void OnUidUpdated(const JsonValue& value);
  void OnLocationUpdated(const JsonValue& value);
  void OnReadyUpdated(const JsonValue& value);
  engine::Routine ScoreRoutine(JsonValue value);
  engine::Routine NameRoutine(std::string name);
  engine::Routine EffectRoutine(int32_t delta);
  void ClearAvatar();

  int32_t _lastUID = 0;
  std::optional<int32_t> _lastScore;
  engine::RoutineHandle _effect;
};

}  // namespace qemo::mahjong
