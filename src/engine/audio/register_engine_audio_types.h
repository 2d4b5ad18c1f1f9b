// The registered classes of engine/audio by their full names, which scene data names.
// Calling it again registers nothing.
#pragma once

namespace qemo::engine {

void RegisterEngineAudioTypes();

}  // namespace qemo::engine
