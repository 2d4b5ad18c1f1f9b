// Calls by method name through the class registry: messages to the components of an
// object, its ancestors or its descendants, and delayed calls.
//
// Each component receives through its method of that name: with an argument, the
// one-parameter method (else a parameterless one); without, the parameterless method
// (else a one-parameter one, given nothing). A failure inside a receiver is logged and
// the other receivers still get the message.
#pragma once

#include <string_view>

#include "engine/runtime/argument.h"

namespace qemo::engine {

class Component;
class GameObject;
class Object;

// False when the object's class (and its bases) has no such method.
bool CallMethod(Object& target, std::string_view method, const Argument& argument = {});

// To every component of the object, active or not. With requireReceiver an error is
// logged when none has the method.
void SendMessage(GameObject* target, std::string_view method, const Argument& argument = {},
                 bool requireReceiver = true);
// To the object and each of its ancestors.
void SendMessageUpwards(GameObject* target, std::string_view method, const Argument& argument = {},
                        bool requireReceiver = true);
// To the object and its descendants that are active in the hierarchy.
void BroadcastMessage(GameObject* target, std::string_view method, const Argument& argument = {},
                      bool requireReceiver = true);

// Calls the method after that many scaled seconds (at the earliest in the next frame),
// also when the component is disabled or its object inactive.
void Invoke(Component* target, std::string_view method, double delaySeconds);
void CancelInvoke(Component* target);
void CancelInvoke(Component* target, std::string_view method);

}  // namespace qemo::engine
