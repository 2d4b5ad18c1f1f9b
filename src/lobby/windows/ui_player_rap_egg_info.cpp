/*
 * Fills a leaderboard row in which rank decides the layout: a highlighted row shows badge and
 * portrait and puts its info block at Target_1, a plain one hides both and uses Target_2. SetData
 * replaces the base row's fill, and list scrolling reaches it through OnUpdateItem. Rows are
 * refilled with other players, so both branches set the full state.
 */
#include "lobby/windows/ui_player_rap_egg_info.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "ui/binding/list/scroll_list_parent.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPlayerRapEggInfo

namespace qemo {

UIPlayerRapEggInfo::~UIPlayerRapEggInfo() = default;

void UIPlayerRapEggInfo::Bind(engine::ClassBinder<UIPlayerRapEggInfo>& c) {
  c.Field("RankIcon", &UIPlayerRapEggInfo::RankIcon)
      .Field("Avatar", &UIPlayerRapEggInfo::Avatar)
      .Field("Info", &UIPlayerRapEggInfo::Info)
      .Field("Target_1", &UIPlayerRapEggInfo::Target_1)
      .Field("Target_2", &UIPlayerRapEggInfo::Target_2)
      .Field("ShowAvatar", &UIPlayerRapEggInfo::ShowAvatar);
}

void UIPlayerRapEggInfo::SetData(ScrollListParent* parent, JsonObjectPtr row) {
  PATCHABLE_VOID(SetData, parent, row);
  // Calls the list child's version, skipping UIRankItem's fill, which would set the same widgets
  // by other rules.
  ScrollListChild::SetData(parent, row);
  int32_t number = 0;
  try {
    number = JsonUtil::Get<int32_t>(row, "number");
  } catch (const JsonOverflowError&) {
    number = 0;  // outside every rank
  }
  if (engine::Label* index = Index.Get()) index->SetText(number <= 0 ? OUT_OF_RANK : std::to_string(number));
  // Ranks 1 to 3 count as top, 4 does not; ShowAvatar makes it true for every number, even 0,
  // whose sprite name is then "Rank_0".
  const bool top = (number >= 1 && number <= 3) || ShowAvatar;
  if (engine::Sprite* icon = Icon.Get()) {
    icon->gameObject()->SetActive(top);
    if (top) {
      icon->SetSpriteName(ICON_PREFIX + std::to_string(number));
      icon->MakePixelPerfect();
    }
  }
  const engine::GameObject* anchor = top ? Target_1.Get() : Target_2.Get();
  if (engine::GameObject* info = Info.Get(); info && anchor) info->SetLocalPosition(anchor->LocalPosition());
  if (engine::TextureWidget* avatar = Avatar.Get()) {
    avatar->gameObject()->SetActive(top);
    if (top) {
      GameHelper::SetTexture(avatar, JsonUtil::Get<std::string>(row, "avatar"));
    } else {
      // Drops the previous player's portrait from a reused row.
      avatar->SetMainTexture(nullptr);
    }
  }
  if (engine::Label* name = Name.Get()) name->SetText(JsonUtil::Get<std::string>(row, "nickname"));
  if (engine::Label* score = Score.Get()) score->SetText(UIRoomCardLobby::NumberText(JsonUtil::Get<double>(row, "score")));
  gameObject()->SetActive(true);
}

void UIPlayerRapEggInfo::OnUpdateItem(int32_t index) {
  PATCHABLE_VOID(OnUpdateItem, index);
  // The base looks up the row's data and calls the virtual SetData, which lands in this class's
  // version.
  UIRankItem::OnUpdateItem(index);
}

}  // namespace qemo
