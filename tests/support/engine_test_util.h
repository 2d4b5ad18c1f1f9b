// Shared by the engine tests: a journal of events, a vector check and a fixture with a fresh
// runtime and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine::test {

// What happened, in order; components write to it from their callbacks.
class Journal {
 public:
  static Journal& Get() {
    static Journal journal;
    return journal;
  }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // Everything since the last Take, joined by spaces.
  std::string Take() {
    std::string text;
    for (const std::string& line : lines_) text += (text.empty() ? "" : " ") + line;
    lines_.clear();
    return text;
  }

 private:
  std::vector<std::string> lines_;
};

inline void Note(std::string line) { Journal::Get().Add(std::move(line)); }

// Notes every life-cycle call as "<object name>.<callback>".
class Recorder : public Component {
 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(const char* what) { test::Note(gameObject()->Name() + "." + what); }
};

// Each coordinate of a vector within the tolerance.
inline void ExpectNear(Vector3 actual, Vector3 expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { Journal::Get().Take(); }
  std::string Take() { return Journal::Get().Take(); }

  Runtime runtime;
  LogCapture log;
};

}  // namespace qemo::engine::test
