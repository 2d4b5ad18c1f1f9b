#include "mahjong/hud/ui_waiting_panel.h"

#include "board/board_info.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tween.h"
#include "mahjong/table/game_table_data.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIWaitingPanel

namespace qemo::mahjong {

ENGINE_CLASS(UIWaitingPanel, engine::Component, "Qemo.UIWaitingPanel");

UIWaitingPanel::UIWaitingPanel() : Players(4) {}

UIWaitingPanel::~UIWaitingPanel() = default;

void UIWaitingPanel::Bind(engine::ClassBinder<UIWaitingPanel>& c) {
  c.Field("Players", &UIWaitingPanel::Players)
      .Field("Distance12", &UIWaitingPanel::Distance12)
      .Field("Distance23", &UIWaitingPanel::Distance23)
      .Field("Distance13", &UIWaitingPanel::Distance13)
      .Field("Config", &UIWaitingPanel::Config)
      .Field("_duration", &UIWaitingPanel::_duration)
      .Method("TestSwitchState", &UIWaitingPanel::TestSwitchState);
}

int32_t UIWaitingPanel::MaxPlayersCount() {
  PATCHABLE_STATIC(MaxPlayersCount);
  const JsonObjectPtr config = BoardInfo::Config();
  return config ? JsonUtil::GetDicValue<int32_t>(config, "maxPlayers") : 0;
}

void UIWaitingPanel::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (_registered) return;
  _registered = true;
  Store::Root()->Register(this, UPDATE_LOCATION, [this](Store*, ObserverCallbackEventArgs&) {
    engine::Log::Guarded([this] { return Describe() + ".UpdateLocation"; }, [this] { UpdateLocation(); });
  });
}

void UIWaitingPanel::Start() {
  PATCHABLE_VOID(Start);
  SetPlayerCount(MaxPlayersCount());
}

void UIWaitingPanel::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  Store::Root()->Unregister(this);
}

void UIWaitingPanel::SetPlayerCount(int32_t count) {
  PATCHABLE_VOID(SetPlayerCount, count);
  const bool four = count != 2;
  for (size_t i : {size_t{1}, size_t{3}}) {
    if (UIWaitingPlayer* seat = i < Players.size() ? Players[i].Get() : nullptr) seat->gameObject()->SetActive(four);
  }
  for (engine::Label* label : {Distance12.Get(), Distance23.Get(), Distance13.Get()}) {
    if (label) label->gameObject()->SetActive(four);
  }
  UpdateLocation();
  if (UIConfigPanel* config = Config.Get()) config->SetData(BoardInfo::Config());
}

void UIWaitingPanel::UpdateLocation() {
  PATCHABLE_VOID(UpdateLocation);
  const JsonArrayPtr players = Store::Root()->GetArray(StorePath::BOARD_PLAYERS);
  if (!players || players->size() < 4 || MaxPlayersCount() == 2) return;
  auto fill = [&](engine::Label* label, size_t a, size_t b) {
    if (!label) return;
    const JsonObjectPtr first = (*players)[a].Object();
    const JsonObjectPtr second = (*players)[b].Object();
    label->SetText(first && second ? GameHelper::GetDistance(first, second) : "距离未知");
  };
  fill(Distance12.Get(), 1, 2);
  fill(Distance23.Get(), 2, 3);
  fill(Distance13.Get(), 1, 3);
}

engine::Routine UIWaitingPanel::Hide() {
  PATCHABLE_ROUTINE(Hide);
  for (engine::Label* label : {Distance12.Get(), Distance23.Get(), Distance13.Get()}) {
    if (label) GameHelper::DOAlpha(label, 0, _duration / 2);
  }
  if (UIConfigPanel* config = Config.Get()) config->gameObject()->SetActive(false);
  for (const auto& seat : Players) {
    if (UIWaitingPlayer* p = seat.Get()) p->HideAnimation(_endScale, _duration);
  }
  co_await engine::WaitSeconds(_duration);
  for (const auto& seat : Players) {
    if (UIWaitingPlayer* p = seat.Get()) p->gameObject()->SetActive(false);
  }
}

void UIWaitingPanel::TestSwitchState() {
  PATCHABLE_VOID(TestSwitchState);
  StartRoutine(Hide());
}

#undef PATCH_CLASS
#define PATCH_CLASS UIWaitingPlayer

ENGINE_CLASS(UIWaitingPlayer, engine::Component, "Qemo.UIWaitingPlayer");

UIWaitingPlayer::~UIWaitingPlayer() = default;

void UIWaitingPlayer::Bind(engine::ClassBinder<UIWaitingPlayer>& c) {
  c.Field("Avatar", &UIWaitingPlayer::Avatar)
      .Field("Container", &UIWaitingPlayer::Container)
      .Field("Name", &UIWaitingPlayer::Name)
      .Field("Position", &UIWaitingPlayer::Position)
      .Field("ReadyIcon", &UIWaitingPlayer::ReadyIcon)
      .Field("Target", &UIWaitingPlayer::Target)
      .Field("SeatIndex", &UIWaitingPlayer::SeatIndex)
      .Method("OnClickKick", &UIWaitingPlayer::OnClickKick)
      .Method("TestSwitchState", &UIWaitingPlayer::TestSwitchState);
}

std::string UIWaitingPlayer::RealKey() const {
  PATCHABLE(RealKey);
  return BoardTree::SeatPath(SeatIndex);
}

int32_t UIWaitingPlayer::UID() const {
  PATCHABLE(UID);
  return Store::Root()->GetInt(RealKey() + ".uid");
}

std::string UIWaitingPlayer::LocationText(const JsonObjectPtr& location) {
  PATCHABLE_STATIC(LocationText, location);
  return JsonUtil::Get<std::string>(location, "city") + "-" + JsonUtil::Get<std::string>(location, "district") + "\n" +
         JsonUtil::Get<std::string>(location, "street");
}

void UIWaitingPlayer::SetState(ViewState state) {
  PATCHABLE_VOID(SetState, state);
  if (state == _state) return;
  _state = state;
  engine::Sprite* box = Container.Get();
  if (!box) return;
  engine::Tweens::Kill(box->gameObject());
  float x = 0;
  if (state == ViewState::Close) {
    const engine::TextureWidget* avatar = Avatar.Get();
    x = box->gameObject()->LocalPosition().x + static_cast<float>((avatar ? avatar->Width() : 0) - box->Width());
  }
  engine::Tweens::LocalMoveX(box->gameObject(), x, 0.3f);
}

void UIWaitingPlayer::TestSwitchState() {
  PATCHABLE_VOID(TestSwitchState);
  SetState(_state == ViewState::Open ? ViewState::Close : ViewState::Open);
}

void UIWaitingPlayer::HideAnimation(engine::Vector3 endScale, float duration) {
  PATCHABLE_VOID(HideAnimation, endScale, duration);
  SetState(ViewState::Close);
  if (UID() != 0) {
    if (engine::GameObject* target = Target.Get()) {
      engine::Tweens::Move(gameObject(), target->WorldPosition(), duration)->SetEase(engine::Ease::Linear);
    }
    engine::Tweens::Scale(gameObject(), endScale, duration);
  } else {
    engine::Tweens::Scale(gameObject(), {0, 0, 0}, duration / 3);
  }
}

void UIWaitingPlayer::OnClickKick() {
  PATCHABLE_VOID(OnClickKick);
  if (UID() == 0) return;
  UIWindowController::CreateWindow(KICK_WINDOW, UIWindowState::Show, engine::Argument(SeatIndex));
}

void UIWaitingPlayer::FadeTexts(float alpha) {
  PATCHABLE_VOID(FadeTexts, alpha);
  if (engine::Label* name = Name.Get()) GameHelper::DOAlpha(name, alpha, 0.3f);
  if (engine::Label* position = Position.Get()) GameHelper::DOAlpha(position, alpha, 0.3f);
}

void UIWaitingPlayer::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (engine::Label* name = Name.Get()) name->SetAlpha(0);
  if (engine::Label* position = Position.Get()) position->SetAlpha(0);
  Store* root = Store::Root();
  root->Updated(this, RealKey() + ".uid", [this](Store*, ObserverCallbackEventArgs&) {
    engine::Log::Guarded([this] { return Describe() + ".uid"; }, [this] { OnUidUpdated(); });
  });
  root->Updated(this, RealKey() + ".ready", [this](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded([this] { return Describe() + ".ready"; }, [&] { OnReadyUpdated(e.Context.Json()); });
  });
  root->Updated(this, RealKey() + ".location", [this](Store*, ObserverCallbackEventArgs& e) {
    engine::Log::Guarded([this] { return Describe() + ".location"; }, [&] { OnLocationUpdated(e.Context.Json()); });
  });
}

void UIWaitingPlayer::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIWaitingPlayer::OnUidUpdated() {
  PATCHABLE_VOID(OnUidUpdated);
  const JsonObjectPtr player = Store::Root()->GetObject(RealKey());
  engine::TextureWidget* avatar = Avatar.Get();
  if (player && JsonUtil::Get<int32_t>(player, "uid") != 0) {
    if (engine::Label* name = Name.Get()) name->SetText(JsonUtil::Get<std::string>(player, "nickname"));
    if (engine::Label* position = Position.Get()) {
      const JsonObjectPtr location = JsonUtil::GetObject(player, "location");
      position->SetText(location ? LocationText(location) : "");
    }
    if (avatar) {
      avatar->gameObject()->SetActive(true);
      avatar->SetMainTexture(nullptr);
      GameHelper::SetTexture(avatar, JsonUtil::Get<std::string>(player, "portrait"));
    }
    FadeTexts(1);
  } else {
    if (avatar) {
      avatar->gameObject()->SetActive(false);
      avatar->SetMainTexture(nullptr);
    }
    FadeTexts(0);
  }
  Store::Root()->Do(UIWaitingPanel::UPDATE_LOCATION);
  Store::Root()->Do(GameTableData::ON_SET_INVITE_BUTTON);
}

void UIWaitingPlayer::OnReadyUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnReadyUpdated, value);
  if (engine::GameObject* ready = ReadyIcon.Get()) ready->SetActive(value.IsBool() && *value.If<bool>());
}

void UIWaitingPlayer::OnLocationUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnLocationUpdated, value);
  engine::Label* position = Position.Get();
  if (!position) return;
  const JsonObjectPtr location = value.Object();
  position->SetText(UID() != 0 && location ? LocationText(location) : "");
}

}  // namespace qemo::mahjong
