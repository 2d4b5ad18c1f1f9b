/*
 * Lists the key paths of a JSON text in the log, then builds a child button whose click leads to
 * SendMsg, which passes a message on to the logic side. The two halves are independent: the button
 * needs nothing from the JSON.
 */
#include "devtools/patch_test.h"

#include <exception>
#include <vector>

#include "core/json.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/box_collider.h"
#include "engine/widgets/button.h"
#include "engine/widgets/label.h"
#include "patch/msg_event.h"

#define PATCH_CLASS PatchTest

namespace qemo::devtools {

void PatchTest::Bind(engine::ClassBinder<PatchTest>& c) {
  c.Field("JsonData", &PatchTest::JsonData).Method("SendMsg", &PatchTest::SendMsg);
}

void PatchTest::Start() {
  PATCHABLE_VOID(Start);
  try {
    std::vector<std::string> keys;
    JsonUtil::GetKeyList(JsonValue(ParseJsonObject(JsonData)), keys, JsonKeyType::ALL, "");
    std::string text;
    // The newline goes in front of a key once text is non-empty, so keys a and b give "a\nb" with
    // no trailing break.
    for (const std::string& key : keys) text += (text.empty() ? "" : "\n") + key;
    engine::Log::Info(text);
  } catch (const std::exception& e) {
    // A parse failure costs only the listing; the button below is still made.
    engine::Log::Warning(std::string("PatchTest: JsonData is no JSON object: ") + e.what());
  }
  engine::GameObject* button = gameObject()->runtime().CreateObject(BUTTON_NAME, gameObject());
  button->SetLocalPosition({10, 10, 0});
  button->AddComponent<engine::Label>()->SetText(BUTTON_NAME);
  button->AddComponent<engine::BoxCollider>();
  // The click names its method by text, which matches the string given in Bind.
  button->AddComponent<engine::Button>()->AddOnClick(this, "SendMsg");
}

void PatchTest::SendMsg() {
  PATCHABLE_VOID(SendMsg);
  MsgEvent::SendMessageToLogic(gameObject(), "SendMsgTest", JsonValue(), true);
}

}  // namespace qemo::devtools
