// The parts of a dissolve vote: UIPlayerVote shows one seat's avatar and decision from
// the root store's seat paths; UIVoteButton is one option with its text and countdown,
// sending the choice when clicked.
#pragma once

#include <cstdint>
#include <string>

#include "core/date_time.h"
#include "core/json.h"
#include "engine/resources/texture.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"

namespace qemo {

class UIPlayerVote : public engine::Component {
 public:
  static constexpr const char* CHOOSING_TEXT = "选择中";
  static constexpr const char* YES_SPRITE = "Vote_yes";
  static constexpr const char* NO_SPRITE = "Vote_no";

  // Defined with the registration, so that any use of the class links it in.
  ~UIPlayerVote() override;
  static void Bind(engine::ClassBinder<UIPlayerVote>& c);

  // The seat's path prefix, "board.players[2]".
  void Init(const std::string& key);
  // The seat's vote: 0 choosing, 1 agreed, 2 refused; anything else changes nothing.
  void OnVote(const JsonValue& vote);
  void ResetVote();
  void SetDecision(bool agreed);
  void SetAvatar(const std::string& url);
  void SetAvatar(const engine::TexturePtr& texture);

  // Set in the template.
  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::Sprite> DecisionIcon;
  engine::Handle<engine::Label> StateLabel;

 protected:
  void OnDisable() override;

 private:
  std::string _key;
};

class UIVoteButton : public engine::Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~UIVoteButton() override;
  static void Bind(engine::ClassBinder<UIVoteButton>& c);

  // option: {"text", "auto" seconds of the countdown (0 for none), "value" sent}.
  void SetData(const std::string& id, const JsonObjectPtr& option);
  void OnClick();
  const JsonObjectPtr& Option() const { return option; }
  // Seconds left of a countdown of `total` seconds started at `start`, truncated toward
  // zero, never below 0.
  static int64_t SecondsLeft(double total, const DateTime& start, const DateTime& now);

  // Set in the template; both may be absent.
  engine::Handle<engine::Label> TimeRemain;
  engine::Handle<engine::Label> Text;

 protected:
  void Update() override;

 private:
  double _totalSecends = 0;
  DateTime _startTime;
  std::string _id;
  JsonObjectPtr option;
};

}  // namespace qemo

#undef PATCH_CLASS
