// The table actions: the server's chat pushes turned into the plain events
// "board.emoted", "board.spoken" and "Send.Emoji", seats by index. Main thread only.
#pragma once

#include "board/step.h"
#include "core/json.h"

namespace qemo {

class Store;

class ChatRelay {
 public:
  // `board` raises the events.
  explicit ChatRelay(Store& board);
  ChatRelay(const ChatRelay&) = delete;
  ChatRelay& operator=(const ChatRelay&) = delete;

  // Applies a verified step of a table action.
  void Apply(const Step& step);

 private:
  void ProcessChatted(const JsonObjectPtr& action);
  void ProcessEmoted(const JsonObjectPtr& entry);
  void ProcessSpoken(const JsonObjectPtr& entry);
  void ProcessSentEmoji(const JsonObjectPtr& action);

  Store& _board;
};

}  // namespace qemo
