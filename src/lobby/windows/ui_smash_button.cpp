/*
 * Sells a number of smashes of one egg. SetData stores the egg id and the option, OnClick sends
 * them to the egg service and starts the cool-down, and OnSmashed distributes the answer to the
 * record list, the statistics board and the result window. OnSmashed is static and gets the id by
 * value, so the answer needs nothing from the button.
 */
#include "lobby/windows/ui_smash_button.h"

#include <string>

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine_patch.h"
#include "engine/widgets/box_collider.h"
#include "lobby/services/gizmo_controller.h"
#include "lobby/windows/ui_smash_egg_records.h"
#include "lobby/windows/ui_smash_statistics_board.h"
#include "net/commands/command_controller.h"
#include "store/store.h"
#include "ui/windows/controller/ui_window_controller.h"
#include "ui/windows/notices/ui_mask_controller.h"

#define PATCH_CLASS UISmashButton

namespace qemo {

UISmashButton::~UISmashButton() = default;

void UISmashButton::Bind(engine::ClassBinder<UISmashButton>& c) {
  c.Field("Text", &UISmashButton::Text).Method("OnClick", &UISmashButton::OnClick);
}

void UISmashButton::SetData(int32_t id, JsonObjectPtr option) {
  PATCHABLE_VOID(SetData, id, option);
  _id = id;
  _data = std::move(option);
  const JsonArrayPtr costs = JsonUtil::GetArray(_data, "costs");
  // Only the first cost is shown: an amount of 500 there reads "500金币", whatever costs follow it.
  const JsonObjectPtr first = costs && !costs->empty() ? (*costs)[0].Object() : nullptr;
  if (engine::Label* text = Text.Get()) text->SetText(std::to_string(JsonUtil::Get<int32_t>(first, "amount")) + PRICE_UNIT);
}

void UISmashButton::OnClick() {
  PATCHABLE_VOID(OnClick);
  // A local copy lets the callback capture the id instead of `this`; a later SetData cannot change
  // which egg the answer belongs to.
  const int32_t id = _id;
  JsonObjectPtr request = MakeObject({{"identity", DataUtil::GenerateIdentity()},
                                      {"id", id},
                                      {"times", JsonUtil::Get<int32_t>(_data, "value")}});
  Store::Root()->Request(GizmoController::SMASH_EGG, request, GizmoController::SMASHED_EGG,
                         [id](Store*, ObserverCallbackEventArgs& e) { OnSmashed(id, e.Context.Object()); });
  // Checked after the request, in case the button was destroyed while it was being sent.
  if (!IsDestroyed()) StartRoutine(CoolDown());
}

// The pause has a fixed length and does not wait for the answer. A button without a collider gets
// no pause.
engine::Routine UISmashButton::CoolDown() {
  PATCHABLE_ROUTINE(CoolDown);
  engine::BoxCollider* collider = gameObject()->GetComponent<engine::BoxCollider>();
  if (!collider) co_return;
  collider->SetEnabled(false);
  co_await engine::WaitSeconds(COOL_DOWN_SECONDS);
  collider->SetEnabled(true);
}

void UISmashButton::OnSmashed(int32_t id, const JsonObjectPtr& answer) {
  PATCHABLE_STATIC_VOID(OnSmashed, id, answer);
  // Must come before the result window opens, because that window adds its prizes to the same
  // records.
  UISmashEggRecords::ClaerRecord();
  if (answer && answer->Contains("statistics")) {
    Store::Root()->Do(UISmashStatisticsBoard::ON_UPDATED_BOARD, JsonValue(JsonUtil::GetObject(answer, "statistics")));
  }
  const JsonArrayPtr gains = JsonUtil::GetArray(answer, "gains");
  if (gains && !gains->empty()) {
    JsonObjectPtr data = MakeObject({{"id", id}, {"gains", JsonValue(gains)}});
    // Passed along rather than run here: the result window runs them after its last prize.
    if (answer->Contains("syncCmds")) data->Set("syncCmds", answer->Get("syncCmds"));
    UIWindowController::CreateWindow(RESULT_WINDOW, UIWindowState::Show, UIWindowController::DataOf(data));
  } else {
    CommandController::Instance()->ProcessMessage(answer, "syncCmds");
  }
  Store::Root()->Do(UIMaskController::HIDE_MASK);
}

int32_t UISmashButton::ID() const {
  PATCHABLE(ID);
  return _id;
}

JsonObjectPtr UISmashButton::Option() const {
  PATCHABLE(Option);
  return _data;
}

}  // namespace qemo
