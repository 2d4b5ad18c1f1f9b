// The leaderboard window: one tab and one page per leaderboard that the server
// configuration lists for the current scene ("resource.{scene}.Rank"), built once before
// the window's first frame. The tabs are one toggle group in the template: the first is
// switched on and shows its page, the others hide theirs. Opened by name from scene data.
#pragma once

#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/toggle.h"
#include "lobby/windows/ui_rank.h"
#include "ui/windows/behaviours/ui_set_active_toggle.h"

namespace qemo {

class UIRankWindow : public engine::Component {
 public:
  // The member of the scene's configuration that lists the leaderboards.
  static constexpr const char* RANK_MEMBER = "Rank";
  static constexpr const char* NO_CONFIGURATION_LOG = "Store.Root.GetArray(\"path\") == null";

  ~UIRankWindow() override;
  static void Bind(engine::ClassBinder<UIRankWindow>& c);

  std::vector<UIRank*> Ranks() const;
  std::vector<engine::Toggle*> Buttons() const;

  // Set in the template.
  engine::Handle<engine::GameObject> ButtonContainer;
  engine::Handle<UISetActiveToggle> ButtonTemplate;
  engine::Handle<UIRank> RankTemplate;
  engine::Handle<engine::GameObject> RankParent;

 protected:
  void Start() override;

 private:
  void CreateTab(const JsonObjectPtr& config);

  std::vector<engine::Handle<UIRank>> _ranks;
  std::vector<engine::Handle<engine::Toggle>> _buttons;
};

}  // namespace qemo
