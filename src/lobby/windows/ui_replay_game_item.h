// The replay button of a round row: downloads the round's replay file with a progress fill,
// then starts the replay; a round already cached is replayed at once. One download at a
// time; a failed one leaves the button ready for another try.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/sprite.h"
#include "table_windows/ui_game_round.h"

namespace qemo {

class UIReplayGameItem : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIReplayGameItem>& c);

  // The row's replay button.
  void OnClickReplay();

  // Set in the row template: drawn with the download's share as its fill.
  engine::Handle<engine::Sprite> Progress;

  // The identity of this control's latest download; 0 before its first.
  int32_t Identity() const { return _identity; }

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  mahjong::UIGameRound* Round();
  JsonObjectPtr RoundData();
  // 1 for a cached round, else 0.
  void ResetFill();
  void SetFill(float amount);

  engine::Handle<mahjong::UIGameRound> _round;
  bool _isDownloading = false;
  int32_t _count = 0;
  // One fresh identity per download: an instance id plus a count could meet a neighbour's.
  int32_t _identity = 0;
  // The round the fill was last set for.
  JsonObjectPtr _shown;
};

}  // namespace qemo
