// Reads the pointer over the 3D table: casts rays through the target camera, builds the
// lists of selected and unselected tagged objects during a press (a sweep over tiles
// selects those between), watches the line 17 % of the screen height above the bottom
// edge and tells the tiles dragged past it where the pointer is. It raises OnSelecting
// during a press and OnSelected at its release. Idle while a window is open, in a replay,
// while the local seat is taken over and while not connected. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/static_event.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "net/session/network_state.h"

namespace qemo::mahjong {

class SelectObjectListener : public engine::Component {
 public:
  using ObjectList = std::vector<engine::Handle<engine::GameObject>>;
  // Selected (none possible) and unselected objects.
  using SelectEvent = StaticEvent<const ObjectList*, const ObjectList*>;

  static constexpr float kOutLineShare = 0.17f;
  static constexpr const char* OVER_OUT_LINE = "OverOutLine";
  static constexpr const char* ON_DRAG_OUT = "OnDragOut";

  static void Bind(engine::ClassBinder<SelectObjectListener>& c);

  std::string TargetTag = "Mahjong";
  engine::Handle<engine::Camera> TargetCamera;
  bool OnlyOneSelect = false;
  int32_t OutLine = 0;
  bool IsTakenOver = false;
  bool IsReplay = false;

  static SelectEvent& OnSelecting();
  static SelectEvent& OnSelected();

  void SetOutline();
  virtual void BuildSelectList(engine::GameObject* card);
  NetworkState NetworkStateSeen() const { return _networkState; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void OnButtonDown();
  void OnButtonPress();
  void OnButtonUp();
  engine::Vector3 PointerPosition() const;
  engine::GameObject* Hit(engine::Vector3 screen) const;
  std::vector<engine::GameObject*> Candidates() const;
  bool IsIdle() const;

  bool _overLineFlag = false;
  ObjectList _overLineObj;
  ObjectList _selectedObjects;
  ObjectList _unSelectedObjects;
  engine::Handle<engine::GameObject> _firstHit;
  engine::Handle<engine::GameObject> _lastHit;
  bool _isButtonDown = false;
  bool _touch = false;
  engine::Vector3 _inputPosition;
  NetworkState _networkState = NetworkState::Closed;
  int _resizeSubscription = 0;
};

}  // namespace qemo::mahjong
