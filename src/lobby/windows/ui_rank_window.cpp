/*
 * Turns an array in the Store into paired tabs and pages. Start reads the array once, passes each
 * object in it to CreateTab, then switches on the first toggle and has every tab apply its state.
 * CreateTab appends to two lists of handles, and Ranks and Buttons return what is still alive in
 * them.
 */
#include "lobby/windows/ui_rank_window.h"

#include <string>

#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/widgets/label.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIRankWindow

namespace qemo {

UIRankWindow::~UIRankWindow() = default;

void UIRankWindow::Bind(engine::ClassBinder<UIRankWindow>& c) {
  c.Field("ButtonContainer", &UIRankWindow::ButtonContainer)
      .Field("ButtonTemplate", &UIRankWindow::ButtonTemplate)
      .Field("RankTemplate", &UIRankWindow::RankTemplate)
      .Field("RankParent", &UIRankWindow::RankParent);
}

void UIRankWindow::Start() {
  PATCHABLE_VOID(Start);
  const std::string path = std::string(ResourceKeys::RESOURCE_PATH) + "." +
                           Navigation::Instance()->CurrentSceneContextSceneId() + "." + RANK_MEMBER;
  const JsonArrayPtr configs = Store::Root()->GetArray(path);
  if (!configs) {
    engine::Log::Info(NO_CONFIGURATION_LOG);
    return;
  }
  // Here i counts configuration entries, while CreateTab numbers its copies by the pages made so
  // far. With [object, number, object] the warning names entry 1, and the third entry becomes page
  // 1.
  for (size_t i = 0; i < configs->size(); ++i) {
    if (const JsonObjectPtr config = (*configs)[i].Object()) {
      CreateTab(config);
    } else {
      engine::Log::Warning("UIRankWindow: " + path + "[" + std::to_string(i) + "] is no leaderboard; left out");
    }
  }
  // An empty list ends here, since front() on an empty vector is undefined.
  if (_buttons.empty()) return;
  if (engine::Toggle* first = _buttons.front().Get()) first->Set(true, true);
  // The tabs listen to their toggles from their own start, after this one: each page
  // takes its tab's state now.
  for (const auto& button : _buttons) {
    engine::Toggle* toggle = button.Get();
    if (auto* tab = toggle ? toggle->gameObject()->GetComponent<UISetActiveToggle>() : nullptr) tab->SetTargetActive();
  }
}

void UIRankWindow::CreateTab(const JsonObjectPtr& config) {
  PATCHABLE_VOID(CreateTab, config);
  UIRank* page = GameHelper::CreateChild(RankParent.Get(), RankTemplate.Get());
  // Nothing is listed yet at this point, so the next leaderboard takes the same index.
  if (!page) return;
  // The copies share their template's name; the index tells them apart in paths.
  const std::string index = std::to_string(_ranks.size());
  page->gameObject()->SetName(page->gameObject()->Name() + index);
  page->SetData(config);
  // The page is listed before its tab exists and stays listed if no tab can be made, so positions
  // in _ranks and _buttons need not match.
  _ranks.emplace_back(page);
  UISetActiveToggle* tab = GameHelper::CreateChild(ButtonContainer.Get(), ButtonTemplate.Get());
  if (!tab) return;
  tab->gameObject()->SetName(tab->gameObject()->Name() + index);
  tab->Target = page->gameObject();
  const std::vector<engine::Label*> labels = tab->gameObject()->GetComponentsInChildren<engine::Label>(true);
  // Only the first label gets the title; further labels keep the template's text.
  if (!labels.empty()) labels.front()->SetText(JsonUtil::Get<std::string>(config, "Title"));
  _buttons.emplace_back(tab->Toggle());
}

std::vector<UIRank*> UIRankWindow::Ranks() const {
  PATCHABLE(Ranks);
  std::vector<UIRank*> ranks;
  for (const auto& rank : _ranks) {
    if (UIRank* page = rank.Get()) ranks.push_back(page);
  }
  return ranks;
}

std::vector<engine::Toggle*> UIRankWindow::Buttons() const {
  PATCHABLE(Buttons);
  std::vector<engine::Toggle*> buttons;
  for (const auto& button : _buttons) {
    if (engine::Toggle* toggle = button.Get()) buttons.push_back(toggle);
  }
  return buttons;
}

}  // namespace qemo
