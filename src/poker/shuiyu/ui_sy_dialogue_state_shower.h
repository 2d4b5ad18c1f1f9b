// One seat's latest call of "大话水鱼": follows the seat's "status.values", asks the call
// buttons to refresh at every change, shows the effect object of the last call and speaks
// it (the banker's answers in the banker's voice, the others in the seat's own). A
// "Shuiyu" call is only spoken; no call, or one that is no call, hides the effect.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/json_convert.h"
#include "poker/shuiyu/sy_dialogue_state.h"

namespace qemo::poker {

class UISyDialogueStateShower : public engine::Component {
 public:
  static constexpr const char* NO_SIGNAL = "Has not fond Signal:";
  static constexpr const char* NO_BANKER = "Has not find Banker";

  // A call and its effect object; scene data names the object in "target".
  struct SyDialogueStateSignal {
    SyDialogueState Key = SyDialogueState::Start;
    engine::Handle<engine::GameObject> target;
  };

  static void Bind(engine::ClassBinder<UISyDialogueStateShower>& c);

  int32_t Index = 0;
  std::vector<SyDialogueStateSignal> Effects;

  void Init();
  void OnValuesUpdated(const JsonValue& values);
  void SetState(SyDialogueState state);
  engine::GameObject* CurrentSignal() const { return _currentSignal.Get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The sex of the first seat with "isBanker"; Unknown, with an error, without one.
  static int32_t BankerSex();

  std::map<SyDialogueState, engine::Handle<engine::GameObject>> _stateSignals;
  engine::Handle<engine::GameObject> _currentSignal;
};

}  // namespace qemo::poker

namespace qemo::engine {

// {"Key": call, "target": null}: the reference itself is resolved by scene data.
template <>
struct JsonConvert<poker::UISyDialogueStateShower::SyDialogueStateSignal> {
  using Signal = poker::UISyDialogueStateShower::SyDialogueStateSignal;
  static Signal From(const JsonValue& value);
  static JsonValue To(const Signal& signal);
};

}  // namespace qemo::engine
