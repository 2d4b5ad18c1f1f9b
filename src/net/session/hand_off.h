// What the socket's threads hand to the main thread (answers, pushes, state changes), in
// the order they were handed over. Handing over is one compare-and-swap, with no lock the
// main thread could be holding; the first item of a batch queues one action on the
// main-thread runner, which runs the whole batch.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace qemo {

class HandOff : public std::enable_shared_from_this<HandOff> {
 public:
  using Item = std::function<void()>;

  HandOff() = default;
  ~HandOff();
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // Any thread. Once the runner is gone the item is dropped (the runner logs it).
  void Post(Item item);

  // Main thread: runs what has arrived, in order. An item that fails ends the batch; the
  // rest run from the next frame on.
  void Drain();
  // The runner dropped the queued batch: what was posted goes, unrun.
  void Abandon();

 private:
  struct Node {
    Item item;
    Node* next = nullptr;
  };

  // Moves what was posted, oldest first, to ready_.
  void Collect();
  void Schedule();
  static void Free(Node* nodes);

  std::atomic<Node*> posted_{nullptr};  // newest first
  std::atomic<bool> scheduled_{false};
  std::deque<Item> ready_;  // main thread only
};

}  // namespace qemo
