// What handlers were called, in order; tests read it back as one line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qemo::test {

class CallJournal {
 public:
  void push_back(std::string call) { calls_.push_back(std::move(call)); }
  // Everything since the last Take, joined by spaces.
  std::string Take() {
    std::string text;
    for (const auto& call : calls_) text += (text.empty() ? "" : " ") + call;
    calls_.clear();
    return text;
  }

 private:
  std::vector<std::string> calls_;
};

}  // namespace qemo::test
