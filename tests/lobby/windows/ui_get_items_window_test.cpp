// The rewards window from its built-in template, with the data the server's "rewards"
// command builds: one cell per reward in order, the one action button taking the last
// entry's text and command, a press that runs that command only and leaves the window open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/label.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_get_items_window.h"
#include "net/commands/command_controller.h"

namespace qemo::test {
namespace {

constexpr const char* kWindow = "UI Root/WindowController/GetItemsWindow";

class UIGetItemsWindowTest : public LobbyTest {
 protected:
  UIGetItemsWindow* Open(const std::string& data) {
    engine::GameObject* object = OpenWindow("GetItemsWindow", UIWindowController::DataOf(ParseJsonObject(data)));
    return object ? object->GetComponent<UIGetItemsWindow>() : nullptr;
  }
  // Per cell: "icon name amount caption(or -)".
  static std::vector<std::string> Cells(const UIGetItemsWindow* window) {
    std::vector<std::string> cells;
    for (const auto& handle : window->Items()) {
      const UICommodity* cell = handle.Get();
      if (!cell) continue;
      cells.push_back(cell->Icon->SpriteName() + " " + cell->Name->Text() + " " + cell->Amount->Text() + " " +
                      (cell->Text->gameObject()->ActiveSelf() ? cell->Text->Text() : "-"));
    }
    return cells;
  }
  std::vector<std::string> calls;
};

TEST_F(UIGetItemsWindowTest, RewardsInOrderAndTheLastButtonEntryWins) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  CommandController::Instance()->RegisterProcessor("first", [this](const JsonObjectPtr&) { calls.push_back("first"); });
  CommandController::Instance()->RegisterProcessor("second", [this](const JsonObjectPtr&) { calls.push_back("second"); });
  UIGetItemsWindow* window = Open(R"({"content": "购买成功",
      "rewards": [{"gain": {"item": {"name": "房卡", "style": "", "icon": "icon_roomcard", "amount": 5}}},
                  {"gain": {"item": {"name": "红包", "style": "rp", "icon": "icon_rp@2元", "amount": 1}}},
                  {"gain": {"item": {"name": "金币", "style": "rp", "icon": "icon_coin", "amount": 100}}}],
      "buttons": [{"buttonTexts": "先", "buttonClicks": "first://", "buttonAutos": 0, "buttonLevels": 1},
                  {"buttonTexts": "好的", "buttonClicks": "second://", "buttonAutos": 0, "buttonLevels": 1}]})");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(std::string(kWindow) + "/Content"), "购买成功");
  // The "rp" icon without a caption keeps the caption label as the template left it (hidden).
  EXPECT_EQ(Cells(window), (std::vector<std::string>{"icon_roomcard 房卡 x5 -", "icon_rp 红包 x1 2元", "icon_coin 金币 x100 -"}));
  EXPECT_EQ(Text(std::string(kWindow) + "/Button/Label"), "好的");
  Tap(std::string(kWindow) + "/Button");
  Frames(2);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_NE(WindowObject("GetItemsWindow"), nullptr) << "a press does not close the window";
}

TEST_F(UIGetItemsWindowTest, WithoutButtonsTheTemplatesButtonStaysAsItWas) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  UIGetItemsWindow* window = Open(R"({"content": "", "rewards": [], "buttons": []})");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Items().empty());
  EXPECT_EQ(Text(std::string(kWindow) + "/Button/Label"), "确定");
}

}  // namespace
}  // namespace qemo::test
