/*
 * Turns the option groups under the window into one JSON configuration and uses it in two ways: to
 * look up and show the cost after each change, and to submit the room. CollectionInfo is the
 * shared step; it also refills the groups list that Submit later saves from. OnEnable subscribes
 * to the root store and fills the round options, while the first cost waits for the next Update.
 * Submit sets _commiting, which refuses further submissions until OnRoomCreated reports a failure
 * or the online-time limit refuses; a success leaves it set.
 */
#include "lobby/windows/ui_create_room_window.h"

#include <memory>
#include <optional>
#include <string>

#include "board/board_controller.h"
#include "board/board_keys.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/widgets/box_collider.h"
#include "net/session/network_controller.h"
#include "net/session/network_state.h"
#include "store/store.h"
#include "store/store_path.h"
#include "ui/windows/behaviours/ui_target_value.h"
#include "ui/windows/limit/overdose_preventor.h"
#include "ui/windows/notices/game_toast_data.h"
#include "ui/windows/notices/ui_game_toast_controller.h"

#define PATCH_CLASS UICreateRoomWindow

namespace qemo {

UICreateRoomWindow::~UICreateRoomWindow() = default;

void UICreateRoomWindow::Bind(engine::ClassBinder<UICreateRoomWindow>& c) {
  c.Field("Tip", &UICreateRoomWindow::Tip)
      .Field("CostIcon", &UICreateRoomWindow::CostIcon)
      .Field("CostLabel", &UICreateRoomWindow::CostLabel)
      .Field("CostCount", &UICreateRoomWindow::CostCount)
      .Field("FHToggle", &UICreateRoomWindow::FHToggle)
      .Field("SSYToggle", &UICreateRoomWindow::SSYToggle)
      .Method("Submit", &UICreateRoomWindow::Submit)
      .Method("OnClcikToggle", static_cast<void (UICreateRoomWindow::*)()>(&UICreateRoomWindow::OnClcikToggle))
      .Method("SetSSY", static_cast<void (UICreateRoomWindow::*)()>(&UICreateRoomWindow::SetSSY));
}

void UICreateRoomWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  root->Register(
      this, StorePath::BOARD_CREATED_ROOM,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnRoomCreated(sender, e); }, 0);
  root->Updated(
      this, NetworkController::STATE_PATH,
      [this](Store* sender, ObserverCallbackEventArgs& e) { OnNetworkStateUpdated(sender, e); }, 0);
  FillRounds();
  _costPending = true;
}

void UICreateRoomWindow::Update() {
  PATCHABLE_VOID(Update);
  // Runs once per enabling, since the flag is cleared before the cost is worked out. The null
  // toggle passes the group filter in OnClcikToggle, so the cost is computed without any option
  // having changed.
  if (!_costPending) return;
  _costPending = false;
  OnClcikToggle(nullptr);
}

void UICreateRoomWindow::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // Both store callbacks capture the raw window pointer, so they have to be gone before the window
  // is.
  Store::Root()->Unregister(this);
}

std::vector<UITargetValueGroup*> UICreateRoomWindow::FindGroups() const {
  PATCHABLE(FindGroups);
  return gameObject()->GetComponentsInChildren<UITargetValueGroup>(true);
}

void UICreateRoomWindow::FillRounds() {
  PATCHABLE_VOID(FillRounds);
  UITargetValueGroup* rounds = nullptr;
  // Active as authored: while the window is being enabled its children's hierarchy state
  // is not settled yet.
  auto active = [this](const engine::GameObject* object) {
    // Climbs from the group towards the window and stops below it, so the window's own state does
    // not count. One switched-off parent in between is enough to rule the group out.
    for (; object && object != gameObject(); object = object->Parent()) {
      if (!object->ActiveSelf()) return false;
    }
    return true;
  };
  for (UITargetValueGroup* group : FindGroups()) {
    // FindGroups also returns inactive groups, so the key alone does not decide; the first match
    // whose parents are all switched on wins.
    if (group->Key == ROUNDS_KEY && active(group->gameObject())) {
      rounds = group;
      break;
    }
  }
  if (!rounds) {
    engine::Log::Warning("UICreateRoomWindow: the window has no rounds group");
    return;
  }
  JsonArrayPtr values = Store::Root()->GetArray(ResourceKeys::PRIVATE_ROOM_MAX_ROUNDS_PATH);
  // Without a list from the store the options keep the values and labels they were authored with.
  if (!values) return;
  const std::vector<UITargetValue*> children = rounds->Children();
  // Options and list entries are paired by position. With three options and the list [8, 16], the
  // first two become "8局" and "16局" and the third is hidden.
  for (size_t i = 0; i < children.size(); ++i) {
    UITargetValue* child = children[i];
    if (!child) continue;
    // A null entry means the list is shorter than the options. That is no error, so the option is
    // hidden without the warning a bad entry gets.
    const JsonValue* entry = i < values->size() ? &(*values)[i] : nullptr;
    std::optional<int32_t> value;
    if (entry && DataUtil::IsNumeric(*entry)) {
      // A numeric entry may still not fit an int32_t. Swallowing the overflow leaves value empty,
      // so the entry is warned about and hidden like one that is not numeric, and the remaining
      // options are still filled.
      try {
        value = JsonUtil::ReadAs<int32_t>(*entry);
      } catch (const JsonOverflowError&) {
      }
    }
    if (entry && !value) engine::Log::Warning("UICreateRoomWindow: maxRounds[" + std::to_string(i) + "] is no round count");
    if (value) {
      child->IntValue = *value;
      child->SetLabel(std::to_string(*value) + ROUND_SUFFIX);
    } else {
      // Beyond the list, or an entry that is no count: the option is not offered.
      child->gameObject()->SetActive(false);
    }
  }
}

JsonObjectPtr UICreateRoomWindow::CollectionInfo() {
  PATCHABLE(CollectionInfo);
  JsonObjectPtr config = MakeObject({{"game", BoardKeys::MAHJONG_SCENE_ID}});
  // Rebuilt on each call, so that Submit saves exactly the groups the configuration was read from.
  groups.clear();
  std::string log;
  for (UITargetValueGroup* group : FindGroups()) {
    groups.emplace_back(group);
    switch (group->TypeOfValue) {
      case ValueType::INT: {
        const std::vector<int32_t> values = group->IntValue();
        // An integer group with nothing chosen still writes its key, with 0, and leaves a warning
        // in the log.
        const int32_t value = values.empty() ? 0 : values.front();
        if (values.empty()) engine::Log::Warning("UICreateRoomWindow: the group " + group->Key + " has nothing chosen");
        config->Set(group->Key, value);
        log += group->Key + "  " + std::to_string(value) + "\n";
        break;
      }
      case ValueType::BOOL:
      case ValueType::BOOL_NEGATIVE: {
        const bool value = group->Value();
        // This group is a yes or no choice in the window but a word in the configuration: key "aa"
        // with true becomes "paymentType": "aa", with false "normal". The same word is a part of
        // the cost path in GetCost, so both places must agree.
        if (group->Key == PAYMENT_GROUP_KEY) {
          config->Set("paymentType", value ? "aa" : "normal");
        } else {
          config->Set(group->Key, value);
        }
        log += group->Key + "  " + (value ? "true" : "false") + "\n";
        break;
      }
      case ValueType::FLOAT: {
        const std::vector<float> values = group->FloatValue();
        log += group->Key + "  " + (values.empty() ? std::string() : std::to_string(values.front())) + "\n";
        break;
      }
      case ValueType::STRING: {
        const std::vector<std::string> values = group->StringValue();
        log += group->Key + "  " + (values.empty() ? std::string() : values.front()) + "\n";
        break;
      }
    }
  }
  engine::Log::Info(log);
  return config;
}

JsonObjectPtr UICreateRoomWindow::GetCost(int32_t playerCount, int32_t rounds, const std::string& type) {
  PATCHABLE_STATIC(GetCost, playerCount, rounds, type);
  // The cost table is keyed by the three choices joined with dashes: 4 players, 8 rounds and "aa"
  // give the prefix followed by "4-8-aa.cost".
  const std::string path = std::string(ResourceKeys::PRIVATE_ROOM_COSTS_PREFIX) + std::to_string(playerCount) + "-" +
                           std::to_string(rounds) + "-" + type + ".cost";
  return Store::Root()->GetObject(path);
}

void UICreateRoomWindow::Submit() {
  PATCHABLE_VOID(Submit);
  // A second tap while an attempt is running is dropped here. Each path that ends an attempt
  // without a room must clear the flag, or the button stays dead.
  if (_commiting) return;
  _commiting = true;
  Store* store = GetStore();
  if (!store) {
    engine::Log::Error("UICreateRoomWindow: the window has no store");
    _commiting = false;
    return;
  }
  // The configuration must be in the store before the command runs, because the command receives
  // only the store as its context.
  store->SetLocal(CONFIG_PATH, CollectionInfo());
  Do(BoardKeys::CREATE_ROOM, Context::Of<Store*>(store));
  ShowTip(true);
  // The list was refilled by CollectionInfo just above. The handles are resolved one by one, so a
  // group that has gone since is skipped.
  for (const auto& group : groups) {
    if (UITargetValueGroup* g = group.Get()) g->Save();
  }
  // The online-time limit refuses without an answer; its own box tells the player, and
  // the window takes a new attempt once the limit allows it.
  if (OverdosePreventor::Instance()->CheckOverdosed(false)) {
    ShowTip(false);
    _commiting = false;
  }
}

void UICreateRoomWindow::OnRoomCreated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnRoomCreated, sender, e.Context);
  // A success leaves the window to the server's commands, which open the table.
  if (!e.Context.IsNull()) return;
  // Only a null context gets this far, which is how a failed creation is told. Clearing the flag
  // lets the player submit again with the same choice.
  ShowTip(false);
  _commiting = false;
  UIGameToastController::AddToast(std::make_shared<GameToastData>(FAILED_TEXT));
}

void UICreateRoomWindow::OnNetworkStateUpdated(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnNetworkStateUpdated, sender, e.Context);
  const JsonValue& value = e.Context.Json();
  // A state that is not numeric is ignored and leaves the tip as it is; the check also has to come
  // before the numeric read below.
  if (!DataUtil::IsNumeric(value)) return;
  // The request stays queued in the connection, so the attempt goes on.
  if (DataUtil::ParseEnum<NetworkState>(JsonUtil::ReadAs<int32_t>(value)) != NetworkState::Connected) ShowTip(false);
}

void UICreateRoomWindow::OnClcikToggle() {
  PATCHABLE_VOID(OnClcikToggle);
  OnClcikToggle(engine::Toggle::Current());
}

void UICreateRoomWindow::OnClcikToggle(engine::Toggle* toggle) {
  PATCHABLE_VOID(OnClcikToggle/1, toggle);
  // Choosing another option in a toggle group changes two toggles, one off and one on. The one
  // going off is skipped, so the cost follows the new choice alone. A toggle outside a group
  // (group 0) counts in both directions.
  if (toggle && !toggle->Value() && toggle->Group() != 0) return;
  JsonObjectPtr config = CollectionInfo();
  const int32_t players = JsonUtil::Get<int32_t>(config, "maxPlayers");
  const std::string type = JsonUtil::Get<std::string>(config, "paymentType");
  JsonObjectPtr cost = GetCost(players, JsonUtil::Get<int32_t>(config, "maxRound"), type);
  if (engine::Label* count = CostCount.Get()) {
    // With no cost entry the count is hidden, while the icon and the label keep what they last
    // showed.
    count->gameObject()->SetActive(cost != nullptr);
    if (cost) count->SetText(JsonUtil::Get<std::string>(cost, "text"));
  }
  if (cost) {
    if (engine::Sprite* icon = CostIcon.Get()) icon->SetSpriteName(JsonUtil::Get<std::string>(cost, "icon"));
    if (engine::Label* label = CostLabel.Get()) label->SetText(type == "aa" ? AA_COST_TEXT : COST_TEXT);
  }
  if (engine::Toggle* fh = FHToggle.Get()) {
    // With 3 players a switched-on toggle is turned off and its collider disabled, so it cannot be
    // tapped. Going back to 4 enables the collider again but does not restore the earlier choice.
    if (players != 4 && fh->Value()) fh->Set(false, true);
    if (auto* collider = fh->gameObject()->GetComponent<engine::BoxCollider>()) collider->SetEnabled(players == 4);
  }
}

void UICreateRoomWindow::SetSSY() {
  PATCHABLE_VOID(SetSSY);
  SetSSY(engine::Toggle::Current());
}

void UICreateRoomWindow::SetSSY(engine::Toggle* toggle) {
  PATCHABLE_VOID(SetSSY/1, toggle);
  engine::Toggle* ssy = SSYToggle.Get();
  // Only a toggle coming on matters. The toggles switched off below would therefore end here at
  // once if their change led back to this method.
  if (!toggle || !ssy || !toggle->Value()) return;
  // The exclusion works both ways: turning this toggle on clears the options of the first "hasZi"
  // group, and any other toggle that comes on through this method turns this one off.
  if (toggle == ssy) {
    for (UITargetValueGroup* group : FindGroups()) {
      if (group->Key != HAS_ZI_KEY) continue;
      for (UITargetValue* child : group->Children()) {
        if (engine::Toggle* t = child ? child->Toggle() : nullptr) t->Set(false, true);
      }
      break;
    }
  } else {
    ssy->Set(false, true);
  }
}

void UICreateRoomWindow::ShowTip(bool shown) {
  PATCHABLE_VOID(ShowTip, shown);
  if (engine::GameObject* tip = Tip.Get()) tip->SetActive(shown);
}

}  // namespace qemo
