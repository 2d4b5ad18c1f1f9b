// One entry of the quick-chat table: a spoken phrase with its text and sound, or an
// emoticon with its sprite. Made once and shared read-only.
#pragma once

#include <cstdint>
#include <string>

namespace qemo {

struct ChatData {
  enum class DataType : int32_t { Sound = 0, Emoticon = 1 };

  std::string Key;
  DataType Type = DataType::Sound;
  // The phrase shown in the bubble; empty for an emoticon.
  std::string Text;
  // The sound played; empty for an emoticon.
  std::string SoundName;
  // The atlas sprite of an emoticon; empty for a phrase.
  std::string SpriteName;
};

}  // namespace qemo
