// Shared by the chat tests: a fresh runtime with the root store, preferences in a folder of
// their own (deleted with the test), a mixer as it starts and the log.
#pragma once

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "store/store.h"
#include "support/temp_folder.h"

namespace qemo::test {

class ChatTest : public ::testing::Test {
 protected:
  ChatTest() : temp("chat") {
    engine::Folders::SetDataFolder(temp.path().string());
    engine::Preferences::DeleteAll();
    engine::AudioMixer::Reset();
  }
  ~ChatTest() override {
    engine::Preferences::DeleteAll();
    engine::Folders::SetDataFolder("");
    engine::AudioMixer::Reset();
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  TempFolder temp;
};

}  // namespace qemo::test
