/*
 * Writes a room configuration into the labels of the rule summary. SetData reads the values, takes
 * the owner from the board's player list in the store rather than from the configuration, and lets
 * RuleText and BonusText build the longer lines. Rows with nothing to say are hidden, so the
 * container is laid out last.
 */
#include "table_windows/ui_config_panel.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIConfigPanel

namespace qemo {

ENGINE_CLASS(UIConfigPanel, engine::Component, "Qemo.UIConfigPanel");

UIConfigPanel::~UIConfigPanel() = default;

void UIConfigPanel::Bind(engine::ClassBinder<UIConfigPanel>& c) {
  c.Field("Name", &UIConfigPanel::Name)
      .Field("Round", &UIConfigPanel::Round)
      .Field("Bonus", &UIConfigPanel::Bonus)
      .Field("Rule", &UIConfigPanel::Rule)
      .Field("PaymentType", &UIConfigPanel::PaymentType)
      .Field("Container", &UIConfigPanel::Container);
}

namespace {

// An unset label is skipped, so a scene may leave out some of them.
void SetText(const engine::Handle<engine::Label>& label, const std::string& text) {
  if (engine::Label* l = label.Get()) l->SetText(text);
}

// The label's parent: the row it stands in.
engine::GameObject* RowOf(const engine::Handle<engine::Label>& label) {
  engine::Label* l = label.Get();
  return l ? l->gameObject()->Parent() : nullptr;
}

}  // namespace

std::string UIConfigPanel::RuleText(int32_t maxPlayers, int32_t canFengHuSanBi, int32_t phjp, int32_t hasZi,
                                    int32_t ssy) {
  PATCHABLE_STATIC(RuleText, maxPlayers, canFengHuSanBi, phjp, hasZi, ssy);
  std::string text;
  // Below four players the line opens with the player count and canFengHuSanBi is not looked at: 3
  // gives "3人模式、".
  if (maxPlayers < 4) {
    text = std::to_string(maxPlayers) + "人模式、";
  } else if (canFengHuSanBi != 1) {
    text = "免封胡三比、";
  }
  text += phjp != 0 ? "平胡可以接炮" : "平胡只能自摸";
  // ssy counts only when hasZi is 1. For example, four players with canFengHuSanBi 0, phjp 1,
  // hasZi 1 and ssy 1 give "免封胡三比、平胡可以接炮、可胡十三幺".
  if (hasZi != 1) {
    text += "、 无字模式";
  } else if (ssy != 0) {
    text += "、可胡十三幺";
  }
  return text;
}

std::string UIConfigPanel::BonusText(int32_t bonusCount) {
  PATCHABLE_STATIC(BonusText, bonusCount);
  // Zero and negative counts read "未买马"; 4 reads "买马4匹".
  return bonusCount < 1 ? "未买马" : "买马" + std::to_string(bonusCount) + "匹";
}

void UIConfigPanel::SetData(const JsonObjectPtr& config) {
  PATCHABLE_VOID(SetData, config);
  const auto maxRound = JsonUtil::GetDicValue<int32_t>(config, "maxRound");
  const auto maxPlayers = JsonUtil::GetDicValue<int32_t>(config, "maxPlayers");
  const auto bonusCount = JsonUtil::GetDicValue<int32_t>(config, "bonusCount");
  const auto hasZi = JsonUtil::GetDicValue<int32_t>(config, "hasZi");
  const auto canFengHuSanBi = JsonUtil::GetDicValue<int32_t>(config, "canFengHuSanBi");
  const JsonObjectPtr enables = JsonUtil::GetDicValue<JsonObjectPtr>(config, "enables");
  const std::string paymentType = JsonUtil::GetDicValue<std::string>(config, "paymentType");
  // ssy and phjp come from the nested "enables" object when there is one, otherwise from the top
  // level of the configuration.
  const JsonObjectPtr& rules = enables ? enables : config;
  const auto ssy = JsonUtil::GetDicValue<int32_t>(rules, "ssy");
  const auto phjp = JsonUtil::GetDicValue<int32_t>(rules, "phjp");

  // Without a player list in the store, the owner's label and row stay as they were. With a list,
  // the first player flagged isOwner is taken; if none is, the row is hidden.
  if (JsonArrayPtr players = Store::Root()->GetArray(StorePath::BOARD_PLAYERS)) {
    JsonObjectPtr owner;
    for (const JsonValue& player : *players) {
      const JsonObjectPtr object = player.Object();
      if (object && JsonUtil::Get<bool>(object, "isOwner")) {
        owner = object;
        break;
      }
    }
    SetText(Name, owner ? JsonUtil::Get<std::string>(owner, "nickname") : "无");
    if (engine::GameObject* row = RowOf(Name)) row->SetActive(owner != nullptr);
  }
  SetText(Round, std::to_string(maxRound) + "局");
  SetText(Bonus, BonusText(bonusCount));
  SetText(Rule, RuleText(maxPlayers, canFengHuSanBi, phjp, hasZi, ssy));
  if (engine::Label* label = PaymentType.Get()) {
    // An empty payment type hides just the label. Otherwise the label is switched on again, since
    // an earlier call may have hidden it, and its row is shown for "aa" alone.
    if (paymentType.empty()) {
      label->gameObject()->SetActive(false);
    } else {
      const bool aa = paymentType == "aa";
      label->gameObject()->SetActive(true);
      label->SetText(aa ? "房费均摊" : "房主付费");
      if (engine::GameObject* row = RowOf(PaymentType)) row->SetActive(aa);
    }
  }
  if (engine::Grid* container = Container.Get()) container->Reposition();
}

}  // namespace qemo
