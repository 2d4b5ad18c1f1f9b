/*
 * Turns two store keys into server requests and their replies back into store events. Both
 * handlers take the caller's identity from the context, and Send carries it with the event name
 * into the reply callback, where EventOf builds the event's context. The callbacks registered in
 * the constructor hold a raw this, so the destructor has to unregister them.
 */
#include "lobby/services/gizmo_controller.h"

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "net/commands/command_controller.h"
#include "net/session/network_controller.h"

#define PATCH_CLASS GizmoController

namespace qemo {

GizmoController::GizmoController() {
  PATCHABLE_VOID(GizmoController);
  Root()->Register(this, INIT_EGG, [this](Store* sender, ObserverCallbackEventArgs& e) { OnInitEgg(sender, e); }, 0);
  Root()->Register(this, SMASH_EGG, [this](Store* sender, ObserverCallbackEventArgs& e) { OnSmashEgg(sender, e); }, 0);
}

GizmoController::~GizmoController() { Root()->Unregister(this); }

void GizmoController::OnInitEgg(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnInitEgg, sender, e.Context);
  Send(INIT_EGGS_ROUTE, nullptr, JsonUtil::GetIdentity(e.Context.Object()), INITED_EGG);
}

void GizmoController::OnSmashEgg(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnSmashEgg, sender, e.Context);
  JsonObjectPtr message = e.Context.Object();
  // A caller may pass no object; the empty one then serves both the identity lookup and the
  // request as its message.
  if (!message) message = MakeObject();
  const int32_t identity = JsonUtil::ExtractIdentity(message);
  Send(SMASH_EGGS_ROUTE, message, identity, SMASHED_EGG);
}

JsonObjectPtr GizmoController::EventOf(int32_t identity, const JsonObjectPtr& answer) {
  PATCHABLE_STATIC(EventOf, identity, answer);
  JsonObjectPtr event = JsonUtil::Merge(JsonUtil::CreateIdentity(identity), answer);
  // Set again after the merge: for caller 7 and an answer carrying identity 3, the event holds 7
  // whichever side the merge favours.
  JsonUtil::SetIdentity(event, identity);
  return event;
}

void GizmoController::Send(const char* route, const JsonObjectPtr& message, int32_t identity, const char* event) {
  PATCHABLE_VOID(Send, route, message, identity, event);
  // The callback keeps the event name as a bare pointer, so it must outlive the request; both
  // handlers pass string constants.
  NetworkController::Instance()->Request(
      route, message,
      [this, identity, event](const NetworkRequestPtr&, const JsonObjectPtr& answer) {
        if (JsonUtil::Ok(answer)) Do(event, EventOf(identity, answer));
        CommandController::Instance()->ProcessMessage(answer, "cmds");
      },
      true, true, true);
}

}  // namespace qemo
