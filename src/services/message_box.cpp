/*
 * Decides when a button may be clicked, runs its action and builds the box records. The earliest
 * date and the interval are compared with the runtime's clock on each query, so they need no
 * timer; only the automatic click is scheduled, through Loom, and it ends in the same Click as a
 * direct call. The Create functions of the box share one default label.
 */
#include "services/message_box.h"

#include <stdexcept>
#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"

namespace qemo {

namespace {

constexpr const char* kOkText = "确定";

DateTime Now() {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) throw std::logic_error("button times need an engine runtime");
  return runtime->Now();
}

float SecondsBetween(const DateTime& from, const DateTime& to) {
  // The difference is taken in whole ticks and divided as a double; turning each date into a float
  // first would lose precision. It is negative when the second date is the earlier one.
  return static_cast<float>(static_cast<double>(to.ticks - from.ticks) / DateTime::kTicksPerSecond);
}

DateTime AddSeconds(const DateTime& date, double seconds) {
  DateTime result = date;
  result.ticks += static_cast<int64_t>(seconds * DateTime::kTicksPerSecond);
  return result;
}

bool SameInstant(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
  // Two missing dates are equal; a missing and a present one are not.
  if (!a || !b) return !a && !b;
  return a->ticks == b->ticks;
}

}  // namespace

#define PATCH_CLASS ButtonData
std::shared_ptr<ButtonData> ButtonData::Create(std::string text, Action callback) {
  PATCHABLE_STATIC(Create, text, callback);
  auto button = std::make_shared<ButtonData>();
  button->Text = std::move(text);
  button->Callback = std::move(callback);
  return button;
}

void ButtonData::SetAutoClickDate(std::optional<DateTime> date) {
  PATCHABLE_VOID(SetAutoClickDate, date);
  // The same date again leaves a pending click alone. The date also stays stored after the click
  // has run, so repeating it schedules no second click.
  if (SameInstant(date, _autoClickDate)) return;
  _autoClickDate = date;
  // The old click must go before a new one is scheduled, or both would run.
  if (_invokeId) {
    Loom::CancelInvoke(*_invokeId);
    _invokeId.reset();
  }
  if (!date) return;
  // The pending click keeps the button alive; a button not held by a shared_ptr cannot be.
  std::shared_ptr<ButtonData> self = weak_from_this().lock();
  if (!self) {
    engine::Log::Error("ButtonData::SetAutoClickDate: the button is not shared, no automatic click");
    return;
  }
  _invokeId = Loom::InvokeOnMainThread(
      [self] {
        // Cleared before Click because the action may set a new date: that call must not cancel
        // the click now running, and clearing afterwards would lose the new id.
        self->_invokeId.reset();
        self->Click();
      },
      *date);
}

bool ButtonData::WaitingCanClickUntil() const {
  PATCHABLE(WaitingCanClickUntil);
  // Strictly later: at the exact date the button can be clicked.
  return CanClickUntil && CanClickUntil->ticks > Now().ticks;
}

bool ButtonData::WaitingClickInterval() const {
  PATCHABLE(WaitingClickInterval);
  // Before the first click the interval has no effect. With an interval of 3, a click at 10:00:00
  // blocks the button until 10:00:03.
  return ClickInterval != 0 && _clickDate && AddSeconds(*_clickDate, ClickInterval).ticks > Now().ticks;
}

bool ButtonData::CanClick() const {
  PATCHABLE(CanClick);
  return !WaitingCanClickUntil() && !WaitingClickInterval();
}

float ButtonData::CanClickCountdown() const {
  PATCHABLE(CanClickCountdown);
  if (WaitingCanClickUntil()) return SecondsBetween(Now(), *CanClickUntil);
  if (WaitingClickInterval()) return SecondsBetween(Now(), AddSeconds(*_clickDate, ClickInterval));
  return 0;
}

float ButtonData::ClickCountdown() const {
  PATCHABLE(ClickCountdown);
  if (!_autoClickDate) return 0;
  const DateTime now = Now();
  return _autoClickDate->ticks > now.ticks ? SecondsBetween(now, *_autoClickDate) : 0;
}

void ButtonData::Click() {
  PATCHABLE_VOID(Click);
  // A click that comes too early is dropped, not postponed, and this includes the automatic one.
  if (!CanClick()) return;
  // Recorded before the action runs, so a click made from inside the action already meets the
  // interval.
  _clickDate = Now();
  if (Callback) Callback();
}

#undef PATCH_CLASS
#define PATCH_CLASS MessageBox
std::shared_ptr<MessageBox> MessageBox::Create(std::string message, ButtonData::Action callback) {
  PATCHABLE_STATIC(Create, message, callback);
  auto box = std::make_shared<MessageBox>();
  box->Message = std::move(message);
  box->Buttons.push_back(ButtonData::Create(kOkText, std::move(callback)));
  return box;
}

std::shared_ptr<MessageBox> MessageBox::Create(std::string message, std::vector<std::shared_ptr<ButtonData>> buttons) {
  PATCHABLE_STATIC(Create/buttons, message, buttons);
  return Create(std::move(message), false, std::move(buttons));
}

std::shared_ptr<MessageBox> MessageBox::Create(std::string message, bool cancelable,
                                               std::vector<std::shared_ptr<ButtonData>> buttons) {
  PATCHABLE_STATIC(Create/3, message, cancelable, buttons);
  auto box = std::make_shared<MessageBox>();
  box->Message = std::move(message);
  box->Cancelable = cancelable;
  if (buttons.empty()) {
    box->Buttons.push_back(ButtonData::Create(kOkText, nullptr));
  } else {
    // The box shares the caller's button objects, so later changes to them show in the box.
    box->Buttons = std::move(buttons);
  }
  return box;
}

}  // namespace qemo
