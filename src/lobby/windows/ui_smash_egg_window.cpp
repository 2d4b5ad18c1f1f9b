/*
 * Feeds the egg game's widgets from the store and from messages. SetWindowData sends the request,
 * OnInited rebuilds the eggs through CreateEgg and hands the statistics and rank parts of the
 * answer to their own widgets. SelectEgg takes one egg's JSON, moves the panel and passes the id
 * and options on to SetButtons, which fills whatever Buttons() finds. The coin and luck labels
 * follow two root store paths between OnEnable and OnDisable. Widget handles are resolved and
 * null-checked at each use, so a widget the template leaves out costs just its own part.
 */
#include "lobby/windows/ui_smash_egg_window.h"

#include <string>

#include "content/navigation.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/runtime.h"
#include "engine/audio/audio_mixer.h"
#include "engine/tween/tweens.h"
#include "lobby/services/gizmo_controller.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/ui_room_card_lobby.h"
#include "store/store.h"
#include "ui/windows/helpers/background_music.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UISmashEggWindow

namespace qemo {

UISmashEggWindow::~UISmashEggWindow() = default;

void UISmashEggWindow::Bind(engine::ClassBinder<UISmashEggWindow>& c) {
  // The strings are the names the binder knows these members by, odd spelling included, so
  // renaming a C++ member must leave its string alone.
  c.Field("EggTemplate", &UISmashEggWindow::EggTemplate)
      .Field("EggContainer", &UISmashEggWindow::EggContainer)
      .Field("CoinNum", &UISmashEggWindow::CoinNum)
      .Field("LuckNum", &UISmashEggWindow::LuckNum)
      .Field("RapPanel", &UISmashEggWindow::RapPanel)
      .Field("ButtonContainer", &UISmashEggWindow::ButtonContainer)
      .Field("Board", &UISmashEggWindow::Board)
      .Field("RnakingList", &UISmashEggWindow::RnakingList)
      .Method("SetWindowData", &UISmashEggWindow::SetWindowData)
      .Method("SelectEgg", &UISmashEggWindow::SelectEgg)
      .Method("SetBGM", &UISmashEggWindow::SetBGM);
}

void UISmashEggWindow::Start() {
  PATCHABLE_VOID(Start);
  // Starting at -260 makes the first selection rise from below: to -160, then to 0. Later
  // selections start at 0, so the same two moves look like a dip and a return.
  if (engine::GameObject* panel = RapPanel.Get()) panel->SetLocalPosition({0, PANEL_HIDDEN_Y, 0});
}

void UISmashEggWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  // Both subscriptions carry this window as owner, which is the key OnDisable uses to drop them; a
  // new subscription needs the same owner to be cleaned up there.
  root->Updated(this, UserController::GOLD_COINS_PATH,
                [this](Store* sender, ObserverCallbackEventArgs& e) { OnGoldCoinsUpdated(sender, e); });
  root->Updated(this, UserController::LUCKS_PATH,
                [this](Store* sender, ObserverCallbackEventArgs& e) { OnLucksUpdated(sender, e); });
}

void UISmashEggWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
  // Runs on each disable, whether or not this window's own SetBGM had changed the music.
  BackgroundMusic::SetBGM();
}

void UISmashEggWindow::ShowAmount(engine::Label* label, const JsonValue& value) {
  PATCHABLE_VOID(ShowAmount, label, value);
  if (!label) return;
  // The numeric test comes before the read, so a null or otherwise non-numeric store value shows
  // "0" instead of being converted.
  label->SetText(DataUtil::IsNumeric(value) ? UIRoomCardLobby::NumberText(JsonUtil::ReadAs<double>(value)) : "0");
}

void UISmashEggWindow::OnGoldCoinsUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGoldCoinsUpdated, sender, e.Context);
  ShowAmount(CoinNum.Get(), e.Context.Json());
}

void UISmashEggWindow::OnLucksUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnLucksUpdated, sender, e.Context);
  ShowAmount(LuckNum.Get(), e.Context.Json());
}

void UISmashEggWindow::SetWindowData(const engine::Argument& data) {
  PATCHABLE_VOID(SetWindowData, data);
  // The answer may arrive after the window is destroyed. The callback therefore holds a handle
  // instead of this, and a dead window makes Get() return null, which drops the answer.
  engine::Handle<UISmashEggWindow> self(this);
  Store::Root()->Request(GizmoController::INIT_EGG, JsonUtil::CreateIdentity(), GizmoController::INITED_EGG,
                         [self](Store*, ObserverCallbackEventArgs& e) {
                           if (UISmashEggWindow* window = self.Get()) window->OnInited(e.Context.Object());
                         });
}

void UISmashEggWindow::OnInited(const JsonObjectPtr& answer) {
  PATCHABLE_VOID(OnInited, answer);
  // Each egg's whole game object is destroyed, not just its component; handles whose egg is
  // already gone are passed over. The list must be cleared before CreateEgg runs, because names
  // are taken from its size and have to start again at Egg0.
  for (const auto& egg : _eggs) {
    if (UIEgg* old = egg.Get()) engine::Runtime::Current()->Destroy(old->gameObject());
  }
  _eggs.clear();
  if (const JsonArrayPtr eggs = JsonUtil::GetArray(answer, "eggs")) {
    for (const JsonValue& egg : *eggs) {
      // Entries that are no objects are skipped without using up a number: an egg, a 5 and another
      // egg give Egg0 and Egg1.
      if (egg.IsObject()) CreateEgg(egg.Object());
    }
  }
  if (engine::Grid* grid = EggContainer.Get()) grid->Reposition();
  // Without the key the board is not touched and keeps what it shows, whereas calling SetData with
  // null would print zeros. The rank below is treated the same way.
  if (answer && answer->Contains("statistics")) {
    if (UISmashStatisticsBoard* board = Board.Get()) board->SetData(JsonUtil::GetObject(answer, "statistics"));
  }
  if (answer && answer->Contains("rank")) {
    if (UIRank* rank = RnakingList.Get()) rank->SetData(JsonUtil::GetObject(answer, "rank"));
  }
}

void UISmashEggWindow::CreateEgg(const JsonObjectPtr& egg) {
  PATCHABLE_VOID(CreateEgg, egg);
  engine::Grid* grid = EggContainer.Get();
  UIEgg* made = GameHelper::CreateChild(grid ? grid->gameObject() : nullptr, EggTemplate.Get());
  // A failed creation leaves _eggs as it was, so the next egg gets this number. The name is set
  // before the append, which keeps the number in it equal to the egg's index in _eggs.
  if (!made) return;
  // Named by place, so that a tap (or a test) can name one.
  made->gameObject()->SetName("Egg" + std::to_string(_eggs.size()));
  made->SetEgg(gameObject(), egg);
  _eggs.emplace_back(made);
}

void UISmashEggWindow::SelectEgg(const JsonValue& egg) {
  PATCHABLE_VOID(SelectEgg, egg);
  if (engine::GameObject* panel = RapPanel.Get()) {
    // Stops a move still running from an earlier selection, so that two tweens do not pull the
    // panel to different heights. The new move starts from wherever the panel is and takes 0.2 s
    // down or up to the dip, then 0.2 s to the shown height.
    engine::Tweens::Kill(panel);
    engine::Tweens::LocalMoveY(panel, PANEL_DIP_Y, PANEL_MOVE_SECONDS)->OnComplete([panel] {
      engine::Tweens::LocalMoveY(panel, PANEL_SHOWN_Y, PANEL_MOVE_SECONDS);
    });
  }
  const JsonObjectPtr object = egg.Object();
  SetButtons(JsonUtil::Get<int32_t>(object, "id"), JsonUtil::GetArray(object, "times"));
}

void UISmashEggWindow::SetButtons(int32_t id, const JsonArrayPtr& options) {
  PATCHABLE_VOID(SetButtons, id, options);
  // No options counts as zero and hides all the buttons. With three buttons, two options show the
  // first two and hide the third; five options fill all three and the last two are never read.
  const size_t count = options ? options->size() : 0;
  size_t index = 0;
  for (UISmashButton* button : Buttons()) {
    const bool shown = index < count;
    button->gameObject()->SetActive(shown);
    if (shown) button->SetData(id, (*options)[index].Object());
    ++index;
  }
  if (engine::Grid* grid = ButtonContainer.Get()) grid->Reposition();
}

void UISmashEggWindow::SetBGM() {
  PATCHABLE_VOID(SetBGM);
  const bool poker = Navigation::Instance()->CurrentSceneContextSceneId() == POKER_SCENE_ID;
  engine::AudioMixer::PlayMusic(poker ? POKER_MUSIC : GAME_MUSIC);
}

std::vector<UIEgg*> UISmashEggWindow::Eggs() const {
  PATCHABLE(Eggs);
  // Destroyed eggs are left out, so the result can be shorter than _eggs and an index here need
  // not match the number in an egg's name.
  std::vector<UIEgg*> eggs;
  for (const auto& egg : _eggs) {
    if (UIEgg* e = egg.Get()) eggs.push_back(e);
  }
  return eggs;
}

std::vector<UISmashButton*> UISmashEggWindow::Buttons() const {
  PATCHABLE(Buttons);
  std::vector<UISmashButton*> buttons;
  engine::Grid* grid = ButtonContainer.Get();
  if (!grid) return buttons;
  for (engine::GameObject* child : grid->gameObject()->Children()) {
    // A destroyed child can still be listed under the grid; counting it would give an option to a
    // button that is going away. Inactive children are kept on purpose of reuse: SetButtons must
    // find the buttons it hid earlier to show them again.
    if (child->IsDestroyed()) continue;
    if (UISmashButton* button = child->GetComponent<UISmashButton>()) buttons.push_back(button);
  }
  return buttons;
}

}  // namespace qemo
