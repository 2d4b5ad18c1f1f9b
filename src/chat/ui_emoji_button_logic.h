// The logic of one item of the emoji window, found by its data-binding host under the
// compiled name "PatchHotfix.UIEmojiButtonLogic": a click bound to "SendEmoji" throws the
// item's emoji ("type") at the item's player ("target", a user id) through the board's
// "board.do". Main thread only.
#pragma once

#include <string>

#include "core/json.h"
#include "patch/logic_class.h"

namespace qemo {

class UIEmojiButtonLogic : public LogicObject {
 public:
  static constexpr const char* NAME = "UIEmojiButtonLogic";
  static constexpr const char* CLASS_NAME = "PatchHotfix.UIEmojiButtonLogic";
  static constexpr const char* SEND_EMOJI_KEY = "SendEmoji";

  static void Bind(LogicBinder<UIEmojiButtonLogic>& c);

  // Keeps a copy of the data and logs the throw on every call; only the key "SendEmoji"
  // requests "board.do" {"identity", "type": "emoji", "action": {"type", "target"}}, whose
  // answer is not waited for. Always null, so the host keeps its data.
  JsonValue HandleData(std::string sendName, JsonObjectPtr data, std::string key);

  const JsonObjectPtr& Data() const { return _data; }

 private:
  JsonObjectPtr _data;
};

}  // namespace qemo
