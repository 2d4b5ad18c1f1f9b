// The share-gift window: the share count ("(shares/most)"), the reward cells bound under
// Container, and the button that shares the server's image and, when the share went
// through, asks for the share's reward. Window data: the share-info answer. A window
// opened without data (a "window" command without context) shares and counts nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIShareGiftWindow : public engine::Component {
 public:
  static constexpr const char* COUNT_FORMAT = "({0}/{1})";
  static constexpr const char* SHARED_TEXT = "分享成功";
  static constexpr const char* SHARE_FAILED_TEXT = "分享失败";

  ~UIShareGiftWindow() override;
  static void Bind(engine::ClassBinder<UIShareGiftWindow>& c);

  void SetWindowData(const engine::Argument& data);
  void OnClickShareButton();
  void OnGotShareRewards(Store* sender, ObserverCallbackEventArgs& e);

  // The count text for that many counted shares.
  std::string CountText(int32_t shareTimes) const;
  const JsonObjectPtr& Data() const { return _data; }

  // Set in the template.
  engine::Handle<engine::Label> Text;
  engine::Handle<engine::GameObject> Container;
  int32_t MaxTimes = 1;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // _data to the data source of Container.
  void BindCells();

  JsonObjectPtr _data;
};

}  // namespace qemo
