/*
 * Keeps one seat in step with its player in the store and animates it. While enabled it watches
 * the uid, ready and location values under the path built from SeatIndex, each with its own
 * handler. A uid change redraws the whole seat and then notifies the panel and the invite button,
 * while the other two touch a single widget. The open and closed states slide the text box, and
 * HideAnimation closes it before the seat flies off or shrinks away.
 */
#include "mahjong/hud/ui_waiting_player.h"

#include "board/board_info.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "mahjong/hud/ui_waiting_panel.h"
#include "mahjong/table/game_table_data.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIWaitingPlayer

namespace qemo::mahjong {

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

// OnEnable builds its subscriptions from this path, so SeatIndex has to be set before the seat is
// enabled; a later change would not move them.
std::string UIWaitingPlayer::RealKey() const {
  PATCHABLE(RealKey);
  return BoardTree::SeatPath(SeatIndex);
}

// Read from the store at each call, not cached; 0 stands for an empty seat throughout this class.
int32_t UIWaitingPlayer::UID() const {
  PATCHABLE(UID);
  return BoardRead::IntOf(Store::Root()->GetObj(RealKey() + ".uid"));
}

std::string UIWaitingPlayer::LocationText(const JsonObjectPtr& location) {
  PATCHABLE_STATIC(LocationText, location);
  return JsonUtil::Get<std::string>(location, "city") + "-" + JsonUtil::Get<std::string>(location, "district") + "\n" +
         JsonUtil::Get<std::string>(location, "street");
}

void UIWaitingPlayer::SetState(ViewState state) {
  PATCHABLE_VOID(SetState, state);
  // Closing is measured from the box's current position, so without this check a second Close
  // would push it further left.
  if (state == _state) return;
  _state = state;
  engine::Sprite* box = Container.Get();
  if (!box) return;
  // Stops a slide still running, so that two tweens don't compete for the same x.
  engine::Tweens::Kill(box->gameObject());
  float x = 0;
  if (state == ViewState::Close) {
    const engine::TextureWidget* avatar = Avatar.Get();
    // Moves the box left by the width it has beyond the avatar: an avatar of 100 and a box of 260
    // at x 0 give -160. Opening goes back to x 0.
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
  // The box slides inside the seat while the seat itself moves or scales, so both run at once.
  SetState(ViewState::Close);
  if (UID() != 0) {
    // An occupied seat without a target shrinks where it stands.
    if (engine::GameObject* target = Target.Get()) {
      engine::Tweens::Move(gameObject(), target->WorldPosition(), duration)->SetEase(engine::Ease::Linear);
    }
    engine::Tweens::Scale(gameObject(), endScale, duration);
  } else {
    // Empty seats vanish in a third of the time, about 0.33 seconds when the panel passes 1.
    engine::Tweens::Scale(gameObject(), {0, 0, 0}, duration / 3);
  }
}

void UIWaitingPlayer::OnClickKick() {
  PATCHABLE_VOID(OnClickKick);
  // An empty seat has nobody to remove. The window is given the seat index, not the uid.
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
  // Both texts start transparent on each enable; OnUidUpdated fades them in once the seat has a
  // player.
  if (engine::Label* name = Name.Get()) name->SetAlpha(0);
  if (engine::Label* position = Position.Get()) position->SetAlpha(0);
  Store* root = Store::Root();
  // The uid handler rereads the whole player from the store, since it needs the name, portrait and
  // place too; the other two use the value carried by the event.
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
  // Pairs with the subscriptions in OnEnable, which are made afresh each time the seat is enabled.
  Store::Root()->Unregister(this);
}

void UIWaitingPlayer::OnUidUpdated() {
  PATCHABLE_VOID(OnUidUpdated);
  const JsonObjectPtr player = Store::Root()->GetObject(RealKey());
  engine::TextureWidget* avatar = Avatar.Get();
  if (player && BoardRead::Int(player, "uid") != 0) {
    if (engine::Label* name = Name.Get()) name->SetText(JsonUtil::Get<std::string>(player, "nickname"));
    if (engine::Label* position = Position.Get()) {
      // A player without a location gets an empty text, so the previous occupant's place doesn't
      // linger.
      const JsonObjectPtr location = JsonUtil::GetObject(player, "location");
      position->SetText(location ? LocationText(location) : "");
    }
    if (avatar) {
      avatar->gameObject()->SetActive(true);
      // Clears the former portrait first, so it isn't shown for the new player before SetTexture
      // supplies theirs.
      avatar->SetMainTexture(nullptr);
      GameHelper::SetTexture(avatar, JsonUtil::Get<std::string>(player, "portrait"));
    }
    FadeTexts(1);
  } else {
    if (avatar) {
      avatar->gameObject()->SetActive(false);
      avatar->SetMainTexture(nullptr);
    }
    // Only the alpha changes here; the old name stays in the label, unseen, until the next player
    // overwrites it.
    FadeTexts(0);
  }
  // Sent for arrivals and departures alike, because both change which distances are known.
  // UIWaitingPanel answers it by refilling its labels.
  Store::Root()->Do(UIWaitingPanel::UPDATE_LOCATION);
  Store::Root()->Do(GameTableData::ON_SET_INVITE_BUTTON);
}

void UIWaitingPlayer::OnReadyUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnReadyUpdated, value);
  // A missing value or one that isn't a bool counts as not ready; the type check also guards the
  // dereference.
  if (engine::GameObject* ready = ReadyIcon.Get()) ready->SetActive(value.IsBool() && *value.If<bool>());
}

void UIWaitingPlayer::OnLocationUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnLocationUpdated, value);
  engine::Label* position = Position.Get();
  if (!position) return;
  const JsonObjectPtr location = value.Object();
  // The uid check keeps the label blank when a location arrives for an empty seat.
  position->SetText(UID() != 0 && location ? LocationText(location) : "");
}

}  // namespace qemo::mahjong
