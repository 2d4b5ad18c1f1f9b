// An animator as state: named bool parameters and named states, each with the behaviours
// placed on it. Nothing is animated; EnterState (driven by the game or by tests) makes a
// state current and tells its behaviours, in the order placed.
//
// Scene data places behaviours by class, with their fields:
//   "states": [{"name": "Open", "behaviours": [{"class": "Qemo.ResetParameter",
//                                               "fields": {"Key": "open"}}]}]
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/state_machine_behaviour.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class Animator : public Component {
 public:
  static void Bind(ClassBinder<Animator>& c);

  // An unknown parameter reads false.
  bool GetBool(std::string_view name) const;
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }

  // Places a behaviour on a state (made if new); the animator owns it.
  template <class T>
  T* AddBehaviour(const std::string& state) {
    auto behaviour = std::make_unique<T>();
    T* raw = behaviour.get();
    AddBehaviour(state, std::move(behaviour));
    return raw;
  }
  void AddBehaviour(const std::string& state, std::unique_ptr<StateMachineBehaviour> behaviour);
  std::vector<StateMachineBehaviour*> Behaviours(std::string_view state) const;

  // Makes the state current and calls OnStateEnter of its behaviours; a failure in one
  // is logged and the others still run.
  void EnterState(const std::string& state);
  const std::string& CurrentState() const { return currentState_; }

  // Plays a state on a layer from a normalised time (0: its start): enters it and records
  // the call. Refused with a logged warning while the animator is disabled.
  void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
  // The last Play: its layer and time, and how many plays there were in all.
  int PlayedLayer() const { return playedLayer_; }
  float PlayedTime() const { return playedTime_; }
  int PlayCount() const { return playCount_; }

 private:
  struct State {
    std::string name;
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
  };
  State& StateNamed(const std::string& name);
  const State* FindState(std::string_view name) const;
  void SetStates(const JsonValue& value);
  JsonValue StatesJson() const;

  std::map<std::string, bool, std::less<>> bools_;
  std::vector<State> states_;
  std::string currentState_;
  int playedLayer_ = 0;
  float playedTime_ = 0;
  int playCount_ = 0;
};

}  // namespace qemo::engine
