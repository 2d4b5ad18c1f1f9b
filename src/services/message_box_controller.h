// The message-box service: any part asks for a box here; the cross-scene listener turns
// the raised key into a window once a window controller exists.
#pragma once

#include <memory>

#include "services/message_box.h"
#include "store/store.h"
#include "store/store_path.h"

namespace qemo {

class MessageBoxController : public SingletonStore<MessageBoxController> {
 public:
  static constexpr const char* SHOWED = StorePath::MESSAGEBOX_SHOWED;
  static constexpr const char* CLOSED = StorePath::MESSAGEBOX_CLOSED;

  // Raise SHOWED / CLOSED with the record itself as context.
  void Show(const std::shared_ptr<MessageBox>& messageBox);
  void Close(const std::shared_ptr<MessageBox>& messageBox);

 private:
  friend class SingletonStore<MessageBoxController>;
  MessageBoxController();
};

}  // namespace qemo
