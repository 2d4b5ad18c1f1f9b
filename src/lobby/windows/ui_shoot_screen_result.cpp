/*
 * Prepares a record's result boards for a picture and tells when they are ready. SetData pairs
 * players with the template's boards by index, fills those in use and hides the rest. Done is then
 * asked until no shown board is still processing, so SetData has to come first.
 */
#include "lobby/windows/ui_shoot_screen_result.h"

#include <set>
#include <string>

#include "core/composite_format.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS UIShootScreenResult

namespace qemo {

void UIShootScreenResult::Bind(engine::ClassBinder<UIShootScreenResult>& c) {
  c.Field("Players", &UIShootScreenResult::Players).Field("Container", &UIShootScreenResult::Container);
}

void UIShootScreenResult::SetData(const JsonObjectPtr& record) {
  PATCHABLE_VOID(SetData, record);
  std::vector<JsonObjectPtr> players;
  if (const JsonArrayPtr all = JsonUtil::GetArray(record, "players")) {
    for (const JsonValue& p : *all) {
      if (JsonObjectPtr player = p.Object()) players.push_back(player);
    }
  }
  // The set keeps distinct ranks only: 1, 2, 2, 4 leaves three and each board gets its rank, while
  // 1, 1, 1, 1 leaves one and every board gets -1.
  std::set<int32_t> ranks;
  for (const JsonObjectPtr& player : players) ranks.insert(JsonUtil::Get<int32_t>(player, "rank"));
  const bool oneRank = ranks.size() <= 1;
  for (size_t i = 0; i < Players.size(); ++i) {
    mahjong::UIPlayerFinalResultBoard* board = Players[i].Get();
    if (!board) continue;
    // Boards beyond the last player are hidden, which also takes them out of Done's check. Players
    // beyond the last board are not shown.
    if (i >= players.size()) {
      board->gameObject()->SetActive(false);
      continue;
    }
    const JsonObjectPtr& player = players[i];
    board->gameObject()->SetActive(true);
    const std::string info = CompositeFormat::Format(
        WIN_LOSE, {JsonValue(JsonUtil::Get<int32_t>(player, "win")), JsonValue(JsonUtil::Get<int32_t>(player, "lose"))});
    board->SetData(MakeObject({{"nickname", JsonUtil::Get<JsonValue>(player, "nickname")},
                               {"portrait", JsonUtil::Get<JsonValue>(player, "portrait")},
                               {"score", JsonUtil::Get<int32_t>(player, "score")},
                               {"rank", oneRank ? -1 : JsonUtil::Get<int32_t>(player, "rank")},
                               {"result", MakeObject({{"info", MakeArray({JsonValue(info)})}})}}));
    // No address: no avatar will come, and the board is ready as it is.
    if (JsonUtil::Get<std::string>(player, "portrait").empty()) board->State = OperationState::Successful;
  }
  // Runs after every board has been shown or hidden, so the layout works with the final set.
  if (engine::Grid* grid = Container.Get()) grid->Reposition();
}

bool UIShootScreenResult::Done() const {
  PATCHABLE(Done);
  for (const auto& entry : Players) {
    const mahjong::UIPlayerFinalResultBoard* board = entry.Get();
    // Only Processing holds the picture back; any other state counts as finished. Empty entries
    // and hidden boards are passed over, so with no shown board the result is true.
    if (board && board->gameObject()->ActiveSelf() && board->State == OperationState::Processing) return false;
  }
  return true;
}

}  // namespace qemo
