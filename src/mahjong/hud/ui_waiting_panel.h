// The waiting panel of a private room before its first deal: four large seats, the
// distances between the other players and the room's rule summary. The first deal
// dismisses it: occupied seats fly to their seat panels and shrink, empty ones vanish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"
#include "mahjong/table/table_ref.h"
#include "table_windows/ui_config_panel.h"

namespace qemo::mahjong {

class UIWaitingPlayer;

class UIWaitingPanel : public engine::Component {
 public:
  static constexpr const char* UPDATE_LOCATION = "UpdateLocation";

  UIWaitingPanel();
  // Defined with the registration, so that any use of the class links it in.
  ~UIWaitingPanel() override;
  static void Bind(engine::ClassBinder<UIWaitingPanel>& c);

  engine::Routine Hide();
  void SetPlayerCount(int32_t count);
  void UpdateLocation();
  void TestSwitchState();
  static int32_t MaxPlayersCount();

  std::vector<TableRef<UIWaitingPlayer>> Players;
  engine::Handle<engine::Label> Distance12;
  engine::Handle<engine::Label> Distance23;
  engine::Handle<engine::Label> Distance13;
  // The room's rule summary.
  engine::Handle<UIConfigPanel> Config;
  float _duration = 1;
  engine::Vector3 _endScale{0.76f, 0.76f, 0};

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool _registered = false;
};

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
