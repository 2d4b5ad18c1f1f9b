/*
 * Turns the viewing player's latest discard into a set of winning tiles kept ready behind a
 * button. The store's discard event leads to OnDiscarded, which takes the thrown tile out of the
 * hand and gives the rest to UpdateBoard; that asks the rule for the waits, rebuilds the tiles and
 * shows the button only if at least one tile was made. OnPress merely opens and closes the
 * background, so the tiles must already be in place by then. The end of the round clears them
 * again.
 */
#include "mahjong/hud/ui_prompt_board.h"

#include <algorithm>
#include <string>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/label.h"
#include "mahjong/hud/ui_mahjong.h"
#include "mahjong/hud/ui_prompt_panel.h"
#include "mahjong/rules/rule_util.h"
#include "mahjong/rules/sorted_cards.h"
#include "mahjong/rules/table_cards.h"
#include "store/store.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPromptBoard

namespace qemo::mahjong {

void UIPromptBoard::Bind(engine::ClassBinder<UIPromptBoard>& c) {
  c.Field("Button", &UIPromptBoard::Button)
      .Field("Container", &UIPromptBoard::Container)
      .Field("Template", &UIPromptBoard::Template)
      .Field("BG", &UIPromptBoard::BG)
      .Field("Panel", &UIPromptBoard::Panel)
      .Field("CellHeight", &UIPromptBoard::CellHeight)
      .Field("CellWidth", &UIPromptBoard::CellWidth)
      .Method("OnPress", &UIPromptBoard::OnPress);
}

// Both observers capture this, so they may stay registered only while the component is enabled;
// OnDisable removes them by owner.
void UIPromptBoard::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, BoardKeys::DISCARDED, [this](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded([this] { return Describe() + ".OnDiscarded"; }, [&] { OnDiscarded(e.Context.Json()); });
  });
  Store::Root()->Register(this, BoardKeys::FINISHED, [this](Store*, ObserverCallbackEventArgs&) {
    engine::Log::Guarded([this] { return Describe() + ".OnFinished"; }, [this] { OnFinished(); });
  });
  if (engine::GameObject* button = Button.Get()) button->SetActive(false);
}

void UIPromptBoard::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIPromptBoard::OnDiscarded(const JsonValue& context) {
  PATCHABLE_VOID(OnDiscarded, context);
  const JsonObjectPtr discard = context.Object();
  if (!discard || BoardRead::Int(discard, "index") != 0) return;
  std::vector<Card> hand = TableCards::FromIds(Store::Root()->GetArray(BoardKeys::MY_CARDS), BoardKeys::MY_CARDS);
  Card discarded;
  if (TableCards::First(JsonUtil::GetArray(discard, "cards"), TableCards::Where(BoardKeys::DISCARDED, "cards"),
                        discarded)) {
    const int32_t id = discarded.Id();
    // The stored hand may still hold the thrown tile, so one copy goes, the last. With ids 110,
    // 250, 250, 310 and 250 thrown, the reverse search stops at index 2; base() of a reverse
    // iterator points one place further on, hence next() before it to erase index 2 itself. A tile
    // that is not in the hand removes nothing.
    auto last = std::find_if(hand.rbegin(), hand.rend(), [id](const Card& c) { return c.Id() == id; });
    if (last != hand.rend()) hand.erase(std::next(last).base());
  }
  UpdateBoard(hand);
}

void UIPromptBoard::DestroyItems() {
  PATCHABLE_VOID(DestroyItems);
  for (const auto& item : _mahjongs) {
    if (UIMahjong* m = item.Get()) gameObject()->runtime().Destroy(m->gameObject());
  }
  _mahjongs.clear();
}

void UIPromptBoard::UpdateBoard(const std::vector<Card>& hand) {
  PATCHABLE_VOID(UpdateBoard, hand);
  DestroyItems();
  CardList cards;
  // The list holds pointers into hand, so hand must stay unchanged until the waits are worked out.
  for (const Card& c : hand) cards.push_back(&c);
  SortedCards grouped = RuleUtil::SortBySame(cards);
  _prompt = _rule.GetReadHands(cards, grouped, _rule.GetRemain());
  engine::GameObject* container = Container ? Container->gameObject() : gameObject();
  UIMahjong* prefab = Template ? Template->GetComponent<UIMahjong>() : nullptr;
  for (const ReadHand& wait : _prompt) {
    UIMahjong* tile = prefab ? GameHelper::CreateChild(container, prefab) : nullptr;
    if (!tile) continue;
    // A face code becomes a tile id by a factor of ten: 25 gives 250.
    if (wait.Key) tile->SetData(UIMahjong::Code(*wait.Key) * 10);
    auto labels = tile->gameObject()->GetComponentsInChildren<engine::Label>(true);
    if (!labels.empty()) labels.front()->SetText(std::to_string(wait.Remain) + UIPromptPanel::COUNT_SUFFIX);
    _mahjongs.emplace_back(tile);
  }
  const auto n = static_cast<int32_t>(_mahjongs.size());
  if (n > 0) {
    if (engine::Grid* grid = Container.Get()) grid->Reposition();
    if (engine::Sprite* bg = BG.Get()) {
      bg->SetHeight(CellHeight * (n / kPerRow + 1) + 10);
      // The width stops growing at kPerRow tiles: with a CellWidth of 40, 5 tiles give 210, and 20
      // give 570, the same as 14.
      bg->SetWidth(CellWidth * std::min(n, kPerRow) + 10);
    }
  }
  if (engine::GameObject* button = Button.Get()) button->SetActive(n > 0);
}

void UIPromptBoard::OnPress(bool pressed) {
  PATCHABLE_VOID(OnPress, pressed);
  _isEnable = pressed;
  if (engine::Sprite* bg = BG.Get()) bg->gameObject()->SetActive(pressed);
}

void UIPromptBoard::OnFinished() {
  PATCHABLE_VOID(OnFinished);
  DestroyItems();
  if (engine::GameObject* button = Button.Get()) button->SetActive(false);
}

}  // namespace qemo::mahjong
