#include "net/session/hand_off.h"

#include <utility>

#include "core/patch_slot.h"
#include "store/loom.h"

#define PATCH_CLASS HandOff

namespace qemo {

HandOff::~HandOff() {
  Free(posted_.exchange(nullptr));
}

void HandOff::Post(Item item) {
  PATCHABLE_VOID(Post, item);
  auto* node = new Node{std::move(item)};
  node->next = posted_.load(std::memory_order_relaxed);
  while (!posted_.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
  }
  if (!scheduled_.exchange(true, std::memory_order_acq_rel)) Schedule();
}

namespace {

// The runner's action for one batch. When the runner is torn down with it still queued,
// the batch is dropped, and the next item tries to queue again (and is dropped there).
struct Batch {
  std::weak_ptr<HandOff> handOff;
  bool ran = false;
  ~Batch() {
    if (ran) return;
    if (auto owner = handOff.lock()) owner->Abandon();
  }
};

}  // namespace

void HandOff::Schedule() {
  PATCHABLE_VOID(Schedule);
  auto batch = std::make_shared<Batch>();
  batch->handOff = weak_from_this();
  const int32_t queued = Loom::InvokeOnMainThread([batch] {
    batch->ran = true;
    if (auto owner = batch->handOff.lock()) owner->Drain();
  });
  if (queued == 0) Abandon();
}

void HandOff::Abandon() {
  PATCHABLE_VOID(Abandon);
  // Nothing will ever run these.
  scheduled_.store(false, std::memory_order_release);
  Free(posted_.exchange(nullptr, std::memory_order_acquire));
}

void HandOff::Drain() {
  PATCHABLE_VOID(Drain);
  // Cleared first: whatever is posted from here on schedules the next batch.
  scheduled_.store(false, std::memory_order_release);
  Collect();
  while (!ready_.empty()) {
    Item item = std::move(ready_.front());
    ready_.pop_front();
    if (ready_.empty()) {
      item();
      continue;
    }
    try {
      item();
    } catch (...) {
      // The runner ends its pass on a failure; the rest keep their turn in the next one.
      if (!scheduled_.exchange(true, std::memory_order_acq_rel)) Schedule();
      throw;
    }
  }
}

void HandOff::Collect() {
  PATCHABLE_VOID(Collect);
  Node* newest = posted_.exchange(nullptr, std::memory_order_acquire);
  Node* oldest = nullptr;
  while (newest) {
    Node* next = newest->next;
    newest->next = oldest;
    oldest = newest;
    newest = next;
  }
  while (oldest) {
    Node* next = oldest->next;
    ready_.push_back(std::move(oldest->item));
    delete oldest;
    oldest = next;
  }
}

void HandOff::Free(Node* nodes) {
  PATCHABLE_STATIC_VOID(Free, nodes);
  while (nodes) {
    Node* next = nodes->next;
    delete nodes;
    nodes = next;
  }
}

}  // namespace qemo
