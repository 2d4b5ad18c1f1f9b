/*
 * Ranks the players it is given by total score and shows one board for each. SetWindowData
 * collects the scores, has Ranks turn them into places at the same indexes, writes each place into
 * the player's JSON and only then hands that object to its board. Sharing and ending go straight
 * to the bridge and the store.
 */
#include "mahjong/hud/ui_room_final_result_window.h"

#include <algorithm>
#include <functional>
#include <set>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/render/camera.h"
#include "engine/runtime/log.h"
#include "mahjong/hud/ui_result_window.h"
#include "services/bridge.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIRoomFinalResultWindow

namespace qemo::mahjong {

void UIRoomFinalResultWindow::Bind(engine::ClassBinder<UIRoomFinalResultWindow>& c) {
  c.Field("RoomID", &UIRoomFinalResultWindow::RoomID)
      .Field("Container", &UIRoomFinalResultWindow::Container)
      .Field("Players", &UIRoomFinalResultWindow::Players)
      .Method("SetWindowData", &UIRoomFinalResultWindow::SetWindowData)
      .Method("OnClickShare", &UIRoomFinalResultWindow::OnClickShare)
      .Method("OnClickContinue", &UIRoomFinalResultWindow::OnClickContinue)
      .Method("OnClickEnd", &UIRoomFinalResultWindow::OnClickEnd);
}

// The result has one entry per score, in input order. Scores 30, 10, 30, -70 sort to 30, 30, 10,
// -70 and give 1, 3, 1, 4: the tied leaders share first place and second is left out.
std::vector<int32_t> UIRoomFinalResultWindow::Ranks(const std::vector<int32_t>& scores) {
  PATCHABLE_STATIC(Ranks, scores);
  std::vector<int32_t> sorted = scores;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // A single player also counts as all equal and gets -1; an empty input returns an empty list.
  const size_t distinct = std::set<int32_t>(scores.begin(), scores.end()).size();
  std::vector<int32_t> ranks;
  for (int32_t score : scores) {
    if (distinct <= 1) {
      ranks.push_back(-1);
      continue;
    }
    // The search can't fail, since sorted holds the same values, and it stops at the first equal
    // one, which is what makes ties share a place.
    const auto first = std::find(sorted.begin(), sorted.end(), score);
    ranks.push_back(static_cast<int32_t>(first - sorted.begin()) + 1);
  }
  return ranks;
}

void UIRoomFinalResultWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  const JsonValue* json = data.Json();
  const JsonArrayPtr array = json ? json->Array() : nullptr;
  // Bad data is logged but not fatal: the player list stays empty, so the loop below hides every
  // board.
  if (!array) engine::Log::Error("RoomFinalResultWindow: the window data is no array");
  std::vector<JsonObjectPtr> players;
  if (array) {
    for (const JsonValue& entry : *array) {
      if (JsonObjectPtr player = entry.Object()) players.push_back(player);
    }
  }
  if (RoomID) {
    RoomID->SetText(BoardInfo::RoomType() == BoardType::Private
                        ? "房间号：" + Store::Root()->GetString(BoardKeys::ID) + "\n" + UIResultWindow::RoomDate()
                        : "");
  }
  std::vector<int32_t> scores;
  for (const JsonObjectPtr& player : players) scores.push_back(BoardRead::Int(player, "score"));
  const std::vector<int32_t> ranks = Ranks(scores);
  for (size_t k = 0; k < Players.size(); ++k) {
    UIPlayerFinalResultBoard* board = Players[k].Get();
    if (!board) continue;
    board->gameObject()->SetActive(k < players.size());
    if (k >= players.size()) continue;
    // Must come before SetData, so that the object the board receives already carries its rank.
    players[k]->Set("rank", ranks[k]);
    board->SetData(players[k]);
  }
  // Done last, once it is settled which boards are active.
  if (Container) Container->Reposition();
}

void UIRoomFinalResultWindow::OnClickShare() {
  PATCHABLE_VOID(OnClickShare);
  engine::Log::Info("OnClickShare");
  Bridge::Instance()->ShareImage(engine::Camera::Main(), {});
}

void UIRoomFinalResultWindow::OnClickContinue() { PATCHABLE_VOID(OnClickContinue); }

void UIRoomFinalResultWindow::OnClickEnd() {
  PATCHABLE_VOID(OnClickEnd);
  Store::Root()->Do(StorePath::USER_GO_BACK_LOBBY);
}

}  // namespace qemo::mahjong
