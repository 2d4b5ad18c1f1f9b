// The message-box service: any part asks for a box here; the cross-scene listener turns
// the raised key into a window once a window controller exists.
#pragma once

#include <memory>

#include "services/message_box.h"
#include "store/store.h"

namespace qemo {

class MessageBoxController : public SingletonStore<MessageBoxController> {
 public:
  static constexpr const char* SHOWED = "messageBox.showed";
  static constexpr const char* CLOSED = "messageBox.closed";

  // Raise SHOWED / CLOSED with the record itself as context.
  void Show(const std::shared_ptr<MessageBox>& messageBox);
  void Close(const std::shared_ptr<MessageBox>& messageBox);

 private:
  friend class SingletonStore<MessageBoxController>;
  MessageBoxController();
};

}  // namespace qemo
