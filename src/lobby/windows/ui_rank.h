// One leaderboard page: asks the ranks service for its leaderboard page by page, switches
// between today's and yesterday's standings, shows the player's own row and runs the
// configuration's detail command. The rows are a recycled list of UIRankItem copies: the
// rows that fit the list's panel plus two. The leaderboard window holds one page per
// configured leaderboard; the egg game's window holds one alone.
//
// Every first-page request (a setup, the day switch, an enable without rows) makes a new
// identity; next-page requests keep it, so that the one accepted answer of two next-page
// requests sent at once is still heard. Answers of another identity are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/scroll_view.h"
#include "lobby/windows/ui_rank_item.h"
#include "store/store.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo {

class UIRank : public ScrollListParent {
 public:
  static constexpr const char* YESTERDAY_TEXT = "昨天数据";
  static constexpr const char* TODAY_TEXT = "今天数据";

  ~UIRank() override;
  static void Bind(engine::ClassBinder<UIRank>& c);

  // The page's configuration {"Title", "Key", "Text", "SubTitle", "Game"?, "RightButton"?}:
  // back to today, and page 1 asked for while the page is active.
  void SetData(JsonObjectPtr config);
  // Buttons of the template.
  void ChangeDate();
  void GetNextPage();
  void GetDetailed();

  // "rank.got": taken only with this page's newest identity.
  void OnRankGot(Store* sender, ObserverCallbackEventArgs& e);
  // Asks the ranks service for page 1, or for the next page.
  void Request(bool nextPage);
  // At the end of a drag: the next page when the list's end is in view.
  void OnDragFinished();
  UIRankItem* CreateItem(const JsonObjectPtr& item);

  JsonObjectPtr Config() const;
  int32_t DateIndex() const;
  int32_t Identity() const;
  std::vector<UIRankItem*> Items() const;

  // Set in the template; Text, DateButtonText and RewardInfoButton may be absent.
  engine::Handle<engine::Label> Text;
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<UIRankItem> ItemTemplate;
  engine::Handle<UIRankItem> MyInfo;
  engine::Handle<engine::Label> DateButtonText;
  engine::Handle<engine::GameObject> RewardInfoButton;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ClearItems();
  void CreateItems();

  std::vector<engine::Handle<UIRankItem>> _items;
  JsonObjectPtr _data;
  int32_t _identity = 0;
  int32_t _createCount = 0;
  int32_t _dateIndex = 0;
};

}  // namespace qemo
