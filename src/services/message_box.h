// The records of a message box: its texts, cancel flag and buttons, each button with a
// label, a style, an action and optional time rules (earliest click, minimum interval,
// automatic click at a date). Shared by the requester, the service and the window that
// shows them; dates are the device's local wall clock of the engine runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"

namespace qemo {

class ButtonData : public std::enable_shared_from_this<ButtonData> {
 public:
  using Action = std::function<void()>;

  ButtonData() = default;
  ButtonData(const ButtonData&) = delete;
  ButtonData& operator=(const ButtonData&) = delete;
  ~ButtonData() = default;

  // Style 0, no time rules.
  static std::shared_ptr<ButtonData> Create(std::string text, Action callback);

 private:
  std::optional<DateTime> _clickDate;
  std::optional<int32_t> _invokeId;

 public:
  std::string Text;
  // Until then the button cannot be clicked.
  std::optional<DateTime> CanClickUntil;
  // Seconds between two clicks; 0: no minimum.
  float ClickInterval = 0;
  Action Callback;
  // -1, 1 or anything else: the sprite style.
  int32_t Level = 0;

  // When set, the button clicks itself at that date (through the main-thread runner).
  const std::optional<DateTime>& AutoClickDate() const { return _autoClickDate; }
  void SetAutoClickDate(std::optional<DateTime> date);

  bool WaitingCanClickUntil() const;
  bool WaitingClickInterval() const;
  bool CanClick() const;
  // Seconds until the button can be clicked; 0 when it can.
  float CanClickCountdown() const;
  // Seconds until the automatic click; 0 without one.
  float ClickCountdown() const;
  // Under the time rules: records the click and runs the action.
  void Click();

 private:
  std::optional<DateTime> _autoClickDate;
};

class MessageBox {
 public:
  // One button "确定" with that action (which may be empty).
  static std::shared_ptr<MessageBox> Create(std::string message, ButtonData::Action callback);
  static std::shared_ptr<MessageBox> Create(std::string message, std::vector<std::shared_ptr<ButtonData>> buttons);
  // The buttons in order, or one "确定" without action when there are none.
  static std::shared_ptr<MessageBox> Create(std::string message, bool cancelable,
                                            std::vector<std::shared_ptr<ButtonData>> buttons);

  // Empty: an ordinary box; "ann": an announcement; "update": an update prompt; any
  // other type is not shown.
  std::string Type;
  std::string Title;
  std::string Message;
  // Shown for announcements only.
  std::string Signature;
  // Font size of content and signature; 0 keeps the template's.
  int32_t ContentSize = 0;
  // Content width; 0 keeps the template's default.
  int32_t Width = 0;
  bool Cancelable = false;
  // In display order.
  std::vector<std::shared_ptr<ButtonData>> Buttons;
};

}  // namespace qemo
