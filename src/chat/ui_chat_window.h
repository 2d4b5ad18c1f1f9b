// The quick-chat window of the tables: the phrases of the viewer's sex and voice type and
// the emoticons, each a button, built once per window object when it first starts. It
// closes itself when the viewer's own entry comes back from the table. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "chat/chat_data.h"
#include "chat/ui_chat_button.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/scroll_view.h"

namespace qemo {

class UIChatWindow : public engine::Component {
 public:
  ~UIChatWindow() override;
  static void Bind(engine::ClassBinder<UIChatWindow>& c);

  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<engine::Grid> Container;
  engine::Handle<UIChatButton> Template;
  engine::Handle<engine::ScrollView> EmoticonsScrollView;
  engine::Handle<engine::Grid> EmoticonsContainer;
  engine::Handle<UIChatButton> EmoticonTemplate;
  // Keys left out of the window.
  std::vector<std::string> IgnoreKeys;

  // Both lists, with seat 0's sex and the voice type of this moment.
  void Init();
  // One button for the entry: a phrase under Container, an emoticon under
  // EmoticonsContainer.
  void Create(const ChatData* entry);
  // "board.emoted": the viewer's own entry (index 0) hides the window.
  void OnEmotedUpdated(const JsonValue& context);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Ignored(const ChatData* entry) const;
};

}  // namespace qemo
