// One large seat of the waiting panel: the player's portrait, name, place and readiness,
// and its kick button.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"

namespace qemo::mahjong {

class UIWaitingPlayer : public engine::Component {
 public:
  enum class ViewState : int32_t { Open = 0, Close = 1 };
  static constexpr const char* KICK_WINDOW = "KickUserWindow";

  // Defined with the registration, so that any use of the class links it in.
  ~UIWaitingPlayer() override;
  static void Bind(engine::ClassBinder<UIWaitingPlayer>& c);

  ViewState State() const { return _state; }
  void SetState(ViewState state);
  void HideAnimation(engine::Vector3 endScale, float duration);
  void OnClickKick();
  void TestSwitchState();
  std::string RealKey() const;
  int32_t UID() const;
  // "city-district\nstreet".
  static std::string LocationText(const JsonObjectPtr& location);

  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::Sprite> Container;
  engine::Handle<engine::Label> Name;
  engine::Handle<engine::Label> Position;
  engine::Handle<engine::GameObject> ReadyIcon;
  engine::Handle<engine::GameObject> Target;
  int32_t SeatIndex = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnUidUpdated();
  void OnReadyUpdated(const JsonValue& value);
  void OnLocationUpdated(const JsonValue& value);
  void FadeTexts(float alpha);

  ViewState _state = ViewState::Open;
};

}  // namespace qemo::mahjong
