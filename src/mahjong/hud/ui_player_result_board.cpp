/*
 * Fills one seat's result panel from the player's JSON: texts and icons first, then the sorted
 * hand, then the melds, and last the label for the way the round ended for the player. Meld rows
 * are indexed by action type and tile, so that an added kong can change the row of its pung
 * instead of getting its own. SetData adds tiles and rows without removing earlier ones, so it
 * expects a fresh panel.
 */
#include "mahjong/hud/ui_player_result_board.h"

#include <algorithm>
#include <cmath>

#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "mahjong/rules/meld_code.h"
#include "mahjong/rules/table_cards.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIPlayerResultBoard

namespace qemo::mahjong {

void UIPlayerResultBoard::Bind(engine::ClassBinder<UIPlayerResultBoard>& c) {
  c.Field("NicknameLabel", &UIPlayerResultBoard::NicknameLabel)
      .Field("TotalScoreLabel", &UIPlayerResultBoard::TotalScoreLabel)
      .Field("IsZimo", &UIPlayerResultBoard::IsZimo)
      .Field("WinScoreLabel", &UIPlayerResultBoard::WinScoreLabel)
      .Field("LoseScoreLabel", &UIPlayerResultBoard::LoseScoreLabel)
      .Field("Sign", &UIPlayerResultBoard::Sign)
      .Field("Head", &UIPlayerResultBoard::Head)
      .Field("MahjongContainer", &UIPlayerResultBoard::MahjongContainer)
      .Field("HandMahjongContainer", &UIPlayerResultBoard::HandMahjongContainer)
      .Field("MahjongTemplate", &UIPlayerResultBoard::MahjongTemplate)
      .Field("FixedMahjongTemplate", &UIPlayerResultBoard::FixedMahjongTemplate)
      .Field("OwnerIcon", &UIPlayerResultBoard::OwnerIcon)
      .Field("ZhuangIcon", &UIPlayerResultBoard::ZhuangIcon);
}

namespace {

void SetText(engine::Label* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

bool HasText(const JsonArrayPtr& list, const char* text) {
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [text](const JsonValue& v) { return v.String() && *v.String() == text; });
}

// Single-precision quotient in the general format with at most 7 significant digits.
std::string Quotient(int32_t score, float divisor) {
  return DataUtil::FormatGeneral(static_cast<double>(static_cast<float>(score) / divisor), 7);
}

}  // namespace

std::string UIPlayerResultBoard::ScoreText(int32_t score) {
  PATCHABLE_STATIC(ScoreText, score);
  // Gains get a plus, losses bring their own minus and 0 has no sign. The limits mirror each
  // other: 99,999 and -99,999 stay whole, 100,000 gives "+10万" and -100,000 gives "-10万". Decimals
  // are kept, so 123,456 reads "+12.3456万".
  if (score >= 100000000) return "+" + Quotient(score, 1e8f) + "亿";
  if (score >= 100000) return "+" + Quotient(score, 1e4f) + "万";
  if (score >= 1) return "+" + std::to_string(score);
  if (score > -100000) return std::to_string(score);
  if (score > -100000000) return Quotient(score, 1e4f) + "万";
  return Quotient(score, 1e8f) + "亿";
}

void UIPlayerResultBoard::ShowScore(engine::Label* win, engine::Label* lose, int32_t score) {
  PATCHABLE_STATIC_VOID(ShowScore, win, lose, score);
  // A score of 0 goes to the lose label.
  engine::Label* shown = score >= 1 ? win : lose;
  engine::Label* hidden = score >= 1 ? lose : win;
  if (hidden) hidden->gameObject()->SetActive(false);
  if (shown) {
    shown->gameObject()->SetActive(true);
    shown->SetText(ScoreText(score));
  }
}

void UIPlayerResultBoard::SetData(const JsonObjectPtr& player, int32_t seatIndex) {
  PATCHABLE_VOID(SetData, player, seatIndex);
  _data = player;
  SetText(NicknameLabel.Get(), JsonUtil::Get<std::string>(player, "nickname"));
  Show(OwnerIcon.Get(), JsonUtil::Get<bool>(player, "isOwner"));
  Show(ZhuangIcon.Get(), JsonUtil::Get<bool>(player, "isBanker"));
  SetText(TotalScoreLabel.Get(), std::to_string(BoardRead::Int(player, "score")));

  static const char* const winds[] = {"Result_East", "Result_South", "Result_West", "Result_North"};
  const JsonValue orientation = JsonUtil::Get<JsonValue>(player, "orientation");
  if (Sign && orientation.IsNumber()) {
    const int32_t wind = BoardRead::IntOf(orientation);
    // The range test guards the array; 2 gives "Result_West", and any other number outside 0 to 3
    // leaves the sprite as it is.
    if (wind >= 0 && wind <= 3) Sign->SetSpriteName(winds[wind]);
  }

  const JsonObjectPtr result = JsonUtil::GetObject(player, "result");
  ShowScore(WinScoreLabel.Get(), LoseScoreLabel.Get(), BoardRead::Int(result, "score"));
  if (Head) Head->SetSpriteName(JsonUtil::Get<bool>(result, "isWinner") ? "Result_Win" : "Result_Lose");

  std::vector<int32_t> hand =
      TableCards::Ids(JsonUtil::GetArray(player, "cards"), BoardTree::SeatPath(seatIndex) + ".cards");
  // Sorting by id brings equal tiles together, because the tile is the id divided by 10: 52, 11,
  // 53 becomes 11, 52, 53.
  std::sort(hand.begin(), hand.end());
  for (int32_t id : hand) CreateHandMahjong(id);
  if (HandMahjongContainer) HandMahjongContainer->Reposition();

  if (JsonArrayPtr melds = JsonUtil::GetArray(player, "melds")) {
    // The order of the list matters: an added kong can only take over a pung that came before it.
    for (const JsonValue& meld : *melds) CreateFixedMahjong(meld.Object(), seatIndex);
  }
  if (MahjongContainer) MahjongContainer->Reposition();

  const JsonArrayPtr types = JsonUtil::GetArray(result, "types");
  std::string kind;
  // The first match wins, in this order. Only JIEPAO is shown under a different label, and no
  // match empties the text.
  if (HasText(types, ZIMO)) kind = ZIMO;
  else if (HasText(types, JIEPAO)) kind = JIEPAO_LABEL;
  else if (HasText(types, DIANPAO)) kind = DIANPAO;
  SetText(IsZimo.Get(), kind);
}

void UIPlayerResultBoard::CreateHandMahjong(int32_t id) {
  PATCHABLE_VOID(CreateHandMahjong, id);
  if (!MahjongTemplate || !HandMahjongContainer) return;
  UIFixedMahjong::ShowFace(GameHelper::CreateChild(HandMahjongContainer->gameObject(), MahjongTemplate.Get()), id);
}

namespace {

int64_t KindKey(UIFixedMahjong::ActionType type, int32_t face) {
  // Face 12 with type 3 gives 99. Keys stay distinct while type values lie within 0 to 7; an 8
  // would run into the next face.
  return static_cast<int64_t>(face) * 8 + static_cast<int64_t>(type);
}

}  // namespace

UIFixedMahjong* UIPlayerResultBoard::FindGroup(UIFixedMahjong::ActionType type, int32_t face) const {
  PATCHABLE(FindGroup, type, face);
  auto found = _groupsByKind.find(KindKey(type, face));
  if (found == _groupsByKind.end()) return nullptr;
  // Rows are filed under the type they had when added, but a pung may have become a kong since, or
  // the row may be gone. Such entries are dropped from the front until a live row of the wanted
  // type appears.
  auto& rows = found->second;
  while (!rows.empty() && (!rows.front() || rows.front()->GetType() != type)) rows.pop_front();
  return rows.empty() ? nullptr : rows.front().Get();
}

void UIPlayerResultBoard::AddGroup(UIFixedMahjong* row) {
  PATCHABLE_VOID(AddGroup, row);
  // A row without cards has no tile to be filed under; otherwise its first card stands for the
  // group.
  if (row->GetCards().empty()) return;
  _groupsByKind[KindKey(row->GetType(), row->GetCards().front().Id() / 10)].emplace_back(row);
}

void UIPlayerResultBoard::CreateFixedMahjong(const JsonObjectPtr& meld, int32_t seatIndex) {
  PATCHABLE_VOID(CreateFixedMahjong, meld, seatIndex);
  const MeldCode::Kind kind = MeldCode::Decode(BoardRead::Int(meld, "type"));
  const std::string where = TableCards::Where(BoardTree::SeatPath(seatIndex) + ".melds", "card");
  // A card that gives no id counts as 0, and the meld is still handled.
  const int32_t card = TableCards::Id(JsonUtil::Get<JsonValue>(meld, "card"), where).value_or(0);
  if (kind == MeldCode::Kind::AddedKong) {
    // Card 53 looks for a Peng row of tile 5; without one, the kong gets a row of its own below.
    if (UIFixedMahjong* pung = FindGroup(UIFixedMahjong::ActionType::Peng, card / 10)) {
      pung->SetPengGang(card);
      // Filed again under its present type, so that a later pung of the same tile finds it. The
      // old entry is dropped by FindGroup when it next searches for that pung.
      AddGroup(pung);
      return;
    }
  } else if (kind == MeldCode::Kind::Pung) {
    // The kong's row already includes this pung, and a second row would show its tiles twice.
    if (FindGroup(UIFixedMahjong::ActionType::PengGang, card / 10)) return;
  }
  // Tested only here, since changing an existing row needs no template.
  if (!FixedMahjongTemplate || !MahjongContainer) return;
  UIFixedMahjong* row = GameHelper::CreateChild(MahjongContainer->gameObject(), FixedMahjongTemplate.Get());
  if (!row) return;
  // Has to precede AddGroup, which reads the type and the first card from the row.
  row->SetData(meld, seatIndex);
  _fixedGroups.emplace_back(row);
  AddGroup(row);
}

}  // namespace qemo::mahjong
