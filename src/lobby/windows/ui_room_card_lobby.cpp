/*
 * Connects the widgets of a lobby scene to the Store, the network and the window controller. Start
 * fills the labels from the user's data, and the handlers registered in OnEnable keep them current
 * afterwards; the click methods open windows, send actions or make requests. Window names depend
 * on the scene id, so one class serves several games. Sign-in has two entries, Start and a tap,
 * which share RequestSignInfo and the static IsSigned and announce the result as SIGN_IN_STATE.
 * Network callbacks hold a handle to the lobby, since the scene can end before the answer.
 */
#include "lobby/windows/ui_room_card_lobby.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "content/navigation.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/activities_controller.h"
#include "lobby/services/user_controller.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "services/bridge.h"
#include "services/message_box.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_message_box.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/background_music.h"
#include "ui/windows/helpers/game_helper.h"
#include "ui/windows/notices/game_broadcast_data.h"
#include "ui/windows/notices/game_toast_data.h"
#include "ui/windows/notices/ui_game_toast_controller.h"
#include "ui/windows/notices/ui_mask_controller.h"
#include "ui/windows/notices/ui_scroll_message_controller.h"

#define PATCH_CLASS UIRoomCardLobby

namespace qemo {

// SetButtonView is overloaded, and the cast in its entry picks the version without arguments; a
// plain member pointer would be ambiguous.
void UIRoomCardLobby::Bind(engine::ClassBinder<UIRoomCardLobby>& c) {
  c.Field("UserNickname", &UIRoomCardLobby::UserNickname)
      .Field("Portrait", &UIRoomCardLobby::Portrait)
      .Field("UserLevel", &UIRoomCardLobby::UserLevel)
      .Field("Position", &UIRoomCardLobby::Position)
      .Field("CardNum", &UIRoomCardLobby::CardNum)
      .Field("CoinNum", &UIRoomCardLobby::CoinNum)
      .Field("DiamondNum", &UIRoomCardLobby::DiamondNum)
      .Field("LuckNum", &UIRoomCardLobby::LuckNum)
      .Field("PracticeScore", &UIRoomCardLobby::PracticeScore)
      .Field("SignInStateIcon", &UIRoomCardLobby::SignInStateIcon)
      .Field("IDCard", &UIRoomCardLobby::IDCard)
      .Field("ButtonMore", &UIRoomCardLobby::ButtonMore)
      .Field("NetworkMask", &UIRoomCardLobby::NetworkMask)
      .Field("Test", &UIRoomCardLobby::Test)
      .Field("GoToLobbyName", &UIRoomCardLobby::GoToLobbyName)
      .Method("OnClickReturn", &UIRoomCardLobby::OnClickReturn)
      .Method("OnClickCustomerService", &UIRoomCardLobby::OnClickCustomerService)
      .Method("OnClickIDCard", &UIRoomCardLobby::OnClickIDCard)
      .Method("OnClickMail", &UIRoomCardLobby::OnClickMail)
      .Method("OnClickRecords", &UIRoomCardLobby::OnClickRecords)
      .Method("OnClickQuicStart", &UIRoomCardLobby::OnClickQuicStart)
      .Method("OnClickGotoLobby", &UIRoomCardLobby::OnClickGotoLobby)
      .Method("OnClickShare", &UIRoomCardLobby::OnClickShare)
      .Method("OnClickSignIn", &UIRoomCardLobby::OnClickSignIn)
      .Method("SetButtonView", static_cast<void (UIRoomCardLobby::*)()>(&UIRoomCardLobby::SetButtonView));
}

void UIRoomCardLobby::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  // Wraps a member function as a Store callback. The wrapper holds this as a bare pointer, so
  // OnDisable has to unregister.
  auto bind = [this](void (UIRoomCardLobby::*handler)(Store*, ObserverCallbackEventArgs&)) {
    return [this, handler](Store* sender, ObserverCallbackEventArgs& e) { (this->*handler)(sender, e); };
  };
  root->Register(this, CommandController::BROADCASTED, bind(&UIRoomCardLobby::OnBroadCastShow), 0);
  root->Register(this, SHOW_RECORDS, bind(&UIRoomCardLobby::OnShowRecords), 0);
  root->Register(this, ActivitiesController::SHOW_ACTIVITIES, bind(&UIRoomCardLobby::OnShowActivities), 0);
  root->Register(this, StorePath::USER_ENTERED_LOBBY, bind(&UIRoomCardLobby::OnEntered), 0);
  root->Register(this, SIGN_IN_STATE, bind(&UIRoomCardLobby::OnShowSignInState), 0);
  // From here on the handlers follow values at Store paths instead of named actions, and read the
  // value from e.Context.
  root->Updated(this, UserController::LUCKS_PATH, bind(&UIRoomCardLobby::LucksUpdated), 0);
  root->Updated(this, UserController::PK_CARDS_PATH, bind(&UIRoomCardLobby::PkCardsUpdated), 0);
  root->Updated(this, UserController::GOLD_COINS_PATH, bind(&UIRoomCardLobby::GoldCoinsUpdated), 0);
  root->Updated(this, UserController::PRACTICE_SCORE_PATH, bind(&UIRoomCardLobby::PracticeScoreUpdated), 0);
  root->Updated(this, NetworkController::STATE_PATH, bind(&UIRoomCardLobby::OnNetworkStateUpdated), 0);
}

void UIRoomCardLobby::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  // One call covers all ten registrations, because each was made with this as its owner.
  Store::Root()->Unregister(this);
}

void UIRoomCardLobby::Start() {
  PATCHABLE_VOID(Start);
  BackgroundMusic::SetBGM();
  UserController* user = UserController::Instance();
  if (engine::Label* label = UserNickname.Get()) label->SetText(user->Nickname());
  if (engine::TextureWidget* portrait = Portrait.Get()) GameHelper::SetTexture(portrait, user->Portrait());
  if (engine::Label* label = UserLevel.Get()) label->SetText(std::to_string(user->Level()));
  if (engine::Label* label = CardNum.Get()) label->SetText(NumberText(user->PkCards()));
  if (engine::Label* label = CoinNum.Get()) label->SetText(NumberText(user->GoldCoins()));
  if (engine::Label* label = LuckNum.Get()) label->SetText(NumberText(user->Lucks()));
  // IsSigned is static and outlives a scene, so the state learned on an earlier visit is announced
  // at once, before the server answers.
  Store::Root()->Do(SIGN_IN_STATE, JsonValue(IsSigned));
  if (SignInEnabled()) RequestSignInfo(&UIRoomCardLobby::SignCallBack);
}

void UIRoomCardLobby::Update() {
  PATCHABLE_VOID(Update);
  // Checked every frame, so the card disappears soon after the identity is submitted without a
  // handler of its own. SetActive is called only when the state really changes.
  if (engine::GameObject* card = IDCard.Get()) {
    const bool shown = !UserController::Instance()->IdentitySubmitted();
    if (card->ActiveSelf() != shown) card->SetActive(shown);
  }
}

std::string UIRoomCardLobby::Game() const {
  PATCHABLE(Game);
  return Navigation::Instance()->CurrentSceneContextSceneId();
}

// Picks the records window by scene: only the poker scene has its own, and every other scene id
// gets the general one. ActivitiesWindowOf follows the same rule.
std::string UIRoomCardLobby::RecordsWindowOf(const std::string& game) {
  PATCHABLE_STATIC(RecordsWindowOf, game);
  return game == POKER_SCENE_ID ? "SyGameRecordsWindow" : "GameRecordsWindow";
}

std::string UIRoomCardLobby::ActivitiesWindowOf(const std::string& game) {
  PATCHABLE_STATIC(ActivitiesWindowOf, game);
  return game == POKER_SCENE_ID ? "SyActivitiesWindow" : "ActivitiesWindow";
}

// Here the default is the other way round: only the mahjong scene gets the plain name. A third
// scene would therefore open "GameRecordsWindow" for records but "SyShareGiftWindow" for sharing.
std::string UIRoomCardLobby::ShareGiftWindowOf(const std::string& game) {
  PATCHABLE_STATIC(ShareGiftWindowOf, game);
  return game == BoardKeys::MAHJONG_SCENE_ID ? "ShareGiftWindow" : "SyShareGiftWindow";
}

std::string UIRoomCardLobby::ShareCodeWindowOf(const std::string& game) {
  PATCHABLE_STATIC(ShareCodeWindowOf, game);
  return game == BoardKeys::MAHJONG_SCENE_ID ? "QRCodeWindow" : "SyQRCodeWindow";
}

// Writes an amount for a label: 1000000 gives "1000000", 12.5 gives "12.5" and NaN gives "0". The
// limit of 1e15 keeps the integer branch well inside the range of int64_t and where a double still
// holds every whole number exactly.
std::string UIRoomCardLobby::NumberText(double value) {
  PATCHABLE_STATIC(NumberText, value);
  // Must come first, as converting NaN or infinity to an integer is undefined.
  if (!std::isfinite(value)) return "0";
  // Whole amounts as integers: the shortest form would write a million as 1e+06.
  if (std::trunc(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<int64_t>(value));
  // Fractions and very large amounts end up here. The shortest form of a double takes at most 24
  // characters, so 32 are enough; to_chars writes no terminator, hence the string is built from
  // the range.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void UIRoomCardLobby::OpenWindow(const std::string& name, const JsonObjectPtr& data) {
  PATCHABLE_STATIC_VOID(OpenWindow, name, data);
  UIWindowController::CreateWindow(name, UIWindowState::Show, UIWindowController::DataOf(data));
}

void UIRoomCardLobby::OnClickReturn() {
  PATCHABLE_VOID(OnClickReturn);
  // Quitting takes a second box to confirm, while switching accounts acts on the first tap. The
  // callbacks capture nothing from the lobby, so the boxes do not depend on its lifetime.
  auto quit = [] {
    auto yes = ButtonData::Create("确定", [] { Bridge::Instance()->ForceQuit(); });
    auto no = ButtonData::Create("取消", {});
    UIMessageBox::ShowMessageBox(MessageBox::Create(QUIT_CONFIRM_TEXT, false, {yes, no}));
  };
  auto logout = ButtonData::Create(SWITCH_ACCOUNT_TEXT, [] { UserController::Instance()->Logout(); });
  UIMessageBox::ShowMessageBox(
      MessageBox::Create(RETURN_TEXT, true, {logout, ButtonData::Create(QUIT_GAME_TEXT, quit)}));
}

void UIRoomCardLobby::OnClickCustomerService() {
  PATCHABLE_VOID(OnClickCustomerService);
  Store::Root()->Do(UserController::SHOW_LIVE800);
}

void UIRoomCardLobby::OnClickIDCard() {
  PATCHABLE_VOID(OnClickIDCard);
  // Update hides the card only on its next run, so a tap can still arrive after the identity was
  // submitted.
  if (UserController::Instance()->IdentitySubmitted()) return;
  OpenWindow(SUBMIT_ID_WINDOW);
}

void UIRoomCardLobby::OnClickMail() {
  PATCHABLE_VOID(OnClickMail);
  OpenWindow(MAILS_WINDOW);
}

void UIRoomCardLobby::OnClickRecords() {
  PATCHABLE_VOID(OnClickRecords);
  // The button asks for a fixed record type; OnShowRecords instead passes on the request it was
  // sent.
  OpenWindow(RecordsWindowOf(Game()), MakeObject({{"type", "room"}}));
}

void UIRoomCardLobby::OnClickQuicStart() {
  PATCHABLE_VOID(OnClickQuicStart);
  // Quick start joins a room only in the mahjong scene; any other scene just shows a toast.
  if (Navigation::Instance()->CurrentSceneContextSceneId() == BoardKeys::MAHJONG_SCENE_ID) {
    Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", 2}}));
    return;
  }
  UIGameToastController::AddToast(std::make_shared<GameToastData>(QUICK_START_TOAST));
}

void UIRoomCardLobby::OnClickGotoLobby() {
  PATCHABLE_VOID(OnClickGotoLobby);
  JsonObjectPtr context = JsonUtil::CreateIdentity();
  context->Set("sceneId", GoToLobbyName);
  // Kept before the action is sent, so that OnEntered can recognise the answer to this request.
  _identity = JsonUtil::GetIdentity(context);
  Store::Root()->Do(StorePath::USER_ENTER_LOBBY, context);
}

void UIRoomCardLobby::OnClickShare() {
  PATCHABLE_VOID(OnClickShare);
  // The scene is noted at the tap, so the answer opens the window of the game in which the player
  // tapped.
  const std::string game = Game();
  engine::Handle<UIRoomCardLobby> self(this);
  NetworkController::Instance()->Request(
      SHARE_INFO_ROUTE,
      [self, game](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        // The scene may be gone by the time the answer comes.
        if (UIRoomCardLobby* lobby = self.Get()) lobby->OnShareInfo(game, answer);
      },
      true, true, true);
}

void UIRoomCardLobby::OnShareInfo(const std::string& game, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnShareInfo, game, answer);
  // A value of 1 opens the gift window with the whole answer as its data; anything else opens the
  // code window, which gets none.
  if (JsonUtil::IsInt(answer, "shareSwicth", 1)) {
    OpenWindow(ShareGiftWindowOf(game), answer);
  } else {
    OpenWindow(ShareCodeWindowOf(game));
  }
}

void UIRoomCardLobby::OnClickSignIn() {
  PATCHABLE_VOID(OnClickSignIn);
  RequestSignInfo(&UIRoomCardLobby::ClickSignCallBack);
}

bool UIRoomCardLobby::SignInEnabled() {
  PATCHABLE_STATIC(SignInEnabled);
  return Store::Root()->GetBool(ResourceKeys::SIGN_IN_ENABLED_PATH);
}

// Sends the sign-in request for both askers; answered is the member function that takes the reply,
// and it runs only if this lobby still exists.
void UIRoomCardLobby::RequestSignInfo(void (UIRoomCardLobby::*answered)(const NetworkRequestPtr&,
                                                                       const JsonObjectPtr&)) {
  // patch: not passed answered (a member pointer, which no script can hold)
  PATCHABLE_VOID(RequestSignInfo);
  engine::Handle<UIRoomCardLobby> self(this);
  NetworkController::Instance()->Request(
      SIGN_INFO_ROUTE, MakeObject({{"auto", 0}, {"version", -1}}),
      [self, answered](const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
        if (UIRoomCardLobby* lobby = self.Get()) {
          (lobby->*answered)(request, answer);
        } else {
          // The lobby is gone: the state still counts, there is no window to open.
          UpdateSignState(answer);
        }
        // Commands carried in the answer are processed whether or not the lobby survived, and
        // after the sign-in state is updated.
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

// Takes the answer to the request made by Start. A player who has signed goes on to the activities
// window; otherwise the sign-in window opens by itself, provided the answer has a "conf".
void UIRoomCardLobby::SignCallBack(const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(SignCallBack, request, answer);
  engine::Log::Info(std::string(SIGN_INFO_ROUTE) + " responded");
  // Both conditions are needed: without "signInfo" the static IsSigned still holds an older state,
  // which must not decide here.
  if (UpdateSignState(answer) && IsSigned) {
    engine::Log::Info("Has Signed...");
    PopActivitiesWindow();
    return;
  }
  if (!JsonUtil::GetObject(answer, "conf")) return;
  // Done before opening, because the marks are written into the very answer the window receives as
  // data.
  MarkSignList(answer);
  OpenWindow(SIGN_IN_WINDOW, answer);
}

// Takes the answer after a tap. Unlike SignCallBack it opens the sign-in window even for a player
// who has already signed.
void UIRoomCardLobby::ClickSignCallBack(const NetworkRequestPtr& request, const JsonObjectPtr& answer) {
  PATCHABLE_VOID(ClickSignCallBack, request, answer);
  UpdateSignState(answer);
  if (!JsonUtil::GetObject(answer, "conf")) return;
  MarkSignList(answer);
  OpenWindow(SIGN_IN_WINDOW, answer);
}

// Takes over the state from the answer and announces it; returns false when there is no
// "signInfo", with IsSigned left as it was.
bool UIRoomCardLobby::UpdateSignState(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(UpdateSignState, answer);
  const JsonObjectPtr signInfo = JsonUtil::GetObject(answer, "signInfo");
  if (!signInfo) return false;
  IsSigned = JsonUtil::IsInt(signInfo, "isSign", 1);
  Store::Root()->Do(SIGN_IN_STATE, JsonValue(IsSigned));
  return true;
}

// Prepares the entries for display by changing them in place: each object gets a "mark" and, if it
// lacks one, a "__text". Call UpdateSignState first, since IsSigned decides whether any entry is
// marked.
void UIRoomCardLobby::MarkSignList(const JsonObjectPtr& answer) {
  PATCHABLE_STATIC_VOID(MarkSignList, answer);
  const JsonObjectPtr conf = JsonUtil::GetObject(answer, "conf");
  const JsonValue* list = conf ? conf->Find("signConfig") : nullptr;
  if (!list || !list->IsArray()) {
    engine::Log::Warning("sign-in answer: conf.signConfig is no array; nothing marked");
    return;
  }
  // Today's entry; none without "signInfo" (the count would be a guess).
  const JsonObjectPtr signInfo = JsonUtil::GetObject(answer, "signInfo");
  // The count serves as a zero-based index: with a signCount of 2 and today unsigned, the third
  // entry is marked. The value -1 matches no index, so nothing is marked once today is signed.
  const int64_t today = signInfo && !IsSigned ? JsonUtil::Get<int64_t>(signInfo, "signCount") : -1;
  int64_t index = 0;
  for (const JsonValue& item : *list->Array()) {
    const JsonObjectPtr entry = item.Object();
    if (!entry) {
      engine::Log::Warning("sign-in answer: conf.signConfig[" + std::to_string(index) + "] is no object");
    } else {
      // A text already in the entry is kept. Otherwise the name "Coin" and the amount 5 give
      // "Coinx5".
      if (!entry->Contains("__text")) {
        entry->Set("__text", JsonUtil::Get<std::string>(entry, "name") + "x" +
                                 std::to_string(JsonUtil::Get<int32_t>(entry, "amount")));
      }
      // Written for every object, false included, so a mark that was already there does not
      // survive.
      entry->Set("mark", index == today);
    }
    // Entries that are no object count as well, which keeps the index equal to the position in the
    // array.
    ++index;
  }
}

void UIRoomCardLobby::PopActivitiesWindow() {
  PATCHABLE_STATIC_VOID(PopActivitiesWindow);
  if (!PopActivities) return;
  // Cleared before the window opens, so the automatic pop-up does not repeat until the flag is set
  // again.
  PopActivities = false;
  OpenWindow(ActivitiesWindowOf(Navigation::Instance()->CurrentSceneContextSceneId()));
}

void UIRoomCardLobby::OnShowSignInState(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowSignInState, sender, e.Context);
  engine::Sprite* icon = SignInStateIcon.Get();
  if (!icon || !SignInEnabled()) return;
  // The icon stands for a sign-in still to be done: only a value of exactly true hides it. While
  // sign-in is disabled the icon is left as the scene has it.
  icon->gameObject()->SetActive(e.Context.Json() != JsonValue(true));
}

void UIRoomCardLobby::SetButtonView() {
  PATCHABLE_VOID(SetButtonView);
  // The template calls this without arguments, so the toggle comes from Toggle::Current(), and a
  // null there is caught in the overload.
  SetButtonView(engine::Toggle::Current());
}

void UIRoomCardLobby::SetButtonView(engine::Toggle* toggle) {
  PATCHABLE_VOID(SetButtonView/1, toggle);
  engine::Sprite* more = ButtonMore.Get();
  if (!toggle || !more) return;
  more->SetSpriteName(toggle->Value() ? MORE_ON_SPRITE : MORE_OFF_SPRITE);
}

void UIRoomCardLobby::OnBroadCastShow(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnBroadCastShow, sender, e.Context);
  JsonObjectPtr message = e.Context.Object();
  if (!message) return;
  auto data = std::make_shared<GameBroadcastData>();
  data->Text = JsonUtil::Get<std::string>(message, "text");
  data->Type = JsonUtil::Get<std::string>(message, "type");
  data->SetSpeed(JsonUtil::Get<int32_t>(message, "speed"));
  const int32_t times = JsonUtil::Get<int32_t>(message, "times");
  // A count of 0 is raised to 1 so that the message is shown at all; other values, negative ones
  // included, pass unchanged.
  data->Times = times == 0 ? 1 : times;
  UIScrollMessageController::AddMessage(data);
}

void UIRoomCardLobby::OnShowRecords(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowRecords, sender, e.Context);
  JsonObjectPtr request = e.Context.Object();
  if (!request) return;
  OpenWindow(RecordsWindowOf(Game()), request);
}

void UIRoomCardLobby::OnShowActivities(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnShowActivities, sender, e.Context);
  OpenWindow(ActivitiesWindowOf(Game()));
}

void UIRoomCardLobby::OnEntered(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnEntered, sender, e.Context);
  JsonObjectPtr context = e.Context.Object();
  if (!context) return;
  // An entry requested elsewhere carries another identity and leaves the mask alone.
  if (JsonUtil::GetIdentity(context) == _identity) Store::Root()->Do(UIMaskController::HIDE_MASK);
}

// Shared by the four currency handlers. A value that is not numeric, such as null, shows as "0"
// instead of leaving an outdated amount.
void UIRoomCardLobby::ShowCurrency(engine::Label* label, const JsonValue& value) {
  PATCHABLE_VOID(ShowCurrency, label, value);
  if (!label) return;
  label->SetText(DataUtil::IsNumeric(value) ? NumberText(JsonUtil::ReadAs<double>(value)) : "0");
}

void UIRoomCardLobby::LucksUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(LucksUpdated, sender, e.Context);
  ShowCurrency(LuckNum.Get(), e.Context.Json());
}

void UIRoomCardLobby::PkCardsUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(PkCardsUpdated, sender, e.Context);
  ShowCurrency(CardNum.Get(), e.Context.Json());
}

void UIRoomCardLobby::GoldCoinsUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(GoldCoinsUpdated, sender, e.Context);
  ShowCurrency(CoinNum.Get(), e.Context.Json());
}

void UIRoomCardLobby::PracticeScoreUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(PracticeScoreUpdated, sender, e.Context);
  ShowCurrency(PracticeScore.Get(), e.Context.Json());
}

void UIRoomCardLobby::OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateUpdated, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  engine::GameObject* mask = NetworkMask.Get();
  // Without a numeric state the mask stays as it is.
  if (!mask || !DataUtil::IsNumeric(value)) return;
  // Only Connecting shows the mask; every other state hides it.
  mask->SetActive(DataUtil::ParseEnum<NetworkState>(JsonUtil::ReadAs<int32_t>(value)) == NetworkState::Connecting);
}

}  // namespace qemo
