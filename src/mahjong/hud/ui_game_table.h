// The 2D display over the 3D mahjong table: it owns no game state, listens to the board's
// events and paths, to the table store, the voice and network paths, and drives the seat
// panels, the waiting panel, the ready-hand prompts, the decision board and the seats'
// effects; it opens the dissolve-vote and round-stream windows. Registrations are made
// when it is enabled and dropped when it is disabled. The room header, countdown and
// buttons are in ui_game_table_header.cpp, the effects and indicators in
// ui_game_table_indicators.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "mahjong/rules/lindar_rule.h"
#include "store/observer.h"
#include "table_windows/table_ref.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo::mahjong {

class GameTableData;
class MahjongHandContainer;
class MahjongTableView;
class UIGamePlayer;
class UIMahjongActionBoard;
class UIPromptPanel;
class UIWaitingPanel;

class UIGameTable : public UIStoreComponent {
 public:
  static constexpr int32_t kSeats = 4;
  // The keys of the table store and of the seats are GameTableData's and UIGamePlayer's.
  // Paths watched.
  // Read on the table store, which passes it to the root.
  static constexpr const char* TABLE_READY_PATH = "players[0].ready";
  // Windows.
  static constexpr const char* DELETE_ROOM_WINDOW = "DeleteRoomWindow";
  static constexpr const char* RESULT_STREAM_WINDOW = "ResultStreamWindow";
  // Texts and sounds.
  static constexpr const char* ROOM_ID_PREFIX = "房间号：";
  static constexpr const char* GOLD_HEADER = "赚金场  ";
  static constexpr const char* GOLD_TIMES = "倍\n";
  static constexpr const char* PHJP_ON = "平胡可以接炮";
  static constexpr const char* PHJP_OFF = "平胡只能自摸";
  static constexpr const char* WARNING_SOUND = "audio_warning";
  static constexpr const char* CANCEL_TEXT = "松开取消发送";
  static constexpr const char* SLIDE_TEXT = "向上滑动取消发送";
  static constexpr const char* SPEECH_LOGINING = "语音系统登录中，请您在收到登录成功提示之后再尝试。";
  static constexpr const char* SPEECH_LOGINED = "语音系统登录成功，您现在可以发送语音了。";
  static constexpr const char* SPEECH_FAILED = "语音系统登录失败！";
  static constexpr double WARNING_SECONDS = 5;
  static constexpr double END_OF_HAND_DELAY = 3.2;
  static constexpr double VOTE_CLOSE_DELAY = 2;
  static constexpr float MENU_SHOWN_X = 0;
  static constexpr float MENU_HIDDEN_X = 530;
  static constexpr float MENU_DURATION = 0.3f;

  UIGameTable();
  static void Bind(engine::ClassBinder<UIGameTable>& c);

  // ---- Life cycle and dispatch (ui_game_table.cpp).
  void SetPlayerInfo();
  void WinPrompt();
  void SetTableActive(bool active);
  bool IsShowInvite() const;
  bool IsReady() const;
  // For patches; nothing here reads them.
  bool IsTakeOver() const;
  static int32_t RoomType();
  static int32_t PlayingState();
  MahjongHandContainer* Me();
  // The table store of the scope; null when the scope's store is of another class.
  GameTableData* Table() const;
  // TableView, else the table view of the director in the display's scope (the built-in
  // scene makes its table in code and hands it to the director).
  MahjongTableView* View();
  UIGamePlayer* Seat(int32_t index) const;
  void ShowOtherSeats();
  void SetWaitingPanel();
  void OnResetTable();
  void OnDeciding(const JsonValue& context);
  void OnScoreChanged();
  void OnDeclaredSucessfully(const JsonValue& context);
  void OnVoting(const JsonValue& context);
  void OnEmotedUpdated(const JsonValue& context);
  void OnRoundsUpdated(const JsonValue& context);
  void OnDiscarded();
  void OnDrawn();
  void OnInited(const JsonValue& value);
  void OnSendCardsFinished();

  // ---- Header, countdown and buttons (ui_game_table_header.cpp).
  void OnRoomIDUpdated(const JsonValue& value);
  void SetGoldRoomInfo();
  void OnCardsLeftUpdated(const JsonValue& value);
  void OnTimeUpdated(const JsonValue& value);
  void OnTakeOverUpdated(const JsonValue& value);
  void OnPlayingStateUpdated(const JsonValue& value);
  void OnSetReadyButton();
  void OnReadyUpdated(const JsonValue& value);
  void OnGameFinished();
  void OnSetInviteButton();
  void SetRoundLabel();
  bool IsShow() const { return _isShow; }
  void SetIsShow(bool shown);
  void OnClickMenu();
  void OnClickTakeOver();
  void OnClickTime();
  void OnClickRemain();
  void OnClickReturnLobby();
  void OnClickStream();

  // ---- Effects and indicators (ui_game_table_indicators.cpp).
  void OnMahjongAction(const JsonValue& context);
  static int32_t DeclaredEffect(int32_t type, const JsonValue& kinds);  // an EffectType, -1 none
  static int32_t LostEffect(int32_t winnerCount, const JsonValue& lostTypes);
  void OnSetPlayingSignal(const JsonValue& context);
  void OnSetInternetIcon();
  void OnNetworkStateUpdated(const JsonValue& value);
  void OnRecordingUpdated(const JsonValue& value);
  void OnVolumeUpdated(const JsonValue& value);
  void OnShowCancelState(bool cancel);
  void OnSpeechInited(const Context& context);

  // Scene fields.
  std::vector<TableRef<engine::GameObject>> GameRoot;
  engine::Handle<engine::Label> TimeLabel;
  engine::Handle<engine::Label> MahjongCount;
  engine::Handle<engine::Label> RoomRoundLabel;
  engine::Handle<engine::Label> RoomID;
  engine::Handle<engine::Label> TimeRemain;
  engine::Handle<engine::Button> MenuButton;
  engine::Handle<engine::GameObject> HideMenu;
  engine::Handle<engine::Grid> ButtonContainer;
  engine::Handle<engine::GameObject> ReadyButton;
  engine::Handle<engine::GameObject> InviteButton;
  engine::Handle<engine::GameObject> ReturnLobbyButton;
  engine::Handle<UIMahjongActionBoard> ActionBoard;
  std::vector<TableRef<UIGamePlayer>> GamePlayer;
  engine::Handle<UIWaitingPanel> WaitingPanel;
  std::vector<TableRef<engine::GameObject>> PlayingSignal;
  std::vector<TableRef<engine::GameObject>> PlayingSignalBG;
  engine::Handle<MahjongTableView> TableView;
  engine::Handle<UIPromptPanel> PromptPanel;
  engine::Handle<engine::Sprite> NetIcon;
  engine::Handle<engine::Label> NetLabel;
  engine::Handle<engine::GameObject> SpeakingObj;
  engine::Handle<engine::Sprite> Volume;
  engine::Handle<engine::Label> SubmitState;
  engine::Handle<engine::GameObject> TakeOverPanel;
  engine::Handle<engine::GameObject> WaitingLabel;
  engine::Handle<engine::GameObject> NetworkMask;

  bool HasSentCards = false;
  bool HasWarning() const { return _hasWarning; }
  bool HasHide() const { return _hasHide; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  using Handler = std::function<void(const Context&)>;
  void RootEvent(const std::string& key, int32_t priority, Handler handler);
  void RootRoutine(const std::string& key, int32_t priority, engine::Routine (UIGameTable::*routine)(JsonValue));
  void RootPath(const std::string& path, Handler handler);
  void TablePath(const std::string& path, Handler handler);
  void TableKey(const std::string& key, Handler handler);
  ObserverCallback Guard(const std::string& key, Handler handler);
  engine::Routine DecidingRoutine(JsonValue context);
  engine::Routine ScoreChangedRoutine(JsonValue context);
  engine::Routine DeclaredSucessfullyRoutine(JsonValue context);
  engine::Routine OnVoted(JsonValue context);
  engine::Routine OnDeal(JsonValue context);
  engine::Routine OnLost(JsonValue context);
  engine::Routine HideWaitingPanel();
  engine::Routine EndOfHandDelay();
  void Relayout();
  void SetSignal(int32_t orientation, bool lit);
  void InitSeatIndex();

  bool _isShow = false;
  bool _hasHide = false;
  int _cancelStateSubscription = 0;  // the voice button's cancel state
  engine::Handle<engine::Object> _DeleteRoomWindow;
  bool _hasWarning = false;
  engine::Handle<MahjongHandContainer> _me;
  LindarRule _rule;
  int32_t _identity = 0;
};

}  // namespace qemo::mahjong
