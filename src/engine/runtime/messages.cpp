/*
 * Delivers calls by method name. The three message functions differ only in the objects they
 * gather; Send and Deliver then pass the message to the components of those objects through
 * CallMethod. Invoke checks the name and queues the call with the runtime's invoker, which later
 * comes back through CallMethod.
 */
#include "engine/runtime/messages.h"

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

bool Deliver(const std::vector<GameObject*>& objects, std::string_view method, const Argument& argument) {
  // Receivers may add, remove or destroy components; the handles tell who is still there.
  std::vector<Handle<Component>> receivers;
  for (GameObject* o : objects) {
    for (Component* c : o->Components()) receivers.emplace_back(c);
  }
  bool received = false;
  for (const Handle<Component>& receiver : receivers) {
    // CallMethod stands left of the || on purpose: the other way round, the first receiver would
    // short-circuit the calls to all later ones.
    if (Component* c = receiver.Get()) received = CallMethod(*c, method, argument) || received;
  }
  return received;
}

void Send(const char* kind, GameObject* target, std::string_view method, const Argument& argument,
          bool requireReceiver, const std::vector<GameObject*>& objects) {
  const bool received = Deliver(objects, method, argument);
  if (!received && requireReceiver) {
    Log::Error(std::string(kind) + " " + std::string(method) + " has no receiver on " + target->Describe());
  }
}

bool CheckTarget(const char* kind, const GameObject* target, std::string_view method) {
  if (target) return true;
  Log::Error(std::string(kind) + " " + std::string(method) + " to no object");
  return false;
}

void CollectActive(GameObject* o, std::vector<GameObject*>& out) {
  // An inactive object cuts off its whole branch. If the target itself is inactive the list stays
  // empty, which Send reports as no receiver when one is required.
  if (!o->ActiveInHierarchy()) return;
  out.push_back(o);
  for (GameObject* child : o->Children()) CollectActive(child, out);
}

}  // namespace

bool CallMethod(Object& target, std::string_view method, const Argument& argument) {
  // The parameter count to try first; 1 - preferred is the other. With an argument the lookup
  // tries 1, then 0; without one, 0, then 1.
  const int preferred = argument.IsNone() ? 0 : 1;
  const MethodInfo* m = ClassRegistry::FindMethod(target, method, preferred);
  if (!m) m = ClassRegistry::FindMethod(target, method, 1 - preferred);
  if (!m) return false;
  Log::Guarded([&] { return std::string(method) + " of " + target.Describe(); },
               [&] { m->invoke(target, argument); });
  // True means the method was found, not that it succeeded: a receiver that failed has its failure
  // logged by Guarded and still counts as a receiver.
  return true;
}

void SendMessage(GameObject* target, std::string_view method, const Argument& argument, bool requireReceiver) {
  if (!CheckTarget("SendMessage", target, method)) return;
  Send("SendMessage", target, method, argument, requireReceiver, {target});
}

void SendMessageUpwards(GameObject* target, std::string_view method, const Argument& argument, bool requireReceiver) {
  if (!CheckTarget("SendMessageUpwards", target, method)) return;
  std::vector<GameObject*> objects;
  // Starts at the target itself and climbs, so the nearest objects receive first and the root
  // last.
  for (GameObject* o = target; o; o = o->Parent()) objects.push_back(o);
  Send("SendMessageUpwards", target, method, argument, requireReceiver, objects);
}

void BroadcastMessage(GameObject* target, std::string_view method, const Argument& argument, bool requireReceiver) {
  if (!CheckTarget("BroadcastMessage", target, method)) return;
  std::vector<GameObject*> objects;
  CollectActive(target, objects);
  Send("BroadcastMessage", target, method, argument, requireReceiver, objects);
}

void Invoke(Component* target, std::string_view method, double delaySeconds) {
  if (!target || target->IsDestroyed()) {
    Log::Error("Invoke " + std::string(method) + " on a missing or destroyed component");
    return;
  }
  // Looked up now so that a wrong name is logged at the call and not when the delay ends. Either
  // parameter count will do, as CallMethod falls back from one to the other.
  if (!ClassRegistry::FindMethod(*target, method, 0) && !ClassRegistry::FindMethod(*target, method, 1)) {
    Log::Error("Invoke: " + target->Describe() + " has no method " + std::string(method));
    return;
  }
  // The negated test catches NaN because every comparison with NaN is false; delaySeconds <= 0
  // would let it through.
  if (!(delaySeconds > 0)) delaySeconds = 0;  // negative and NaN delays mean "as soon as possible"
  target->gameObject()->runtime().Invokes().Add(*target, std::string(method), delaySeconds);
}

void CancelInvoke(Component* target) {
  // Without a component or its object there is no runtime to reach, and the cancel quietly does
  // nothing.
  if (target && target->gameObject()) target->gameObject()->runtime().Invokes().Cancel(*target);
}

void CancelInvoke(Component* target, std::string_view method) {
  if (target && target->gameObject()) target->gameObject()->runtime().Invokes().Cancel(*target, method);
}

}  // namespace qemo::engine
