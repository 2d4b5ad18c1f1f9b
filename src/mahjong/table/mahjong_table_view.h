// The 3D mahjong table: the wall of four segments (MahjongGrid), the four seat hands
// (MahjongHandContainer, seat 0 the viewer's), the last-discard marker (Buoy) and the
// turning centre. No game logic: the table director calls it for every board event and
// it animates walls and seats. The multi-frame steps are routines hosted by the view;
// `IsPlaying` is true from the start of the wall animation to the end of the deal.
// Every random choice goes through engine::Random. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"
#include "mahjong/rules/card.h"
#include "mahjong/table/mahjong_grid.h"
#include "mahjong/table/mahjong_hand_container.h"
#include "table_windows/table_ref.h"

namespace qemo::mahjong {

class MahjongTableView : public engine::Component {
 public:
  enum class TableDirection : int32_t { East = 0, South = 1, West = 2, North = 3 };
  using ActionType = MahjongActionContainer::ActionType;

  static constexpr int32_t CatchCount = 4;
  static constexpr float CatchDuration = 0.05f;
  static constexpr int32_t kSeats = 4;
  static constexpr const char* kSeatError = "SeatIndex out of range!";
  // The largest deck, every face four times (RuleUtil::GetDeck).
  static constexpr int32_t MAX_TOTAL = 168;

  static void Bind(engine::ClassBinder<MahjongTableView>& c);

  void ResetTable();
  void UpdateTableView(const JsonObjectPtr& board);
  void ShowMahjongsWall(int32_t dice, int32_t seatIndex, int32_t left);
  void SendMahjongs(int32_t seatIndex, const std::vector<Card>& datas);
  void AddMahjongs(int32_t seatIndex, const Card& card, bool isTail);
  void OutMahjongs(int32_t seatIndex, const Card& card);
  void AddMahjongAction(int32_t id, int32_t seatIndex, ActionType type, const std::vector<Card>& cards,
                        const Card& card, int32_t originIndex);
  void OnAddHuCard(int32_t seatIndex, const Card& card, int32_t originIndex);
  // One list per seat in seat order; once per round.
  void ShowHandMahjongs(const std::vector<std::vector<Card>>& datas);
  void InitSeatIndex(int32_t mySeatIndex, int32_t myDirection);
  static bool IsTakeOver();

  // Engine messages from the discard areas.
  void SetBuoyPosition(engine::Vector3 position);
  void HideBuoy();

  int32_t AddSeat(int32_t seatIndex) const;
  static int32_t ComputerStartMahjong(int32_t dice, int32_t seatIndex);
  void SetOutArea(int32_t i);
  void SetMahjongsWallState(bool value);
  void InitMahjongGrids();
  void UpdateMahjongWall(int32_t dice, int32_t seatIndex, int32_t left, int32_t tails);
  int32_t GridRemain() const;
  // "board.total", the tiles of the game (0 while the board has none); a total outside 1
  // to MAX_TOTAL (no deck has more) gets one warning and the regional deck's size instead,
  // so that a hostile total never sizes the wall.
  int32_t MahjongTotalCount();
  static int32_t PlayerCount();
  int32_t CurrentCatchIndex() const { return _currentCatchIndex; }
  void SetCurrentCatchIndex(int32_t value);
  int32_t TailCatchIndex() const { return _tailCatchIndex; }
  void SetTailCatchIndex(int32_t value);
  int32_t CatchMahjongSkip() const { return _catchMahjongSkip; }
  bool IsSending() const { return _isSending; }
  bool CompleteShowMjWall() const { return _completeShowMjWall; }

  engine::Routine ToShowMahjongsWall(int32_t dice, int32_t seatIndex, int32_t left);
  engine::Routine CatchMahjongs(int32_t take, int32_t seatIndex, std::vector<Card> datas);
  engine::Routine BeginAddMahjongs(int32_t seatIndex, Card card, bool isTail);

  MahjongGrid* Grid(int32_t i) const;
  MahjongHandContainer* Player(int32_t i) const;

  engine::Handle<engine::GameObject> Center;
  engine::Handle<engine::GameObject> Groove;
  // Segment i lies in front of seat i; seat i shows entry i of "board.players". Entries
  // beyond the fourth are not used.
  std::vector<TableRef<MahjongGrid>> MahjongGrids;
  std::vector<TableRef<MahjongHandContainer>> Players;
  engine::Handle<engine::GameObject> Buoy;
  bool IsPlaying = false;

 protected:
  void Start() override;

 private:
  MahjongHandContainer* Me() const;
  // The seat gets n dealt tiles.
  void DealTo(int32_t seat, int32_t n, const std::vector<Card>& datas);
  bool CheckSeat(int32_t seatIndex) const;

  bool _isSending = false;
  int32_t _catchMahjongSkip = 0;
  int32_t _currentCatchIndex = 0;
  int32_t _tailCatchIndex = 0;
  std::array<engine::Vector3, kSeats> _outAreaPositions{
      engine::Vector3{-0.04f, 0.073f, 0.13f}, engine::Vector3{-0.14f, 0.073f, -0.06f},
      engine::Vector3{0.04f, 0.073f, -0.13f}, engine::Vector3{0.14f, 0.073f, 0.06f}};
  bool _isShowed = false;
  bool _completeShowMjWall = false;
  bool _showingWall = false;
  // The last total out of range that was warned of.
  std::optional<int32_t> _warnedTotal;
};

}  // namespace qemo::mahjong
