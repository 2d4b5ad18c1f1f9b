// The voice stand-in's files: real AMR-NB storage files, whose duration is their frame
// count times 20 ms, and the recorder's bounds.
#include "chat/local_voice_sdk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qemo::test {
namespace {

std::string Frames(const std::string& frame, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += frame;
  return bytes;
}

TEST(LocalVoiceSdkTest, AFileLastsItsFramesTimesTwentyMillisecondsWhateverTheirModeAndABrokenOneNoTime) {
  const std::string magic = LocalVoiceSdk::AMR_MAGIC;
  // A 12.2 kbit/s speech frame: its type byte and 31 data bytes; a comfort-noise frame: 5.
  const std::string speech = std::string(1, '\x3C') + std::string(31, '\x11');
  const std::string noise = std::string(1, '\x44') + std::string(5, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<double> seconds;
  };
  const Case cases[] = {
      {"only the header", magic, 0.0},
      {"silence", magic + Frames("\x7C", 100), 2.0},
      {"speech and noise", magic + Frames(speech, 3) + noise + Frames("\x7C", 1), 0.1},
      {"no header", Frames("\x7C", 10), std::nullopt},
      {"another header", "#!AMR-WB\n" + Frames("\x7C", 10), std::nullopt},
      {"a frame cut short", magic + speech.substr(0, 20), std::nullopt},
      {"a reserved frame type", magic + "\x4C", std::nullopt},
      {"the padding bit set", magic + "\xFC", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> seconds = LocalVoiceSdk::AmrSeconds(c.bytes);
    ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
    if (seconds) {
      EXPECT_DOUBLE_EQ(*seconds, *c.seconds);
    }
  }
  const std::string two = LocalVoiceSdk::SilentAmr(2.0);
  EXPECT_EQ(two.size(), magic.size() + 100);
  EXPECT_EQ(LocalVoiceSdk::AmrSeconds(two), 2.0);
  EXPECT_EQ(LocalVoiceSdk::AmrSeconds(LocalVoiceSdk::SilentAmr(0.031)), 0.04);
}

}  // namespace
}  // namespace qemo::test
