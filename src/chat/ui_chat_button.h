// One phrase or emoticon of the quick-chat window: shows its entry and, on a click, sends
// its key to the table. Main thread only.
#pragma once

#include "chat/chat_data.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo {

class UIChatButton : public engine::Component {
 public:
  ~UIChatButton() override;
  static void Bind(engine::ClassBinder<UIChatButton>& c);

  // A label for a phrase, a sprite for an emoticon.
  engine::Handle<engine::GameObject> View;

  // Keeps the entry and shows its text or sprite on the view.
  void SetData(const ChatData* entry);
  // The toolkit's click on this button: logs the key and invokes "board.emote" {"key"}.
  void OnClick();

  const ChatData* Data() const { return _data; }

 private:
  const ChatData* _data = nullptr;
};

}  // namespace qemo
