/*
 * Checks the text picture of the object tree: one line per object, indented two spaces per level,
 * with a bracket for each component it describes. A scene built from JSON is dumped on its own and
 * then together with a second root, and the result is compared as a whole string, so order and
 * spacing count too.
 */
#include <string>

#include "core/json.h"
#include "engine/resources/scene_data.h"
#include "engine/widgets/button.h"
#include "engine/widgets/dump_tree.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using DumpTreeTest = EngineTest;

// An inactive object vanishes with its whole subtree, so neither Hidden nor Deep is printed. A
// disabled component only loses its bracket: Off keeps its line.
TEST_F(DumpTreeTest, ShowsWhatAPlayerSees) {
  GameObject* window = SceneData::Instantiate(ParseJson(R"({"name": "Window", "components": [
      {"class": "Engine.Panel", "fields": {"depth": 3, "alpha": 0.5}}],
      "children": [
        {"name": "Title", "components": [{"class": "Engine.Label", "fields": {"text": "Say \"hi\"\nnow"}}]},
        {"name": "Hidden", "active": false, "children": [{"name": "Deep"}]},
        {"name": "Off", "components": [{"class": "Engine.Label", "enabled": false, "fields": {"text": "x"}}]},
        {"name": "Buttons", "children": [
          {"name": "Btn0", "components": [{"class": "Engine.Sprite", "fields": {"spriteName": "btn_blue"}},
                                          {"class": "Engine.Button"}]},
          {"name": "Btn1", "components": [{"class": "Engine.Sprite", "fields": {"spriteName": "btn_grey"}},
                                          {"class": "Engine.Button", "fields": {"isEnabled": false}}]}]},
        {"name": "Options", "components": [{"class": "Engine.Toggle", "fields": {"value": true}},
                                           {"class": "Engine.InputField", "fields": {"value": "abc"}},
                                           {"class": "Engine.ProgressBar", "fields": {"value": 0.25}}]}]})"),
                                              nullptr);
  ASSERT_NE(window, nullptr);
  runtime.CreateObject("Other");
  // The JSON parser turns \" and \n in the title into a real quote and line break; the dump
  // escapes them again, which keeps each object on one line.
  const std::string expected =
      "Window [panel depth=3 alpha=0.5]\n"
      "  Title [label \"Say \\\"hi\\\"\\nnow\"]\n"
      "  Off\n"
      "  Buttons\n"
      "    Btn0 [sprite btn_blue] [button on]\n"
      "    Btn1 [sprite btn_grey] [button off]\n"
      "  Options [toggle on] [input \"abc\"] [progress 0.25]\n";
  EXPECT_EQ(DumpTree(window), expected);
  // Without an argument every active root is dumped, in order of creation.
  EXPECT_EQ(DumpTree(), expected + "Other\n");
  window->SetActive(false);
  EXPECT_EQ(DumpTree(), "Other\n");
}

// A plain TEST, so no fixture has made a runtime; the dump must then give an empty string.
TEST(DumpTreeWithoutRuntimeTest, IsEmpty) { EXPECT_EQ(DumpTree(), ""); }

}  // namespace
}  // namespace qemo::engine::test
