#include "engine/render/state_machine_behaviour.h"

namespace qemo::engine {

}  // namespace qemo::engine
