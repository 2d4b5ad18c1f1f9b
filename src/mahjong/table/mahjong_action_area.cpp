/*
 * Lays out one seat's melds in a row and keeps them up to date. Live actions and rebuilt boards
 * both go through AddAction, which either changes a meld already on the table or appends a
 * container at the running Offset. Two indexes share the containers with the row: one by meld id,
 * for robbed kongs, and one by tile face, for pungs that grow into kongs. Clear empties all of
 * them together.
 */
#include "mahjong/table/mahjong_action_area.h"

#include <algorithm>

#include "board/board_info.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "mahjong/rules/meld_code.h"
#include "mahjong/rules/table_cards.h"
#include "mahjong/table/mahjong_creater.h"
#include "mahjong/table/select_card.h"

namespace qemo::mahjong {

using engine::GameObject;
using MjState = MahjongView::MjState;

#define PATCH_CLASS MahjongActionArea

void MahjongActionArea::Bind(engine::ClassBinder<MahjongActionArea>& c) {
  c.Field("CellWidth", &MahjongActionArea::CellWidth);
}

// Counts the seats from index forward to originIndex, 0 to 3. Seat 3 taking from seat 1: 1 is
// raised to 5, and 5 - 3 = 2, the seat opposite.
int32_t MahjongActionArea::ComputerVic(int32_t index, int32_t originIndex) {
  PATCHABLE_STATIC(ComputerVic, index, originIndex);
  while (originIndex < index) originIndex += 4;
  return (originIndex - index) % 4;
}

// Maps a stored meld code to its layout when a board is rebuilt; an empty result means the meld
// adds nothing here.
std::optional<MahjongActionArea::ActionType> MahjongActionArea::KindOfType(int32_t type) {
  PATCHABLE_STATIC(KindOfType, type);
  switch (MeldCode::Decode(type)) {
    case MeldCode::Kind::Pung: return ActionType::Peng;
    case MeldCode::Kind::ConcealedKong: return ActionType::AnGang;
    case MeldCode::Kind::ExposedKong: return ActionType::Gang;
    case MeldCode::Kind::AddedKong: return ActionType::PengGang;
    case MeldCode::Kind::Win: return std::nullopt;  // the win area shows it
    default: return ActionType::Chi;                // a rebuilt robbed kong too
  }
}

MahjongActionContainer* MahjongActionArea::CreateContainer() {
  PATCHABLE(CreateContainer);
  GameObject* object = gameObject()->runtime().CreateObject("MahjongActionContainer", gameObject());
  object->SetLocalScale({1, 1, 1});
  object->SetLocalRotation({});
  return object->AddComponent<MahjongActionContainer>();
}

// Seat 0 is the player's own. An action without tiles is ignored.
void MahjongActionArea::AddAction(int32_t id, ActionType type, const std::vector<Card>& cards, int32_t seatIndex,
                                  int32_t originIndex) {
  PATCHABLE_VOID(AddAction, id, type, cards, seatIndex, originIndex);
  if (cards.empty()) return;
  const int32_t back = ComputerVic(seatIndex, originIndex);
  // A robbed kong marks the container that holds its id; if there is none, it is laid out as a new
  // meld below.
  if (type == ActionType::QiangGang) {
    auto found = _byId.find(id);
    if (found != _byId.end() && found->second) {
      found->second->SetQiangGang();
      return;
    }
  }
  if (type == ActionType::PengGang) {
    // The face is the tile id without its last digit, so tile 253 looks for a pung of face 25.
    // Without such a pung the kong gets a container of its own.
    if (MahjongActionContainer* pung = PungOf(cards.front().Id() / 10)) {
      pung->SetPengGang(cards.front());
      return;
    }
  }
  MahjongActionContainer* container = CreateContainer();
  container->IsMe = seatIndex == 0;
  container->AddAction(id, type, cards, back);
  container->gameObject()->SetLocalPosition({Offset, 0, 0});
  // The container's width is read after its tiles are added. With widths of 3 and a CellWidth of
  // 0.5, the melds stand at 0, 3.5 and 7.
  Offset = Offset + container->Width + CellWidth;
  _mjActionContainers.emplace_back(container);
  // emplace keeps the first container if an id comes twice.
  _byId.emplace(id, container);
  // A pung is listed once under each different face among its tiles, so an added kong finds it by
  // any of them.
  if (type == ActionType::Peng) {
    std::vector<int32_t> faces;
    for (const auto& view : container->MjList) {
      const int32_t face = view ? view->Code() / 10 : 0;
      if (view && std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
    }
    for (int32_t face : faces) _pungsByFace[face].emplace_back(container);
  }
}

// Returns the oldest pung of the face that is still a pung. Destroyed or upgraded entries are
// dropped only here, when they reach the front.
MahjongActionContainer* MahjongActionArea::PungOf(int32_t face) {
  PATCHABLE(PungOf, face);
  auto found = _pungsByFace.find(face);
  if (found == _pungsByFace.end()) return nullptr;
  std::deque<ContainerRef>& pungs = found->second;
  // A pung that became a kong never becomes a pung again.
  while (!pungs.empty() && (!pungs.front() || pungs.front()->Type != ActionType::Peng)) pungs.pop_front();
  return pungs.empty() ? nullptr : pungs.front().Get();
}

// Appends the board's melds to what is already laid out, so a full rebuild needs Clear first. A
// null entry is skipped.
void MahjongActionArea::UpdateMahjongs(const JsonArrayPtr& melds, int32_t seatIndex) {
  PATCHABLE_VOID(UpdateMahjongs, melds, seatIndex);
  if (!melds) return;
  for (size_t i = 0; i < melds->size(); ++i) {
    const JsonObjectPtr meld = (*melds)[i].Object();
    if (!meld) continue;
    engine::Log::Guarded("MahjongActionArea.UpdateMahjongs", [&] {
      const std::string where = BoardTree::SeatPath(seatIndex) + ".melds[" + std::to_string(i) + "].cards";
      const std::vector<Card> cards = TableCards::FromIds(JsonUtil::GetArray(meld, "cards"), where);
      const int32_t originIndex = BoardRead::Int(meld, "originIndex");
      const int32_t type = BoardRead::Int(meld, "type");
      const int32_t id = BoardRead::Int(meld, "id");
      if (const auto kind = KindOfType(type)) AddAction(id, *kind, cards, seatIndex, originIndex);
    });
  }
}

void MahjongActionArea::Clear() {
  PATCHABLE_VOID(Clear);
  for (const auto& c : _mjActionContainers) {
    if (c) c->gameObject()->runtime().Destroy(c->gameObject());
  }
  _mjActionContainers.clear();
  _byId.clear();
  _pungsByFace.clear();
  // Without this the next melds would start where the old row ended.
  Offset = 0;
}

// Returns the living containers in the order they were added; the pointers are borrowed and end
// with Clear.
std::vector<MahjongActionContainer*> MahjongActionArea::Containers() const {
  PATCHABLE(Containers);
  std::vector<MahjongActionContainer*> list;
  for (const auto& c : _mjActionContainers) {
    if (c) list.push_back(c.Get());
  }
  return list;
}

}  // namespace qemo::mahjong
