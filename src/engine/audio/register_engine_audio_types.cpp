/*
 * Registers SoundGroup, with Component as its base, under the full name "Engine.SoundGroup".
 */
#include "engine/audio/register_engine_audio_types.h"

#include "engine/audio/sound_group.h"
#include "engine/runtime/class_registry.h"

namespace qemo::engine {

void RegisterEngineAudioTypes() { ENGINE_CLASS(SoundGroup, Component, "Engine.SoundGroup"); }

}  // namespace qemo::engine
