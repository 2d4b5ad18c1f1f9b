// The broadcast marquee: a line of text that scrolls through a clipped strip, right to
// left at the message's speed or page by page upwards. Messages wait in a class-wide list
// until an enabled marquee accepts their type; each marquee plays its own list in turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/live_instances.h"
#include "engine/runtime/routine.h"
#include "engine/widgets/label.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/sprite.h"
#include "ui/windows/notices/game_broadcast_data.h"

namespace qemo {

class UIScrollMessageController : public engine::Component {
 public:
  enum class PlayType : int32_t { Horizontal = 0, Vertical = 1 };

  // Defined with the registration, so that any use of the class links it in.
  ~UIScrollMessageController() override;
  static void Bind(engine::ClassBinder<UIScrollMessageController>& c);

  // Class operations, main thread only.
  static void AddMessage(GameBroadcastDataPtr data);
  static void LoadMessage();
  // Drops the waiting messages; play lists keep theirs.
  static void ClearMessage();
  static std::vector<UIScrollMessageController*> Controllers();
  static std::vector<GameBroadcastDataPtr> AllBroadcast();

  void EnqueueBroadcast(GameBroadcastDataPtr data);
  // (−W/2, −H/2, 0) vertical, (W/2, 0, 0) horizontal, from the container's size.
  engine::Vector3 StartPosition();
  void ShowMessage();

  const std::vector<GameBroadcastDataPtr>& PlayList() const { return _broadcast; }
  bool IsShowing() const { return _isShowing; }

  std::string ID;
  PlayType Type = PlayType::Horizontal;
  engine::Handle<engine::Sprite> BG;
  engine::Handle<engine::Label> MessageText;
  engine::Handle<engine::Panel> Container;
  float Delay = 3;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  engine::Routine BeginShow(GameBroadcastDataPtr message);
  // The clip region's width and height.
  engine::Vector2 ContainerSize() const;
  // Takes the message off the list and puts it back at the end while showings are left.
  void FinishMessage(const GameBroadcastDataPtr& message);

  static engine::LiveInstances<UIScrollMessageController> _controllers;
  static std::vector<GameBroadcastDataPtr> _allBroadcast;

  std::vector<GameBroadcastDataPtr> _broadcast;
  engine::Vector3 _startPosition;
  bool _isShowing = false;
};

}  // namespace qemo
