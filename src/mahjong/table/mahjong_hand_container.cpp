/*
 * Keeps one seat's hand in step with deals, draws, discards, melds and wins, and hands the tiles
 * that leave it to the areas for discards, melds and wins. _mahjongList holds the hand; _state and
 * _lastGetMahjong tell whether a drawn tile stands apart and which one it is. Discards, melds and
 * self-drawn wins set _state and then call RepositionMahjong, which sorts the list and places the
 * tiles by RowPositions. UpdateHandContainer instead clears the seat and rebuilds it from a
 * snapshot. Tiles are held by handles that can go empty, so code that walks the list drops or
 * skips those first.
 */
#include "mahjong/table/mahjong_hand_container.h"

#include <algorithm>

#include "board/board_info.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/hierarchy.h"
#include "engine/runtime/log.h"
#include "engine/runtime/random.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "engine/widgets/box_collider.h"
#include "mahjong/rules/meld_code.h"
#include "mahjong/rules/table_cards.h"
#include "mahjong/table/mahjong_creater.h"

#define PATCH_CLASS MahjongHandContainer

namespace qemo::mahjong {

using engine::GameObject;
using engine::Handle;
using engine::Vector3;

namespace {

// While BoardInfo reports this state, UpdateHandMahjongs rebuilds a hand in its playing pose; in
// any other state it lays the hand open.
constexpr int32_t kPlayingState = 30;

}  // namespace

void MahjongHandContainer::Bind(engine::ClassBinder<MahjongHandContainer>& c) {
  c.Field("IsMe", &MahjongHandContainer::IsMe)
      .Field("HandArea", &MahjongHandContainer::HandArea)
      .Field("ShowArea", &MahjongHandContainer::ShowArea)
      .Field("OutArea", &MahjongHandContainer::OutArea)
      .Field("ActionArea", &MahjongHandContainer::ActionArea)
      .Field("HuArea", &MahjongHandContainer::HuArea)
      .Field("MahjongWidth", &MahjongHandContainer::MahjongWidth)
      .Field("MahjongHeight", &MahjongHandContainer::MahjongHeight)
      .Field("MahjongThickness", &MahjongHandContainer::MahjongThickness)
      .Field("Mirror", &MahjongHandContainer::Mirror)
      .Field("Layer", &MahjongHandContainer::Layer)
      .Field("IsHandCardsCenter", &MahjongHandContainer::IsHandCardsCenter)
      .Field("Offset_X", &MahjongHandContainer::Offset_X);
}

float MahjongHandContainer::CellWidth() const {
  PATCHABLE(CellWidth);
  // The sign carries the direction: a mirrored row runs towards negative x, and the positions
  // derived from the cell follow it.
  return Mirror ? -MahjongWidth : MahjongWidth;
}

std::vector<Vector3> MahjongHandContainer::RowPositions(int32_t n, HandState state, bool centered) const {
  PATCHABLE(RowPositions, n, state, centered);
  std::vector<Vector3> positions;
  if (n <= 0) return positions;
  const float cell = CellWidth();
  const bool before = state == HandState::BeforeOutcard;
  float x0 = 0;
  // The drawn tile is left out of the centring. With 14 tiles of width w before the discard and
  // Offset_X 0, x0 is -6.5w, the thirteenth tile stands at 5.5w and the drawn one at 6.9w.
  if (centered) x0 = -0.5f * cell * static_cast<float>(before ? n - 1 : n);
  // Thirteen tiles are the zero point: 10 tiles shift the row by three times Offset_X, 14 by minus
  // one.
  x0 += static_cast<float>(13 - n) * Offset_X;
  for (int32_t i = 0; i + 1 < n; ++i) positions.push_back({x0 + static_cast<float>(i) * cell, 0, 0});
  // The drawn tile stands 0.4 cell apart.
  positions.push_back({x0 + (static_cast<float>(n) - (before ? 0.6f : 1.0f)) * cell, 0, 0});
  return positions;
}

void MahjongHandContainer::SortViews(std::vector<Handle<MahjongView>>& list, HandState state) const {
  PATCHABLE_VOID(SortViews, list, state);
  // The comparison below reads through the handles, so empty ones must go first.
  std::erase_if(list, [](const Handle<MahjongView>& v) { return !v; });
  auto byId = [](const Handle<MahjongView>& a, const Handle<MahjongView>& b) { return a->Code() < b->Code(); };
  MahjongView* drawn = _lastGetMahjong.Get();
  if (state == HandState::BeforeOutcard && drawn) {
    auto it = std::find_if(list.begin(), list.end(), [drawn](const Handle<MahjongView>& v) { return v.Get() == drawn; });
    if (it != list.end()) {
      // Copied out before the erase invalidates the iterator. Put back last, it gets the position
      // that RowPositions sets apart.
      Handle<MahjongView> kept = *it;
      list.erase(it);
      std::stable_sort(list.begin(), list.end(), byId);
      list.push_back(kept);
      return;
    }
  }
  // Stable, so tiles of equal id, such as those dealt without a card list and all made as id 0,
  // keep their order.
  std::stable_sort(list.begin(), list.end(), byId);
}

void MahjongHandContainer::MoveAnimated(MahjongView* view, Vector3 position, bool isDrawn) {
  PATCHABLE_VOID(MoveAnimated, view, position, isDrawn);
  GameObject* tile = view->gameObject();
  // The tile may be destroyed while a tween is pending, so the callbacks hold a handle and test it
  // before use.
  Handle<GameObject> handle = tile;
  auto clearSelection = [handle] {
    if (!handle) return;
    if (auto* select = handle->GetComponent<SelectCard>()) select->SetIsSelect(false);
  };
  if (!isDrawn) {
    // The 0.4 s wait equals the drawn tile's lift and slide (0.1 + 0.3), so the row closes up just
    // as that tile starts to come down.
    engine::Tweens::LocalMove(tile, position, 0.2f)->SetDelay(0.4f).OnComplete(clearSelection);
    return;
  }
  // Lift, tilt while sliding along, then settle into the sorted place.
  const float height = MahjongHeight;
  engine::Tweens::LocalMoveY(tile, height, 0.1f)->OnComplete([handle, position, clearSelection] {
    if (!handle) return;
    engine::Tweens::Rotate(handle.Get(), {0, 0, 20}, 0.1f);
    engine::Tweens::LocalMoveX(handle.Get(), position.x, 0.3f)->OnComplete([handle, position, clearSelection] {
      if (!handle) return;
      engine::Tweens::Rotate(handle.Get(), {0, 0, 0}, 0.1f);
      engine::Tweens::LocalMove(handle.Get(), position, 0.1f)->OnComplete(clearSelection);
    });
  });
}

void MahjongHandContainer::RepositionMahjong(bool animated, bool isSort) {
  PATCHABLE_VOID(RepositionMahjong, animated, isSort);
  // Purged before the count is taken, or the row would reserve positions for tiles that no longer
  // exist.
  std::erase_if(_mahjongList, [](const Handle<MahjongView>& v) { return !v; });
  const std::vector<Vector3> positions =
      RowPositions(static_cast<int32_t>(_mahjongList.size()), _state, IsHandCardsCenter);
  if (positions.empty()) return;
  if (isSort) SortViews(_mahjongList, _state);
  for (size_t i = 0; i < _mahjongList.size() && i < positions.size(); ++i) {
    MahjongView* view = _mahjongList[i].Get();
    GameObject* tile = view->gameObject();
    // A move left running would pull the tile away from the place it is given here.
    engine::Tweens::Kill(tile);
    if (!animated) {
      Vector3 p = positions[i];
      auto* select = tile->GetComponent<SelectCard>();
      // A tile the viewer has selected keeps its current height when the row is laid out again;
      // its x and z are still reset.
      if (IsMe && select && select->IsSelect()) p.y = tile->LocalPosition().y;
      tile->SetLocalPosition(p);
      tile->SetLocalRotation({});
    } else {
      MoveAnimated(view, positions[i], view == _lastGetMahjong.Get());
    }
  }
}

SelectObjectListener* MahjongHandContainer::SelectListener() {
  PATCHABLE(SelectListener);
  if (!IsMe) return nullptr;
  // Looked up on first use and kept; while the handle is empty, each call tries again.
  if (!_selectListener && HandArea) _selectListener = HandArea->GetComponent<SelectObjectListener>();
  return _selectListener.Get();
}

MahjongView* MahjongHandContainer::MakeView(const Card& card, GameObject* parent, MjState state) {
  PATCHABLE(MakeView, card, parent, state);
  if (!parent) return nullptr;
  return MahjongCreater::CreateMahjongView(card, parent, state, "");
}

void MahjongHandContainer::MakeSelectable(MahjongView* view) {
  PATCHABLE_VOID(MakeSelectable, view);
  SelectObjectListener* listener = SelectListener();
  // Without a listener the tile stays in the hand and is shown, but gets no tag, collider or
  // SelectCard.
  if (!listener) {
    engine::Log::Error(kNoListenerError);
    return;
  }
  GameObject* tile = view->gameObject();
  tile->SetTag(listener->TargetTag);
  auto* collider = tile->AddComponent<engine::BoxCollider>();
  collider->SetSize({MahjongWidth, MahjongHeight, MahjongThickness});
  collider->SetCenter({0, 0.01f, 0});
  auto* select = tile->AddComponent<SelectCard>();
  select->ViewLayer = Layer;
  // Recursive, because the tile's model is a child object of its own.
  engine::SetLayerRecursively(tile, Layer);
}

// Leaves _lastGetMahjong alone, so a caller that empties the hand has to reset it as well.
void MahjongHandContainer::DestroyAll(std::vector<Handle<MahjongView>>& list) {
  PATCHABLE_VOID(DestroyAll, list);
  for (const auto& view : list) {
    if (view) view->gameObject()->runtime().Destroy(view->gameObject());
  }
  list.clear();
}

void MahjongHandContainer::DestroyHandTile(size_t index) {
  PATCHABLE_VOID(DestroyHandTile, index);
  if (index >= _mahjongList.size()) return;
  MahjongView* view = _mahjongList[index].Get();
  // Taken out of the list before the object is destroyed, so the next layout and count already
  // leave the tile out.
  _mahjongList.erase(_mahjongList.begin() + static_cast<std::ptrdiff_t>(index));
  if (!view) return;
  if (view == _lastGetMahjong.Get()) _lastGetMahjong = nullptr;
  view->gameObject()->runtime().Destroy(view->gameObject());
}

void MahjongHandContainer::ClearHandContainer() {
  PATCHABLE_VOID(ClearHandContainer);
  DestroyAll(_mahjongList);
  _lastGetMahjong = nullptr;
  DestroyAll(_showList);
  if (HuArea) HuArea->Clear();
  if (OutArea) OutArea->Clear();
  if (ActionArea) ActionArea->Clear();
  // Lets ShowHandMahjongs work again, as it acts only once between two clears.
  HasShowed = false;
}

int32_t MahjongHandContainer::HandMahjognCount() const {
  PATCHABLE(HandMahjognCount);
  return static_cast<int32_t>(std::count_if(_mahjongList.begin(), _mahjongList.end(),
                                            [](const Handle<MahjongView>& v) { return static_cast<bool>(v); }));
}

std::vector<MahjongView*> MahjongHandContainer::Mahjongs() const {
  PATCHABLE(Mahjongs);
  std::vector<MahjongView*> list;
  for (const auto& v : _mahjongList) {
    if (v) list.push_back(v.Get());
  }
  return list;
}

std::vector<MahjongView*> MahjongHandContainer::ShowList() const {
  PATCHABLE(ShowList);
  std::vector<MahjongView*> list;
  for (const auto& v : _showList) {
    if (v) list.push_back(v.Get());
  }
  return list;
}

bool MahjongHandContainer::CheckInput(bool enabled) {
  PATCHABLE(CheckInput, enabled);
  SelectObjectListener* listener = SelectListener();
  // No listener means another seat's hand, or a viewer's HandArea that is unset or lacks the
  // component.
  if (!listener) return false;
  listener->SetEnabled(enabled);
  return true;
}

void MahjongHandContainer::SendMahjong(int32_t count, MjState state, const std::optional<std::vector<Card>>& cards) {
  PATCHABLE_VOID(SendMahjong, count, state, cards);
  for (int32_t i = 0; i < count; ++i) {
    // With a card list the deal stops at its end: count 4 with 2 cards makes 2 tiles. Without a
    // list, each tile is made as id 0.
    if (cards && i >= static_cast<int32_t>(cards->size())) break;
    const Card card = cards ? (*cards)[static_cast<size_t>(i)] : Card(0);
    MahjongView* view = MakeView(card, HandArea.Get(), state);
    if (!view) continue;
    _mahjongList.emplace_back(view);
    if (IsMe) MakeSelectable(view);
  }
  // Keeps the order of the deal; sorting is left to a later call.
  RepositionMahjong(false, false);
}

void MahjongHandContainer::SordMahjongsViewOnSend(bool animated) {
  PATCHABLE_VOID(SordMahjongsViewOnSend, animated);
  SortViews(_mahjongList, _state);
  GameObject* area = HandArea.Get();
  if (!animated || !area) {
    RepositionMahjong(false, true);
    return;
  }
  // The row tips over, is sorted out of sight and stands up again.
  engine::AudioMixer::Play("CardAction");
  engine::Tweens::Kill(area);
  // The seat or its area may be gone when the first turn ends, so both are held by handle. The
  // whole motion takes 0.2 + 0.3 + 0.1 = 0.6 s, with the new order put in place after the first
  // 0.2 s.
  Handle<MahjongHandContainer> self = this;
  Handle<GameObject> areaHandle = area;
  engine::Tweens::Rotate(area, {90, 180, 0}, 0.2f)->SetEase(engine::Ease::InQuad).OnComplete([self, areaHandle] {
    if (!self || !areaHandle) return;
    self->RepositionMahjong(false, true);
    engine::Tweens::Rotate(areaHandle.Get(), {20, 180, 0}, 0.1f)->SetDelay(0.3f).SetEase(engine::Ease::OutQuad);
  });
}

MahjongView* MahjongHandContainer::AddAMahjong(const Card& card, MjState state, bool animated) {
  PATCHABLE(AddAMahjong, card, state, animated);
  // In this state an earlier drawn tile is sorted in and the row closes up, so the new tile is
  // measured from an evenly spaced row.
  _state = HandState::AfterOutcard;
  RepositionMahjong(false, true);
  const int32_t before = HandMahjognCount();
  MahjongView* view = MakeView(card, HandArea.Get(), state);
  if (!view) return nullptr;
  _lastGetMahjong = view;
  // Anywhere in the list but the end; it stands at the row's end whatever its index.
  const int32_t index = before <= 1 ? 0 : engine::Random::Range(0, before - 1);
  _mahjongList.insert(_mahjongList.begin() + index, Handle<MahjongView>(view));
  if (IsMe) MakeSelectable(view);
  const int32_t n = before + 1;
  const float cell = CellWidth();
  // The same start as the row just laid out: n - 1 is before, and 14 - n is the 13 - before of
  // RowPositions. With 13 tiles of width w, centred, the row starts at -6.5w and the new tile
  // stands at -6.5w + 13.4w = 6.9w.
  float x0 = IsHandCardsCenter ? -0.5f * cell * static_cast<float>(n - 1) : 0;
  x0 += static_cast<float>(14 - n) * Offset_X;
  const float x = x0 + (static_cast<float>(n) - 0.6f) * cell;
  GameObject* tile = view->gameObject();
  if (animated) {
    engine::AudioMixer::Play("PlayCard_1");
    tile->SetLocalPosition({x, MahjongHeight, 0});
    // Read before the tilt, so that the tween can turn the tile back to the angles of its pose.
    const Vector3 rest = tile->LocalEulerAngles();
    tile->SetLocalEulerAngles(rest + Vector3{0, 0, -30});
    engine::Tweens::Rotate(tile, rest, 0.4f * _addMahjongDuration);
    engine::Tweens::LocalMoveY(tile, 0, _addMahjongDuration);
  } else {
    tile->SetLocalPosition({x, 0, 0});
  }
  // Set last: from here on a sort keeps the new tile at the end of the row, set apart.
  _state = HandState::BeforeOutcard;
  return view;
}

void MahjongHandContainer::OutMahjong(const Card& card, int32_t index) {
  PATCHABLE_VOID(OutMahjong, card, index);
  std::erase_if(_mahjongList, [](const Handle<MahjongView>& v) { return !v; });
  auto it = std::find_if(_mahjongList.begin(), _mahjongList.end(),
                         [&card](const Handle<MahjongView>& v) { return v->Code() == card.Id(); });
  // A hand that does not hold the card's id, as when its tiles were made as id 0, loses the tile
  // at index instead. If the index is out of range too, no hand tile goes, yet the discard is
  // still added to OutArea.
  if (it != _mahjongList.end()) {
    DestroyHandTile(static_cast<size_t>(it - _mahjongList.begin()));
  } else if (index >= 0 && index < static_cast<int32_t>(_mahjongList.size())) {
    DestroyHandTile(static_cast<size_t>(index));
  }
  // _lastGetMahjong is kept on purpose of the animation: if another tile was discarded, the drawn
  // one is now sorted in like the rest, but MoveAnimated still recognises it and lifts it over the
  // row.
  _state = HandState::AfterOutcard;
  RepositionMahjong(true, true);
  if (OutArea) OutArea->AddMahjong(card);
}

void MahjongHandContainer::AddMahjongAction(int32_t id, ActionType type, const std::vector<Card>& cards,
                                            int32_t seatIndex, int32_t originIndex, bool isReplay) {
  PATCHABLE_VOID(AddMahjongAction, id, type, cards, seatIndex, originIndex, isReplay);
  if (ActionArea) ActionArea->AddAction(id, type, cards, seatIndex, originIndex);
  std::erase_if(_mahjongList, [](const Handle<MahjongView>& v) { return !v; });
  if (IsMe || isReplay) {
    // A card that is not in the hand, such as the one another seat gave, is passed over. Each card
    // is searched for afresh, since destroying a tile changes the list.
    for (const Card& card : cards) {
      auto it = std::find_if(_mahjongList.begin(), _mahjongList.end(),
                             [&card](const Handle<MahjongView>& v) { return v->Code() == card.Id(); });
      if (it != _mahjongList.end()) DestroyHandTile(static_cast<size_t>(it - _mahjongList.begin()));
    }
  } else {
    int32_t removed = 0;
    // The number of tiles that come from the seat's own hand: two for a chow or pung, whose third
    // tile was given, three for Gang, all four for AnGang, and one for PengGang, which adds to a
    // pung already laid out. Other kinds take none.
    switch (type) {
      case ActionType::Chi:
      case ActionType::Peng: removed = 2; break;
      case ActionType::Gang: removed = 3; break;
      case ActionType::AnGang: removed = 4; break;
      case ActionType::PengGang: removed = 1; break;
      default: removed = 0;
    }
    for (int32_t i = 0; i < removed && !_mahjongList.empty(); ++i) DestroyHandTile(0);
  }
  _state = HandState::AfterOutcard;
  // After a meld no tile counts as drawn, so the whole row is sorted and evenly spaced.
  _lastGetMahjong = nullptr;
  RepositionMahjong(false, true);
}

void MahjongHandContainer::AddHuMahjong(const Card& card, bool isZimo) {
  PATCHABLE_VOID(AddHuMahjong, card, isZimo);
  _state = HandState::AfterOutcard;
  if (HuArea) HuArea->AddMahjong(card, isZimo);
  // A win on another seat's tile takes nothing from the hand.
  if (!isZimo) return;
  std::erase_if(_mahjongList, [](const Handle<MahjongView>& v) { return !v; });
  if (_mahjongList.empty()) return;
  // One tile leaves a hand that has any: the one with the card's id, else the last drawn, else the
  // first. The count thus falls by one even when the hand's ids are not the real ones.
  auto it = std::find_if(_mahjongList.begin(), _mahjongList.end(),
                         [&card](const Handle<MahjongView>& v) { return v->Code() == card.Id(); });
  if (it == _mahjongList.end() && _lastGetMahjong) {
    MahjongView* drawn = _lastGetMahjong.Get();
    it = std::find_if(_mahjongList.begin(), _mahjongList.end(),
                      [drawn](const Handle<MahjongView>& v) { return v.Get() == drawn; });
  }
  if (it == _mahjongList.end()) it = _mahjongList.begin();
  DestroyHandTile(static_cast<size_t>(it - _mahjongList.begin()));
  _lastGetMahjong = nullptr;
  RepositionMahjong(false, true);
}

void MahjongHandContainer::TurnFaceUp(MahjongView* view, bool animated) {
  PATCHABLE_VOID(TurnFaceUp, view, animated);
  if (!animated) {
    view->SetMahjongState(MjState::Front);
    return;
  }
  engine::AudioMixer::Play("CardAction");
  // Tested after the sound, so a tile that is already face up is heard but does not move.
  if (view->CurrentViewState() == MjState::Front) return;
  GameObject* tile = view->gameObject();
  view->SwitchState(MjState::Front, 0.2f);
  engine::Tweens::LocalMoveZ(tile, 0.015f, 0.2f);
  // Starts at 0.3 s, when the outward move has been over since 0.2 s, so the two do not compete;
  // the tile is back in the row at 0.5 s.
  engine::Tweens::LocalMoveZ(tile, 0, 0.2f)->SetDelay(0.3f);
}

void MahjongHandContainer::ShowHandMahjongs(const std::vector<Card>& cards, bool animated) {
  PATCHABLE_VOID(ShowHandMahjongs, cards, animated);
  if (HasShowed) return;
  HasShowed = true;
  DestroyAll(_showList);
  std::vector<Card> sorted = cards;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Card& a, const Card& b) { return a.Id() < b.Id(); });
  if (IsMe && ShowArea) {
    // The viewer's hand is not turned over in place but replaced by a new row in ShowArea, made
    // standing so that TurnFaceUp has a pose to turn from.
    DestroyAll(_mahjongList);
    _lastGetMahjong = nullptr;
    for (const Card& card : sorted) {
      if (MahjongView* view = MakeView(card, ShowArea.Get(), MjState::Stand)) _showList.emplace_back(view);
    }
    if (!_showList.empty()) {
      SortViews(_showList, HandState::AfterOutcard);
      // Counted after SortViews, which may drop empty handles, so there is one position for each
      // tile left. The row is centred whatever IsHandCardsCenter says.
      const auto positions = RowPositions(static_cast<int32_t>(_showList.size()), _state, true);
      for (size_t i = 0; i < _showList.size(); ++i) _showList[i]->gameObject()->SetLocalPosition(positions[i]);
    }
    for (const auto& view : _showList) TurnFaceUp(view.Get(), animated);
    return;
  }
  std::erase_if(_mahjongList, [](const Handle<MahjongView>& v) { return !v; });
  size_t i = 0;
  // Another seat's tiles stay where they are and take on the real faces in sorted order; cards
  // beyond the number of tiles are not shown.
  for (; i < _mahjongList.size() && i < sorted.size(); ++i) {
    _mahjongList[i]->SetMahjongView(sorted[i]);
    TurnFaceUp(_mahjongList[i].Get(), animated);
  }
  // With 13 tiles and 11 cards the last two tiles are destroyed, with a warning for each.
  while (_mahjongList.size() > sorted.size()) {
    engine::Log::Warning(kCountWarning);
    DestroyHandTile(_mahjongList.size() - 1);
  }
}

MahjongHandContainer::MjState MahjongHandContainer::DrawPose(bool isReplay) const {
  PATCHABLE(DrawPose, isReplay);
  // The viewer's own hand stands even in a replay; only the other seats are drawn open there.
  return isReplay && !IsMe ? MjState::Front : MjState::Stand;
}

void MahjongHandContainer::UpdateHandMahjongs(const std::vector<Card>& cards, bool isReplay) {
  PATCHABLE_VOID(UpdateHandMahjongs, cards, isReplay);
  const auto count = static_cast<int32_t>(cards.size());
  if (BoardInfo::PlayingState() == kPlayingState) {
    SendMahjong(count, DrawPose(isReplay), cards);
    // SendMahjong has laid the tiles out in the order given; this second pass sorts them.
    RepositionMahjong(false, true);
  } else if (IsMe) {
    ShowHandMahjongs(cards, false);
  } else {
    SendMahjong(count, MjState::Front, cards);
    RepositionMahjong(false, true);
  }
}

void MahjongHandContainer::UpdateHandContainer(const JsonObjectPtr& player, int32_t seatIndex, bool isReplay) {
  PATCHABLE_VOID(UpdateHandContainer, player, seatIndex, isReplay);
  // Done before the null test, so a seat without a player ends up empty.
  ClearHandContainer();
  if (!player) return;
  const std::string seat = BoardTree::SeatPath(seatIndex);
  if (const JsonArrayPtr discards = JsonUtil::GetArray(player, "discards"); discards && OutArea) {
    OutArea->UpdateMahjongs(TableCards::FromIds(discards, seat + ".discards"));
  }
  if (const JsonArrayPtr melds = JsonUtil::GetArray(player, "melds")) {
    if (ActionArea) ActionArea->UpdateMahjongs(melds, seatIndex);
    std::vector<Card> wins;
    for (size_t i = 0; i < melds->size(); ++i) {
      const JsonObjectPtr meld = (*melds)[i].Object();
      if (!meld) continue;
      // ActionArea skips wins, so they are gathered here for HuArea.
      if (MeldCode::Decode(BoardRead::Int(meld, "type")) != MeldCode::Kind::Win) continue;
      const std::string where = seat + ".melds[" + std::to_string(i) + "].card";
      if (const std::optional<int32_t> id = TableCards::Id(meld->Get("card"), where)) wins.emplace_back(*id);
    }
    if (HuArea) HuArea->UpdateMahjongs(wins);
  }
  const JsonArrayPtr ids = JsonUtil::GetArray(player, "cards");
  if (!ids) return;
  std::vector<Card> cards = TableCards::FromIds(ids, seat + ".cards");
  const JsonArrayPtr drawns = JsonUtil::GetArray(player, "drawns");
  if (!drawns) {
    UpdateHandMahjongs(cards, isReplay);
    return;
  }
  // The hand holds exactly the snapshot's tiles: a drawn tile that "cards" does not list
  // is not added on top of them.
  Card drawn;
  if (!TableCards::First(drawns, seat + ".drawns", drawn)) {
    engine::Log::Warning("seat " + std::to_string(seatIndex) + ": an empty \"drawns\" in the snapshot; no tile is set apart");
    UpdateHandMahjongs(cards, isReplay);
    return;
  }
  // Compared by full id, not by face, so another copy of the same face does not match.
  auto it = std::find_if(cards.begin(), cards.end(), [&drawn](const Card& c) { return c.Id() == drawn.Id(); });
  if (it == cards.end()) {
    engine::Log::Warning("seat " + std::to_string(seatIndex) + ": the drawn tile " + std::to_string(drawn.Id()) +
                         " is not among \"cards\"; no tile is set apart");
    UpdateHandMahjongs(cards, isReplay);
    return;
  }
  _state = HandState::BeforeOutcard;
  // One copy is taken out and AddAMahjong puts it back apart: 14 cards that include the drawn one
  // become a row of 13 plus one. Left in, the tile would be made twice.
  cards.erase(it);
  UpdateHandMahjongs(cards, isReplay);
  AddAMahjong(drawn, DrawPose(isReplay), false);
}

}  // namespace qemo::mahjong
