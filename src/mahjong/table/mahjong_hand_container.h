// One seat of the 3D table: the concealed hand as a row of tile views under HandArea, the
// drawn tile set apart at the row's end, and the seat's discard, meld and win areas. On the
// viewer's seat (IsMe) every hand tile is selectable and the round's end lays the hand open
// under ShowArea. Other seats hold face-down tiles (id 0) outside replays. The seat owns the
// views of its hand and show lists. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_action_area.h"
#include "mahjong/table/mahjong_hu_area.h"
#include "mahjong/table/mahjong_out_area.h"
#include "mahjong/table/mahjong_view.h"
#include "mahjong/table/select_card.h"

namespace qemo::mahjong {

class MahjongHandContainer : public engine::Component {
 public:
  enum class HandState : int32_t { AfterOutcard = 0, BeforeOutcard = 1 };
  using MjState = MahjongView::MjState;
  using ActionType = MahjongActionContainer::ActionType;

  static constexpr const char* kNoListenerError = "SelectObjectListener is null!";
  static constexpr const char* kCountWarning = "手牌数量出错！";

  // Defined with the registration, so that any use of the class links it in.
  ~MahjongHandContainer() override;
  static void Bind(engine::ClassBinder<MahjongHandContainer>& c);

  void ClearHandContainer();
  // Rebuilds the seat from one element of "board.players".
  void UpdateHandContainer(const JsonObjectPtr& player, int32_t seatIndex, bool isReplay);
  // Dealt tiles; no cards: face-down ones (id 0).
  void SendMahjong(int32_t count, MjState state, const std::optional<std::vector<Card>>& cards);
  int32_t HandMahjognCount() const;
  // False when the seat has no selection listener.
  bool CheckInput(bool enabled);
  void SordMahjongsViewOnSend(bool animated);
  // The drawn tile; null when no view can be made.
  MahjongView* AddAMahjong(const Card& card, MjState state, bool animated);
  // Gives up the tile of that id, else the one at index; the card joins the discard area.
  void OutMahjong(const Card& card, int32_t index);
  void AddMahjongAction(int32_t id, ActionType type, const std::vector<Card>& cards, int32_t seatIndex,
                        int32_t originIndex, bool isReplay);
  void AddHuMahjong(const Card& card, bool isZimo);
  void ShowHandMahjongs(const std::vector<Card>& cards, bool animated);

  // The row's local positions for n tiles in a hand state.
  std::vector<engine::Vector3> RowPositions(int32_t n, HandState state, bool centered) const;
  void RepositionMahjong(bool animated, bool isSort);

  std::vector<MahjongView*> Mahjongs() const;
  std::vector<MahjongView*> ShowList() const;
  MahjongView* LastGetMahjong() const { return _lastGetMahjong.Get(); }
  HandState State() const { return _state; }
  SelectObjectListener* SelectListener();
  MahjongOutArea* GetOutArea() const { return OutArea.Get(); }
  MahjongActionArea* GetActionArea() const { return ActionArea.Get(); }
  MahjongHuArea* GetHuArea() const { return HuArea.Get(); }
  float CellWidth() const;

  bool IsMe = false;
  engine::Handle<engine::GameObject> HandArea;
  engine::Handle<engine::GameObject> ShowArea;
  engine::Handle<MahjongOutArea> OutArea;
  engine::Handle<MahjongActionArea> ActionArea;
  engine::Handle<MahjongHuArea> HuArea;
  float MahjongWidth = 0.028f;
  float MahjongHeight = 0.039f;
  float MahjongThickness = 0.02f;
  bool Mirror = false;
  int32_t Layer = 9;
  bool IsHandCardsCenter = true;
  float Offset_X = 0;
  bool HasShowed = false;

 private:
  MahjongView* MakeView(const Card& card, engine::GameObject* parent, MjState state);
  void MakeSelectable(MahjongView* view);
  void SortViews(std::vector<engine::Handle<MahjongView>>& list, HandState state) const;
  void DestroyHandTile(size_t index);
  void DestroyAll(std::vector<engine::Handle<MahjongView>>& list);
  void TurnFaceUp(MahjongView* view, bool animated);
  void UpdateHandMahjongs(const std::vector<Card>& cards, bool isReplay);
  MjState DrawPose(bool isReplay) const;
  void MoveAnimated(MahjongView* view, engine::Vector3 position, bool isDrawn);

  std::vector<engine::Handle<MahjongView>> _mahjongList;
  std::vector<engine::Handle<MahjongView>> _showList;
  engine::Handle<MahjongView> _lastGetMahjong;
  HandState _state = HandState::AfterOutcard;
  engine::Handle<SelectObjectListener> _selectListener;
  float _addMahjongDuration = 0.2f;
};

}  // namespace qemo::mahjong
