/*
 * Turns an item's click into a board request: the item's data is copied and logged, and the key
 * then decides whether anything is sent. The answer is ignored.
 */
#include "chat/ui_emoji_button_logic.h"

#include <cstdint>

#include "board/board_keys.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIEmojiButtonLogic

namespace qemo {

void UIEmojiButtonLogic::Bind(LogicBinder<UIEmojiButtonLogic>& c) {
  c.Method("HandleData", &UIEmojiButtonLogic::HandleData);
}

JsonValue UIEmojiButtonLogic::HandleData(std::string sendName, JsonObjectPtr data, std::string key) {
  PATCHABLE(HandleData, sendName, data, key);
  // The copy keeps Data() apart from the host's object, and null becomes an empty object so the
  // reads below have something to work on.
  _data = data ? JsonUtil::Copy(data) : MakeObject();
  const std::string type = JsonUtil::Get<std::string>(_data, "type");
  const int32_t target = JsonUtil::Get<int32_t>(_data, "target");
  engine::Log::Info(std::string(NAME) + ".SendEmoji: target = " + std::to_string(target) + ", type = " + type);
  // Any other key ends here, after the data has already been kept and logged.
  if (key != SEND_EMOJI_KEY) return JsonValue();
  // Each request carries a newly generated identity. The empty callback is there because nothing
  // is done with the answer.
  Store::Root()->Request(StorePath::BOARD_DO,
                         MakeObject({{"identity", DataUtil::GenerateIdentity()},
                                     {"type", "emoji"},
                                     {"action", MakeObject({{"type", type}, {"target", target}})}}),
                         BoardKeys::DONE, [](Store*, ObserverCallbackEventArgs&) {});
  return JsonValue();
}

}  // namespace qemo
