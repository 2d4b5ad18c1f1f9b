/*
 * Keeps handlers in a list that can be changed while it is being called, by marking removals and
 * erasing them later.
 */
#include "ui/binding/tree/binding_event.h"

#include "core/patch_slot.h"

#define PATCH_CLASS BindingEvent

namespace qemo {

void BindingEvent::Add(engine::Object* owner, std::function<void()> handler) {
  PATCHABLE_VOID(Add, owner, handler);
  handlers_.push_back({owner, std::move(handler), false});
}

void BindingEvent::Remove(const engine::Object* owner) {
  PATCHABLE_VOID(Remove, owner);
  for (Handler& h : handlers_) {
    // Entries whose owner has died are dropped along with the wanted ones.
    if (h.owner.Get() == owner || !h.owner) h.removed = true;
  }
  // Erasing during a raise would shift the indexes Raise is walking, so the outermost Raise does
  // it at its end.
  if (raising_ == 0) std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
}

void BindingEvent::Raise() {
  PATCHABLE_VOID(Raise);
  ++raising_;
  const size_t count = handlers_.size();
  for (size_t i = 0; i < count && i < handlers_.size(); ++i) {
    if (handlers_[i].removed || !handlers_[i].owner) continue;
    // A copy: a handler may add handlers and so move the list.
    const std::function<void()> handler = handlers_[i].handler;
    handler();
  }
  if (--raising_ == 0) std::erase_if(handlers_, [](const Handler& h) { return h.removed || !h.owner; });
}

}  // namespace qemo
