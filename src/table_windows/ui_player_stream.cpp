/*
 * Writes a player's name, avatar and score into widgets, for the stream line from a typed
 * PlayerStreamData and for the smaller cell from JSON. A stream line can be cleared and refilled
 * repeatedly: SetData shows again what Clear hid, and the last avatar address is remembered so
 * that an unchanged picture isn't requested twice.
 */
#include "table_windows/ui_player_stream.h"

#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "ui/binding/store/ui_store_texture_setter_listener.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPlayerStream

namespace qemo::mahjong {

void UIPlayerStream::Bind(engine::ClassBinder<UIPlayerStream>& c) {
  c.Field("Nickname", &UIPlayerStream::Nickname)
      .Field("RoomOwner", &UIPlayerStream::RoomOwner)
      .Field("Avatar", &UIPlayerStream::Avatar)
      .Field("WinScore", &UIPlayerStream::WinScore)
      .Field("LoseScore", &UIPlayerStream::LoseScore)
      .Field("TextureCacheKey", &UIPlayerStream::TextureCacheKey);
}

void UIPlayerStream::SetData(const PlayerStreamData& player) {
  PATCHABLE_VOID(SetData, player);
  if (Nickname) Nickname->SetText(player.Nickname.value_or(""));
  if (Avatar) {
    Avatar->gameObject()->SetActive(true);
    const std::string url = player.Avatar.value_or("");
    // Clear leaves _lastAvatarUrl alone, so the same player coming back after a Clear only has the
    // widget shown again, without a new load. On a fresh line an empty address equals the initial
    // value and loads nothing.
    if (url != _lastAvatarUrl) {
      _lastAvatarUrl = url;
      if (!TextureCacheKey.empty()) UIStoreTextureSetterListener::Instance()->Add(Avatar.Get(), url, TextureCacheKey);
      else GameHelper::SetTexture(Avatar.Get(), url);
    }
  }
  if (RoomOwner) RoomOwner->SetActive(player.IsRoomOwner);
  // A score of 0 belongs to the lose label; 12 shows as "12" with no plus sign, -5 as "-5".
  engine::Label* shown = player.Score >= 1 ? WinScore.Get() : LoseScore.Get();
  engine::Label* hidden = player.Score >= 1 ? LoseScore.Get() : WinScore.Get();
  if (hidden) hidden->gameObject()->SetActive(false);
  if (shown) {
    shown->gameObject()->SetActive(true);
    shown->SetText(std::to_string(player.Score));
  }
}

void UIPlayerStream::Clear() {
  PATCHABLE_VOID(Clear);
  if (Nickname) Nickname->SetText("");
  if (LoseScore) LoseScore->gameObject()->SetActive(false);
  if (WinScore) WinScore->gameObject()->SetActive(false);
  if (RoomOwner) RoomOwner->SetActive(false);
  if (Avatar) Avatar->gameObject()->SetActive(false);
}

#undef PATCH_CLASS
#define PATCH_CLASS UIPlayerScore

void UIPlayerScore::Bind(engine::ClassBinder<UIPlayerScore>& c) {
  c.Field("Nickname", &UIPlayerScore::Nickname).Field("Avatar", &UIPlayerScore::Avatar).Field("Score", &UIPlayerScore::Score);
}

void UIPlayerScore::SetData(const JsonObjectPtr& player) {
  PATCHABLE_VOID(SetData, player);
  if (Nickname) Nickname->SetText(JsonUtil::Get<std::string>(player, "nickname"));
  // Unlike UIPlayerStream, this cell asks for the picture on each call, even when the address is
  // the same.
  if (Avatar) GameHelper::SetTexture(Avatar.Get(), JsonUtil::Get<std::string>(player, "portrait"));
  if (Score) Score->SetText(std::to_string(BoardRead::Int(player, "score")));
}

}  // namespace qemo::mahjong
