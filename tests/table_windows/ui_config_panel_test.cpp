// The rule summary of a room from its configuration in the server's dic form: rounds,
// bonus tiles, the rules line, the payment row and the owner row.
#include <gtest/gtest.h>

#include <string>

#include "core/json_util.h"
#include "engine/resources/scene_data.h"
#include "store/store.h"
#include "store/store_path.h"
#include "support/engine_test_util.h"
#include "table_windows/ui_config_panel.h"

namespace qemo {
namespace {

// Builds a small panel from inline scene data, gives it configurations and compares its labels,
// joined into one line, with the expected summary. Dic makes each configuration, SetData applies
// it, and Summary reads back the texts and which rows are hidden. The owner's name comes from the
// players in the root store instead, so those tests set the store before calling SetData again.
constexpr const char* kPanel = R"({"name": "Panel", "components": [{"class": "Qemo.UIConfigPanel", "fields": {
    "Name": {"$ref": "Owner/Name:Engine.Label"}, "Round": {"$ref": "Round:Engine.Label"},
    "Bonus": {"$ref": "Bonus:Engine.Label"}, "Rule": {"$ref": "Rule:Engine.Label"},
    "PaymentType": {"$ref": "Payment/Type:Engine.Label"}, "Container": {"$ref": ":Engine.Grid"}}},
    {"class": "Engine.Grid"}],
  "children": [
    {"name": "Owner", "children": [{"name": "Name", "components": [{"class": "Engine.Label"}]}]},
    {"name": "Round", "components": [{"class": "Engine.Label"}]},
    {"name": "Bonus", "components": [{"class": "Engine.Label"}]},
    {"name": "Rule", "components": [{"class": "Engine.Label"}]},
    {"name": "Payment", "children": [{"name": "Type", "components": [{"class": "Engine.Label"}]}]}]})";

// A dic from ints, texts and an optional "enables" dic of ints.
JsonObjectPtr Dic(std::initializer_list<std::pair<const char*, int32_t>> ints, const char* paymentType = nullptr,
                  std::initializer_list<std::pair<const char*, int32_t>> enables = {}, bool withEnables = false) {
  JsonObjectPtr dic = JsonUtil::CreateDic("config");
  for (const auto& [key, value] : ints) JsonUtil::AddDicValue(dic, key, value);
  if (paymentType) JsonUtil::AddDicValue(dic, "paymentType", std::string(paymentType));
  // The flag separates a configuration without "enables" from one whose "enables" is empty. The
  // panel treats them differently: without it the configuration's own ssy and phjp count, while an
  // empty one makes both read as zero.
  if (withEnables) {
    JsonObjectPtr inner = JsonUtil::CreateDic("enables");
    for (const auto& [key, value] : enables) JsonUtil::AddDicValue(inner, key, value);
    JsonUtil::AddDicValue(dic, "enables", inner);
  }
  return dic;
}

class UIConfigPanelTest : public engine::test::EngineTest {
 protected:
  UIConfigPanelTest() {
    engine::GameObject* object = engine::SceneData::Instantiate(ParseJson(kPanel), nullptr);
    panel = object ? object->GetComponent<UIConfigPanel>() : nullptr;
    // GoogleTest's fatal assertions return from the function and cannot be used in a constructor,
    // so a missing panel is reported with EXPECT.
    EXPECT_NE(panel, nullptr);
  }
  // Joins owner, rounds, bonus, rules and payment with " | ". Hidden parts keep their text in the
  // string and get a mark, so a case checks both what a label says and whether it shows.
  std::string Summary() const {
    // Owner/Name and Payment/Type each sit inside a row object, so the row's visibility is that of
    // the label's parent. The other labels hang directly under the panel and have no row to ask.
    auto row = [](const engine::Handle<engine::Label>& label) {
      return label->gameObject()->Parent()->ActiveSelf() ? "" : "(row hidden)";
    };
    // The payment label can be hidden apart from its row: "normal" hides only the row, while a
    // configuration without a payment type hides both.
    return panel->Name->Text() + row(panel->Name) + " | " + panel->Round->Text() + " | " + panel->Bonus->Text() +
           " | " + panel->Rule->Text() + " | " + (panel->PaymentType->gameObject()->ActiveSelf() ? "" : "(hidden)") +
           panel->PaymentType->Text() + row(panel->PaymentType);
  }
  UIConfigPanel* panel = nullptr;
};

TEST_F(UIConfigPanelTest, TheSummaryReadsTheDicConfiguration) {
  struct Case {
    const char* what;
    JsonObjectPtr config;
    const char* summary;
  };
  const Case cases[] = {
      {"four players with FengHu-SanBi, self-draw only, honours without orphans",
       Dic({{"maxRound", 8}, {"maxPlayers", 4}, {"bonusCount", 0}, {"hasZi", 1}, {"canFengHuSanBi", 1}, {"phjp", 0}}, "aa"),
       " | 8局 | 未买马 | 平胡只能自摸 | 房费均摊"},
      {"three players, whatever FengHu-SanBi says",
       Dic({{"maxRound", 16}, {"maxPlayers", 3}, {"bonusCount", 2}, {"hasZi", 1}, {"canFengHuSanBi", 0}, {"phjp", 1},
            {"ssy", 1}}, "normal"),
       " | 16局 | 买马2匹 | 3人模式、平胡可以接炮、可胡十三幺 | 房主付费(row hidden)"},
      {"no FengHu-SanBi and no honours",
       Dic({{"maxRound", 8}, {"maxPlayers", 4}, {"bonusCount", 6}, {"hasZi", 0}, {"phjp", 1}}),
       " | 8局 | 买马6匹 | 免封胡三比、平胡可以接炮、 无字模式 | (hidden)房主付费(row hidden)"},
      {"\"enables\" replaces the configuration's own ssy and phjp",
       Dic({{"maxRound", 8}, {"maxPlayers", 4}, {"hasZi", 1}, {"canFengHuSanBi", 1}, {"ssy", 0}, {"phjp", 0}}, "aa",
           {{"ssy", 1}, {"phjp", 1}}, true),
       " | 8局 | 未买马 | 平胡可以接炮、可胡十三幺 | 房费均摊"},
      {"an empty \"enables\" reads zeros", Dic({{"maxPlayers", 4}, {"hasZi", 1}, {"canFengHuSanBi", 1}, {"ssy", 1}, {"phjp", 1}},
                                             "aa", {}, true),
       " | 0局 | 未买马 | 平胡只能自摸 | 房费均摊"},
  };
  // One panel serves all cases in turn, so the order matters. The third case leaves the payment
  // label and its row hidden, and the fourth, with "aa", also proves that SetData shows them
  // again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel->SetData(c.config);
    EXPECT_EQ(Summary(), c.summary);
  }
}

TEST_F(UIConfigPanelTest, TheOwnerRowFollowsTheBoardsPlayers) {
  const JsonObjectPtr config = Dic({{"maxRound", 8}, {"maxPlayers", 4}}, "aa");
  panel->Name->SetText("kept");
  panel->SetData(config);
  EXPECT_EQ(panel->Name->Text(), "kept");  // no players array: left alone
  // Only an object whose isOwner is the boolean true counts as the owner. The number 3 is passed
  // over, and so is A, whose isOwner is the text "yes", which leaves B.
  Store::Root()->Set(StorePath::BOARD_PLAYERS,
                     ParseJson(R"([3, {"nickname": "A", "isOwner": "yes"}, {"nickname": "B", "isOwner": true}])"));
  panel->SetData(config);
  EXPECT_EQ(panel->Name->Text(), "B");
  EXPECT_TRUE(panel->Name->gameObject()->Parent()->ActiveSelf());
  // With a players array but no owner in it, the label gets a placeholder and the row hides,
  // unlike the case above where no array exists and the label keeps its text.
  Store::Root()->Set(StorePath::BOARD_PLAYERS, ParseJson(R"([{"nickname": "A"}])"));
  panel->SetData(config);
  EXPECT_EQ(panel->Name->Text(), "无");
  EXPECT_FALSE(panel->Name->gameObject()->Parent()->ActiveSelf());
}

}  // namespace
}  // namespace qemo
