#include "engine/render/state_machine_behaviour.h"

namespace qemo::engine {

ENGINE_CLASS(StateMachineBehaviour, Object, "Engine.StateMachineBehaviour");

StateMachineBehaviour::~StateMachineBehaviour() = default;

}  // namespace qemo::engine
