// Shared by the table tests: a fresh runtime with the whole 3D table built in code, a
// seeded random source, an emptied sound record and the board written to the root store.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/random.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tween.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/select_card.h"
#include "mahjong/table/table_builder.h"
#include "mahjong/table/table_dump.h"
#include "store/store.h"

namespace qemo::mahjong::test {

using engine::AudioMixer;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using MjState = MahjongView::MjState;
using ActionType = MahjongActionContainer::ActionType;

inline std::vector<Card> Cards(std::initializer_list<int32_t> ids) {
  std::vector<Card> cards;
  for (int32_t id : ids) cards.emplace_back(id);
  return cards;
}

// Each coordinate within half a millimetre.
inline void ExpectAt(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 5e-4) << "x";
  EXPECT_NEAR(actual.y, expected.y, 5e-4) << "y";
  EXPECT_NEAR(actual.z, expected.z, 5e-4) << "z";
}

// The same rotation as those Euler degrees (either sign of the quaternion).
inline void ExpectRotation(Quaternion actual, Vector3 euler) {
  const Quaternion e = Quaternion::Euler(euler);
  EXPECT_NEAR(std::abs(e.x * actual.x + e.y * actual.y + e.z * actual.z + e.w * actual.w), 1.0, 1e-3)
      << "(" << euler.x << ", " << euler.y << ", " << euler.z << ")";
}

class TableTest : public ::testing::Test {
 protected:
  TableTest() {
    engine::Random::Seed(19);
    AudioMixer::Clear();
    SelectCard::SetSelectCode(std::nullopt);
    SetBoard(R"({"total": 136, "state": 30, "players": [{"uid": 1}, {"uid": 2}, {"uid": 3}, {"uid": 4}]})");
    table = TableBuilder::Build(nullptr);
    runtime.Step(0.0);  // Start: the wall laid out and hidden
  }
  ~TableTest() override {
    Store::Root()->Set("board", JsonValue());
    engine::Random::SetSource(nullptr);
  }

  void SetBoard(const std::string& json) { Store::Root()->Set("board", ParseJson(json)); }
  // Whole frames of that many seconds.
  void Run(double seconds, double frame = 0.05) {
    for (double t = 0; t < seconds - 1e-9; t += frame) runtime.Step(frame);
  }
  MahjongTableView& View() { return *table.view; }
  MahjongHandContainer& Seat(int i) { return *table.view->Player(i); }
  MahjongGrid& Grid(int i) { return *table.view->Grid(i); }
  std::string Dump() { return TableDump::DumpTable(*table.view); }
  std::string Names(const std::vector<MahjongView*>& views) {
    std::string text;
    for (const MahjongView* v : views) text += (text.empty() ? "" : " ") + v->Data().ToString();
    return text;
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  TableBuilder::Table table;
};

}  // namespace qemo::mahjong::test
