/*
 * Fills one player's final result board from a JSON object in a single SetData call. Texts, score
 * and rank are written at once, while the avatar is requested and handled in a callback that may
 * run later. Here only that callback changes State, so State tells about the picture and not about
 * the rest of the board.
 */
#include "table_windows/ui_player_final_result_board.h"

#include <any>
#include <string>

#include "board/board_read.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/resources/texture.h"
#include "services/cache.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPlayerFinalResultBoard

namespace qemo::mahjong {

void UIPlayerFinalResultBoard::Bind(engine::ClassBinder<UIPlayerFinalResultBoard>& c) {
  c.Field("Nickname", &UIPlayerFinalResultBoard::Nickname)
      .Field("Avatar", &UIPlayerFinalResultBoard::Avatar)
      .Field("WinCount", &UIPlayerFinalResultBoard::WinCount)
      .Field("LoseScore", &UIPlayerFinalResultBoard::LoseScore)
      .Field("WinScore", &UIPlayerFinalResultBoard::WinScore)
      .Field("RoomOwner", &UIPlayerFinalResultBoard::RoomOwner)
      .Field("RankIcon", &UIPlayerFinalResultBoard::RankIcon);
}

void UIPlayerFinalResultBoard::SetData(const JsonObjectPtr& player) {
  PATCHABLE_VOID(SetData, player);
  if (Nickname) Nickname->SetText(JsonUtil::Get<std::string>(player, "nickname"));

  engine::Handle<UIPlayerFinalResultBoard> self(this);
  // A Handle is captured in place of this, since the board may be destroyed before the picture
  // arrives. State is stored before Avatar is tested, so a failed load or an absent widget still
  // leaves the outcome readable.
  Cache::GetWwwTexture(JsonUtil::Get<std::string>(player, "portrait"), [self](const OperationPtr& operation) {
    if (!self || !operation || !operation->Done()) return;
    self->State = operation->State();
    if (self->State != OperationState::Successful || !self->Avatar) return;
    if (const auto* picture = std::any_cast<engine::TexturePtr>(&operation->Result)) self->Avatar->SetMainTexture(*picture);
  });

  const int32_t score = BoardRead::Int(player, "score");
  // Zero goes to the lose label: 25 shows "+25" on WinScore, 0 shows "0" and -8 shows "-8" on
  // LoseScore.
  engine::Label* shown = score > 0 ? WinScore.Get() : LoseScore.Get();
  engine::Label* hidden = score > 0 ? LoseScore.Get() : WinScore.Get();
  if (hidden) hidden->gameObject()->SetActive(false);
  if (shown) {
    shown->gameObject()->SetActive(true);
    shown->SetText((score > 0 ? "+" : "") + std::to_string(score));
  }

  const JsonArrayPtr info = JsonUtil::GetArray(JsonUtil::GetObject(player, "result"), "info");
  if (WinCount) WinCount->SetText(info && !info->empty() ? DataUtil::ToText(info->front()) : "");

  if (RankIcon) {
    static const char* const medals[] = {"Final_1st", "Final_2nd", "Final_3rd", "Final_4th"};
    const int32_t rank = BoardRead::Int(player, "rank");
    engine::GameObject* icon = RankIcon->gameObject();
    // Undoes the hiding that an earlier rank of -1 left. Rank 1 then takes medals[0] at y 13,
    // ranks 2 to 4 the following sprites at y 0.
    icon->SetActive(true);
    if (rank >= 1 && rank <= 4) {
      RankIcon->SetSpriteName(medals[rank - 1]);
      engine::Vector3 position = icon->LocalPosition();
      position.y = rank == 1 ? 13.0f : 0.0f;
      icon->SetLocalPosition(position);
    } else if (rank == -1) {
      icon->SetActive(false);
    }
    RankIcon->MakePixelPerfect();
  }
  if (RoomOwner) RoomOwner->SetActive(JsonUtil::Get<bool>(player, "isOwner"));
}

}  // namespace qemo::mahjong
