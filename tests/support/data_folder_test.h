// A fixture for what the client keeps in its data folder: a fresh folder per test and a
// runtime that Restart ends and begins again, as a new run of the client would.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/platform/folders.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"
#include "support/temp_folder.h"

namespace qemo::engine::test {

class DataFolderTest : public ::testing::Test {
 protected:
  explicit DataFolderTest(const std::string& tag) : temp(tag) {
    Folders::SetDataFolder(temp.path().string());
    // Downloaded bundles too: a cache shared between tests would let one test's
    // downloads answer another's.
    Folders::SetCacheFolder((temp.path() / "cache").string());
    runtime.emplace();
  }
  ~DataFolderTest() override {
    runtime.reset();
    Folders::SetDataFolder("");
    Folders::SetCacheFolder("");
  }
  // Pending changes are saved at shutdown; the next run reads the files again.
  void Restart() {
    runtime.reset();
    runtime.emplace();
  }

  qemo::test::TempFolder temp;
  LogCapture log;
  std::optional<Runtime> runtime;
};

}  // namespace qemo::engine::test
