/*
 * Shows a seat's discards in a centred grid, where the size of _outList gives the next cell.
 * AddMahjong appends a single discard with sound and marker, UpdateMahjongs appends a silent
 * snapshot, and RemoveCard takes out a claimed or won tile. The marker belongs to an object
 * further up the hierarchy and is moved through messages sent upwards. Between OnEnable and
 * OnDisable the area also listens to tile selection, outgoing cards and the store's discard key,
 * to set or clear highlights.
 */
#include "mahjong/table/mahjong_out_area.h"

#include <any>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/hierarchy.h"
#include "engine/runtime/log.h"
#include "engine/runtime/messages.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tweens.h"
#include "mahjong/table/grid_cell.h"
#include "mahjong/table/mahjong_creater.h"
#include "mahjong/table/select_card.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS MahjongOutArea

namespace qemo::mahjong {

using engine::GameObject;
using engine::Vector3;

void MahjongOutArea::Bind(engine::ClassBinder<MahjongOutArea>& c) {
  c.Field("CellSize", &MahjongOutArea::CellSize)
      .Field("LineLimit", &MahjongOutArea::LineLimit)
      .Field("ColumnLimit", &MahjongOutArea::ColumnLimit)
      .Field("Layer", &MahjongOutArea::Layer)
      .Field("Effect", &MahjongOutArea::Effect);
}

void MahjongOutArea::ComputeOffsets() {
  PATCHABLE_VOID(ComputeOffsets);
  _offsetX = static_cast<float>(ColumnLimit - 1) * CellSize.x * 0.5f;
  _offsetZ = static_cast<float>(LineLimit - 1) * CellSize.z * 0.5f;
}

// Tiles already placed are not moved, so the limits have to be set before the tiles that should
// follow them.
void MahjongOutArea::SetLimit(int32_t line, int32_t column) {
  PATCHABLE_VOID(SetLimit, line, column);
  LineLimit = line;
  ColumnLimit = column;
  ComputeOffsets();
}

Vector3 MahjongOutArea::CellOf(int32_t n) const {
  PATCHABLE(CellOf, n);
  // An area without cells is not centred either.
  if (ColumnLimit <= 0 || LineLimit <= 0) return {};
  const Vector3 cell = GridCell(n, CellSize, LineLimit, ColumnLimit);
  // Columns run towards -x and lines towards +z, hence the opposite signs: with the default limits
  // the first line goes from x = 0.042 to -0.042.
  return {cell.x + _offsetX, cell.y, cell.z - _offsetZ};
}

bool MahjongOutArea::IsFirstFloor() const {
  PATCHABLE(IsFirstFloor);
  // Asks about the next tile, not the last: with 2 lines of 4, seven listed tiles still give true
  // and eight give false.
  return static_cast<int32_t>(_outList.size()) < LineLimit * ColumnLimit;
}

Vector3 MahjongOutArea::OffsetNext() const {
  PATCHABLE(OffsetNext);
  return GridCell(static_cast<int32_t>(_outList.size()), CellSize, LineLimit, ColumnLimit);
}

MahjongView* MahjongOutArea::MakeTile(const Card& card) {
  PATCHABLE(MakeTile, card);
  MahjongView* view = MahjongCreater::CreateMahjongView(card, gameObject(), MahjongView::MjState::Front, "");
  if (view) engine::SetLayerRecursively(view->gameObject(), Layer);
  return view;
}

void MahjongOutArea::AddMahjong(const Card& card) {
  PATCHABLE_VOID(AddMahjong, card);
  MahjongView* view = MakeTile(card);
  if (!view) return;
  GameObject* tile = view->gameObject();
  // The cell is computed before the view is appended at the end, since the list size is the new
  // tile's index.
  const Vector3 position = CellOf(static_cast<int32_t>(_outList.size()));
  engine::AudioMixer::Play("PlayCard_1");
  const bool slides = card.Id() % 2 != 0 && IsFirstFloor();
  if (slides) {
    tile->SetLocalPosition(position + _animationOffset);
    // The slide ends about 0.25 s later, when the area or the tile may be gone. The callback
    // therefore holds handles and checks both instead of using raw pointers.
    engine::Handle<GameObject> area = gameObject();
    engine::Handle<GameObject> moved = tile;
    engine::Tweens::LocalMove(tile, position, 0.1f)->SetDelay(0.15f).OnComplete([area, moved] {
      if (area && moved) {
        engine::SendMessageUpwards(area.Get(), kSetBuoyPosition, engine::Argument::Of(moved->WorldPosition()), false);
      }
    });
  } else {
    tile->SetLocalPosition(position);
    engine::SendMessageUpwards(gameObject(), kSetBuoyPosition, engine::Argument::Of(tile->WorldPosition()), false);
  }
  // Listed at once, even while the tile still slides, so that a discard arriving meanwhile gets
  // the following cell.
  _outList.emplace_back(view);
}

void MahjongOutArea::UpdateMahjongs(const std::vector<Card>& cards) {
  PATCHABLE_VOID(UpdateMahjongs, cards);
  for (const Card& card : cards) {
    MahjongView* view = MakeTile(card);
    if (!view) continue;
    view->gameObject()->SetLocalPosition(CellOf(static_cast<int32_t>(_outList.size())));
    _outList.emplace_back(view);
  }
}

void MahjongOutArea::Clear() {
  PATCHABLE_VOID(Clear);
  for (const auto& view : _outList) {
    if (view) view->gameObject()->runtime().Destroy(view->gameObject());
  }
  _outList.clear();
}

void MahjongOutArea::SetBuoy() {
  PATCHABLE_VOID(SetBuoy);
  if (_outList.empty() || !_outList.back()) return;
  engine::SendMessageUpwards(gameObject(), kSetBuoyPosition,
                             engine::Argument::Of(_outList.back()->gameObject()->WorldPosition()), false);
}

void MahjongOutArea::RemoveCard(const Card& card) {
  PATCHABLE_VOID(RemoveCard, card);
  for (auto it = _outList.begin(); it != _outList.end(); ++it) {
    if (*it && (*it)->Code() == card.Id()) {
      // The object is fetched before the erase, which invalidates the iterator. The loop must
      // return afterwards for the same reason. Remaining tiles keep their places, and removing the
      // last one frees its cell for the next discard.
      GameObject* tile = (*it)->gameObject();
      _outList.erase(it);
      tile->runtime().Destroy(tile);
      engine::SendMessageUpwards(gameObject(), kHideBuoy, {}, false);
      return;
    }
  }
}

void MahjongOutArea::ShowEffect(const Card& card) {
  PATCHABLE_VOID(ShowEffect, card);
  StartRoutine(BeginShowEffect(card));
}

// The card is taken by value because the routine outlives the caller's reference. If no listed
// tile has its id, the routine ends without waiting or removing.
engine::Routine MahjongOutArea::BeginShowEffect(Card card) {
  PATCHABLE_ROUTINE(BeginShowEffect, card);
  MahjongView* found = nullptr;
  for (const auto& view : _outList) {
    if (view && view->Code() == card.Id()) {
      found = view.Get();
      break;
    }
  }
  if (!found) co_return;
  if (GameObject* effect = Effect.Get()) {
    effect->SetActive(false);
    effect->SetLocalPosition(found->gameObject()->LocalPosition());
    effect->SetActive(true);
    engine::AudioMixer::Play("Thunder");
  }
  co_await engine::WaitSeconds(0.8);
  // Searches the list again by id rather than using the found view, which may have been destroyed
  // by a Clear during the wait.
  RemoveCard(card);
}

void MahjongOutArea::MarkCard(std::optional<int32_t> code) {
  PATCHABLE_VOID(MarkCard, code);
  for (const auto& view : _outList) {
    // Views that don't match are told so too, which removes the highlight of an earlier selection.
    // Ids 31 and 34 share face 3, while 41 has face 4.
    if (view) view->MarkMahjong(code && view->Code() / 10 == *code / 10);
  }
}

void MahjongOutArea::ResetCard(const Card& card) {
  PATCHABLE_VOID(ResetCard, card);
  MarkCard(std::nullopt);
}

void MahjongOutArea::OnDiscarded(const JsonValue& context) {
  PATCHABLE_VOID(OnDiscarded, context);
  const JsonObjectPtr payload = context.Object();
  // A payload without "index" is ignored, and so is one whose index is not 0.
  if (payload && payload->Find("index") && BoardRead::Int(payload, "index") == 0) MarkCard(std::nullopt);
}

// All three callbacks capture this, so each registration needs its counterpart in OnDisable.
void MahjongOutArea::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  _selectedSubscription = SelectCard::OnSelectedCard().Subscribe([this](std::optional<int32_t> code) { MarkCard(code); });
  _outSubscription = SelectCard::OnOutCard().Subscribe([this](const Card& card) { ResetCard(card); });
  Store::Root()->Register(this, BoardKeys::DISCARDED, [this](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded("MahjongOutArea.OnDiscarded", [&] { OnDiscarded(e.Context.Json()); });
  });
}

void MahjongOutArea::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  SelectCard::OnSelectedCard().Unsubscribe(_selectedSubscription);
  SelectCard::OnOutCard().Unsubscribe(_outSubscription);
  Store::Root()->Unregister(this);
}

void MahjongOutArea::Awake() {
  PATCHABLE_VOID(Awake);
  // Placed before its first frame, a discard already needs the centring.
  ComputeOffsets();
}

void MahjongOutArea::Start() {
  PATCHABLE_VOID(Start);
  if (GameObject* effect = Effect.Get()) effect->SetActive(false);
  // Picks up limits or a CellSize written directly to the fields since Awake, without SetLimit.
  ComputeOffsets();
}

}  // namespace qemo::mahjong
