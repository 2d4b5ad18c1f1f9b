/*
 * Turns the "action" member of a step into events raised on the board store given at construction.
 * Apply chooses by the action's type: a chat is walked entry by entry and may raise several
 * events, while an emoji raises one. Users arrive as uids and leave as seat indexes, looked up in
 * BoardTree when the event is raised, so the seats must already be stored. The relay holds the
 * store only by reference, and the store must outlive it.
 */
#include "board/chat_relay.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "store/store.h"

#define PATCH_CLASS ChatRelay

namespace qemo {

namespace {

// The first text value under the dic key, or null.
JsonValue DicTextValue(const JsonObjectPtr& dic, const char* key) {
  std::optional<std::string> value = BoardRead::DicText(dic, key);
  return value ? JsonValue(std::move(*value)) : JsonValue();
}

}  // namespace

ChatRelay::ChatRelay(Store& board) : _board(board) { PATCHABLE_VOID(ChatRelay, &board); }

void ChatRelay::Apply(const Step& step) {
  PATCHABLE_VOID(Apply, step);
  JsonObjectPtr action = BoardRead::Object(step.Message, "action");
  const std::optional<std::string> type = BoardRead::Text(action, "type");
  // An action with no type, or with one not tested below, raises nothing.
  if (!type) return;
  if (*type == "chat") {
    ProcessChatted(action);
  } else if (*type == "emoji") {
    ProcessSentEmoji(action);
  }
}

void ChatRelay::ProcessChatted(const JsonObjectPtr& action) {
  PATCHABLE_VOID(ProcessChatted, action);
  JsonArrayPtr entries = BoardRead::Array(action, "players");
  if (!entries) return;
  for (const JsonValue& element : *entries) {
    JsonObjectPtr entry = element.Object();
    // An entry keeps its type among its dic values, unlike the action, whose type is a plain
    // member.
    const std::optional<std::string> type = BoardRead::DicText(entry, "type");
    if (!type) continue;
    if (*type == "emote") {
      ProcessEmoted(entry);
    } else if (*type == "speak") {
      ProcessSpoken(entry);
    }
  }
}

void ChatRelay::ProcessEmoted(const JsonObjectPtr& entry) {
  PATCHABLE_VOID(ProcessEmoted, entry);
  // The event is raised even when the user sits at no seat; the index is then -1, and listeners
  // must expect it.
  _board.Do(BoardKeys::EMOTED, MakeObject({{"index", BoardTree::GetIndexWithUid(BoardRead::Int(entry, "uid"))},
                                           {"key", DicTextValue(entry, "key")}}));
}

void ChatRelay::ProcessSpoken(const JsonObjectPtr& entry) {
  PATCHABLE_VOID(ProcessSpoken, entry);
  // A whole number of seconds may come in the integer bucket.
  bool inDoubles = false;
  // An exception from the lookup counts as "not among the doubles", and the integer is read
  // instead. So 3.5 comes from the doubles, and a 3 sent as an integer becomes 3.0.
  try {
    inDoubles = JsonUtil::DicContainKey<double>(entry, "duration");
  } catch (const std::exception&) {
  }
  const double duration = inDoubles ? BoardRead::Dic<double>(entry, "duration") : BoardRead::DicInt(entry, "duration");
  _board.Do(BoardKeys::SPOKEN, MakeObject({{"index", BoardTree::GetIndexWithUid(BoardRead::Int(entry, "uid"))},
                                           {"url", DicTextValue(entry, "url")},
                                           {"fileName", DicTextValue(entry, "fileName")},
                                           {"duration", duration}}));
}

void ChatRelay::ProcessSentEmoji(const JsonObjectPtr& action) {
  PATCHABLE_VOID(ProcessSentEmoji, action);
  _board.Do(BoardKeys::SEND_EMOJI,
            MakeObject({{"type", DicTextValue(action, "type")},
                        {"source", BoardTree::GetIndexWithUid(BoardRead::DicInt(action, "source"))},
                        {"target", BoardTree::GetIndexWithUid(BoardRead::DicInt(action, "target"))}}));
}

}  // namespace qemo
