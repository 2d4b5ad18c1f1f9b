// The small developer test components: the word list of a data file, the hand clips in
// turn, a tile's model turned blue and the option groups' lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "devtools/test_change_color.h"
#include "devtools/test_load_model.h"
#include "devtools/test_play_animation.h"
#include "devtools/test_window.h"
#include "engine/render/clip_player.h"
#include "engine/render/mesh_filter.h"
#include "engine/resources/scene_data.h"
#include "mahjong/table/mahjong_view.h"
#include "support/data_folder_test.h"

namespace qemo::devtools {
namespace {

class DevtoolsTest : public engine::test::DataFolderTest {
 protected:
  DevtoolsTest() : DataFolderTest("devtools") {}
  // Gives the text of the plain Log lines and then clears the whole log, so a second call sees
  // just what was logged in between. Warnings and errors are not returned but are cleared as well.
  std::vector<std::string> Infos() {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
      if (line.level == engine::LogLevel::Log) lines.push_back(line.text);
    }
    log.Clear();
    return lines;
  }
  engine::GameObject* Make(const std::string& node) { return engine::SceneData::Instantiate(ParseJson(node), nullptr); }
};

TEST_F(DevtoolsTest, LoadModelKeepsEveryPieceBetweenSingleSpacesAndStartLogsThem) {
  // The temporary stream closes at the end of this statement, so the words are on disk before
  // LoadModel reads them. The two spaces before the last word are deliberate: the text is cut at
  // single spaces, which leaves an empty piece between them.
  std::ofstream(temp.path() / "words.txt") << "东 南  西";
  auto* model = Make(R"({"name": "M", "components": [{"class": "Qemo.TestLoadModel", "fields": {"FileName": "words.txt"}}]})")
                    ->GetComponent<TestLoadModel>();
  model->LoadModel();
  EXPECT_EQ(model->Keys, std::vector<std::string>({"东", "南", "", "西"}));
  // The first step runs the component's start, which logs the keys already loaded, the empty one
  // included.
  runtime->Step(0.1);
  EXPECT_EQ(Infos(), std::vector<std::string>({"东", "南", "", "西"}));
  // A missing file, or one outside the data folder, raises and leaves a new empty list.
  for (const char* name : {"missing.txt", "../words.txt", "/etc/hostname"}) {
    model->FileName = name;
    EXPECT_THROW(model->LoadModel(), std::runtime_error) << name;
    // In the first round Keys still held the four words from above, so an empty list shows that
    // the old content is dropped before the failure is raised.
    EXPECT_TRUE(model->Keys.empty()) << name;
  }
}

TEST_F(DevtoolsTest, TestBlendPlaysTheHandClipsInTurnAndRoundAgain) {
  // The player and the tester sit on the same object; the reference with nothing before its colon
  // names a component of that object. The clip list is in the order the test expects them to play.
  auto* root = Make(R"({"name": "Hands", "components": [
      {"class": "Engine.ClipPlayer", "fields": {"clips": [{"name": "M_BaiPai", "length": 1}, {"name": "M_ChuPai01", "length": 1},
        {"name": "M_ChuPai02", "length": 1}, {"name": "M_DaShaiZi", "length": 1}, {"name": "M_PengPai", "length": 1},
        {"name": "M_HuPai", "length": 1}]}},
      {"class": "Qemo.TestPlayAnimation", "fields": {"Player": {"$ref": ":Engine.ClipPlayer"}}}]})");
  auto* player = root->GetComponent<engine::ClipPlayer>();
  auto* test = root->GetComponent<TestPlayAnimation>();
  std::vector<std::string> played;
  // Seven calls for six clips: the seventh has to come round to M_BaiPai. The clip is read right
  // after the call, without stepping the runtime.
  for (int i = 0; i < 7; ++i) {
    test->TestBlend();
    played.push_back(player->CurrentClip());
  }
  EXPECT_EQ(played, std::vector<std::string>({"M_BaiPai", "M_ChuPai01", "M_ChuPai02", "M_DaShaiZi", "M_PengPai",
                                              "M_HuPai", "M_BaiPai"}));
}

TEST_F(DevtoolsTest, ChangeColorTurnsEveryVertexOfTheTilesOwnMeshBlue) {
  auto* root = Make(R"({"name": "Test", "children": [{"name": "Tile", "components": [{"class": "Qemo.MahjongView"}],
      "children": [{"name": "Model", "components": [{"class": "Engine.MeshFilter"}]}]}],
      "components": [{"class": "Qemo.TestChangeColor", "fields": {"Mahjong": {"$ref": "Tile:Qemo.MahjongView"}}}]})");
  auto* tile = root->FindChild("Tile")->GetComponent<mahjong::MahjongView>();
  engine::GameObject* model = root->FindChild("Tile/Model");
  // Tells the tile which object carries its mesh; ChangeColor is given the tile alone and reaches
  // the model through it.
  tile->SetMahjongMesh(model);
  // Three vertices and no colors. The test keeps its own pointer so that it can look at the shared
  // mesh after the change.
  auto shared = std::make_shared<engine::Mesh>(engine::Mesh{"tile", std::vector<engine::Vector2>(3)});
  model->GetComponent<engine::MeshFilter>()->SetSharedMesh(shared);
  root->GetComponent<TestChangeColor>()->ChangeColor();
  const engine::Mesh& mesh = model->GetComponent<engine::MeshFilter>()->GetMesh();
  // One color for each of the three vertices. An assertion that stops the test, because with an
  // empty list the loop below would pass without checking anything.
  ASSERT_EQ(mesh.colors.size(), 3u);
  for (const engine::Color& color : mesh.colors) EXPECT_EQ(color, (engine::Color{0, 0, 1, 1}));
  // GetMesh gave the filter's own mesh, so the blue went there. Written to the shared mesh, it
  // would show on other users of the same mesh.
  EXPECT_TRUE(shared->colors.empty()) << "the shared mesh stays as it was";
}

TEST_F(DevtoolsTest, OnClickLogsEachOptionGroupsKeyAndValuesByItsType) {
  const std::string option = R"({"name": "%N", "components": [{"class": "Engine.Toggle", "fields": {"value": %V}},
      {"class": "Qemo.UITargetValue", "fields": {"IntValue": %I, "FloatValue": %I.5, "StringValue": "s%I"}}]})";
  auto make = [&](const std::string& name, bool on, int value) {
    std::string node = option;
    for (auto [from, to] : {std::pair<std::string, std::string>{"%N", name}, {"%V", on ? "true" : "false"},
                            {"%I", std::to_string(value)}, {"%I", std::to_string(value)},
                            {"%I", std::to_string(value)}}) {
      node.replace(node.find(from), from.size(), to);
    }
    return node;
  };
  // Builds a group whose options A and B both start switched on, with the values 1 and 2. The
  // references begin with the group's own name because their paths are counted from the root of
  // the window, not from the group that holds them.
  auto group = [&](const std::string& name, int type, int limit) {
    return R"({"name": ")" + name + R"(", "components": [{"class": "Qemo.UITargetValueGroup", "fields": {"Key": ")" +
           name + R"(", "TypeOfValue": )" + std::to_string(type) + R"(, "SelectLimit": )" + std::to_string(limit) +
           R"(, "Children": [{"target": {"$ref": ")" + name + R"(/A:Qemo.UITargetValue"}}, {"target": {"$ref": ")" + name +
           R"(/B:Qemo.UITargetValue"}}]}}],
           "children": [)" + make("A", true, 1) + "," + make("B", true, 2) + "]}";
  };
  // The groups differ in name and type alone: 0 logs the ints, 1 the floats, 2 the texts, and 3 a
  // single "true" in place of the values.
  auto* root = Make(R"({"name": "Window", "components": [{"class": "Qemo.TestWindow"}], "children": [)" +
                    group("rounds", 0, 2) + "," + group("scores", 1, 2) + "," + group("names", 2, 2) + "," +
                    group("robots", 3, 2) + "]}");
  runtime->Step(0.1);
  // Drops whatever the first step logged, so that the lines compared below come from the click.
  log.Clear();
  root->GetComponent<TestWindow>()->OnClick();
  // Key and values are parted by two spaces, and the values by a comma without a space. The lines
  // follow the order of the groups in the window.
  EXPECT_EQ(Infos(), std::vector<std::string>({"rounds  1,2", "scores  1.5,2.5", "names  s1,s2", "robots  true"}));
}

}  // namespace
}  // namespace qemo::devtools
