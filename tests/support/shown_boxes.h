// The message boxes the client shows, as MessageBoxController raises them, and their
// buttons by label.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/store.h"

namespace qemo::test {

using ShownBoxes = std::vector<std::shared_ptr<MessageBox>>;

// Appends every box shown from now on to boxes, until the runtime ends.
inline void RecordShownBoxes(ShownBoxes& boxes) {
  Store::Root()->Register(&boxes, MessageBoxController::SHOWED, [&boxes](Store*, ObserverCallbackEventArgs& e) {
    const auto* box = e.Context.Get<std::shared_ptr<MessageBox>>();
    ASSERT_TRUE(box && *box) << "a shown box without its record";
    boxes.push_back(*box);
  });
}

// The labels of the box's buttons, in order.
inline std::vector<std::string> ButtonLabels(const MessageBox& box) {
  std::vector<std::string> labels;
  for (const auto& button : box.Buttons) labels.push_back(button->Text);
  return labels;
}

// Clicks the button with that label on the newest box.
inline void ClickNewest(const ShownBoxes& boxes, const std::string& label) {
  ASSERT_FALSE(boxes.empty());
  for (const auto& button : boxes.back()->Buttons) {
    if (button->Text == label) return button->Click();
  }
  FAIL() << "no button " << label;
}

}  // namespace qemo::test
