/*
 * Ties a group's place in the mixer to its lifetime: the constructor adds it and the destructor
 * removes it, so the mixer keeps no pointer to a destroyed group.
 */
#include "engine/audio/sound_group.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"

namespace qemo::engine {

SoundGroup::SoundGroup() { AudioMixer::AddSoundGroup(this); }

SoundGroup::~SoundGroup() { AudioMixer::RemoveSoundGroup(this); }

void SoundGroup::Bind(ClassBinder<SoundGroup>& c) { c.Field("Bus", &SoundGroup::Bus).Field("Sounds", &SoundGroup::Sounds); }

bool SoundGroup::Lists(std::string_view sound) const {
  return std::find(Sounds.begin(), Sounds.end(), sound) != Sounds.end();
}

}  // namespace qemo::engine
