/*
 * Prints one statistics object on seven labels. The object comes either from a direct SetData
 * call, as the egg window makes with its init answer, or from the store key the board listens to
 * between OnEnable and OnDisable. Both ways end in SetData, which keeps no copy, so the labels are
 * the board's only record of the figures.
 */
#include "lobby/windows/ui_smash_statistics_board.h"

#include <string>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "store/store.h"

#define PATCH_CLASS UISmashStatisticsBoard

namespace qemo {

UISmashStatisticsBoard::~UISmashStatisticsBoard() = default;

void UISmashStatisticsBoard::Bind(engine::ClassBinder<UISmashStatisticsBoard>& c) {
  c.Field("SmashCount", &UISmashStatisticsBoard::SmashCount)
      .Field("CardCount", &UISmashStatisticsBoard::CardCount)
      .Field("CoinCount", &UISmashStatisticsBoard::CoinCount)
      .Field("LuckCount", &UISmashStatisticsBoard::LuckCount)
      .Field("MaxCoin", &UISmashStatisticsBoard::MaxCoin)
      .Field("MaxLuck", &UISmashStatisticsBoard::MaxLuck)
      .Field("MaxCard", &UISmashStatisticsBoard::MaxCard)
      .Method("SetData", &UISmashStatisticsBoard::SetData);
}

void UISmashStatisticsBoard::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(
      this, ON_UPDATED_BOARD, [this](Store* sender, ObserverCallbackEventArgs& e) { OnUpdatedBoard(sender, e); }, 0);
}

void UISmashStatisticsBoard::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UISmashStatisticsBoard::OnUpdatedBoard(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnUpdatedBoard, sender, e.Context);
  // The context is the statistics object itself, not an answer holding it under "statistics"; the
  // egg window unwraps that key before it calls SetData.
  SetData(e.Context.Object());
}

void UISmashStatisticsBoard::SetData(JsonObjectPtr statistics) {
  // Nothing is merged with earlier figures: each call rewrites every label whose widget is set,
  // from this object alone.
  PATCHABLE_VOID(SetData, statistics);
  auto show = [](const engine::Handle<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.Get()) l->SetText(text);
  };
  auto whole = [&statistics](const char* key) { return std::to_string(JsonUtil::Get<int32_t>(statistics, key)); };
  // Totals are read as double so that a fraction survives: 12.5 prints as "12.5". The count and
  // the single bests go through the int32 reader above.
  auto decimal = [&statistics](const char* key) {
    return UIRoomCardLobby::NumberText(JsonUtil::Get<double>(statistics, key));
  };
  show(SmashCount, whole("times"));
  show(CardCount, decimal("pkCard"));
  show(CoinCount, decimal("cash"));
  show(LuckCount, decimal("luck"));
  show(MaxCard, whole("pkCardMax"));
  show(MaxCoin, whole("cashMax"));
  show(MaxLuck, whole("luckMax"));
}

}  // namespace qemo
