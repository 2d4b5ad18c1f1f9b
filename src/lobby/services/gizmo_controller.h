// The egg game's service: forwards the two requests of the egg-smashing game to the lobby
// server and raises their answers, with the caller's identity, as events on the root
// store. It keeps no data of its own; the server decides the prizes. Main thread only.
#pragma once

#include "core/json.h"
#include "store/store.h"

namespace qemo {

class GizmoController : public SingletonStore<GizmoController> {
 public:
  // API key {"identity"}: the eggs on offer.
  static constexpr const char* INIT_EGG = "gizmo.init.egg";
  // Event on code 200: the answer's fields with the caller's "identity" ("eggs",
  // "statistics"?, "rank"?, ...).
  static constexpr const char* INITED_EGG = "gizmo.inited.egg";
  // API key {"identity", "id", "times"}: everything but "identity" is the smash message.
  static constexpr const char* SMASH_EGG = "gizmo.smash.egg";
  // Event on code 200: the answer's fields with the caller's "identity" ("gains"?,
  // "statistics"?, "syncCmds"?, ...).
  static constexpr const char* SMASHED_EGG = "gizmo.smashed.egg";
  static constexpr const char* INIT_EGGS_ROUTE = "lobby.miniGame.initEggs";
  static constexpr const char* SMASH_EGGS_ROUTE = "lobby.miniGame.smashEggs";

  ~GizmoController() override;

  void OnInitEgg(Store* sender, ObserverCallbackEventArgs& e);
  // Takes "identity" out of the caller's context.
  void OnSmashEgg(Store* sender, ObserverCallbackEventArgs& e);

  // The event context of an answer: {"identity"} with every field of the answer, the
  // caller's identity kept even when the answer carries one of its own (else the caller
  // would not know its answer).
  static JsonObjectPtr EventOf(int32_t identity, const JsonObjectPtr& answer);

 private:
  friend class SingletonStore<GizmoController>;
  GizmoController();

  // The request; on code 200 the event, then, whatever the code, the answer's "cmds".
  void Send(const char* route, const JsonObjectPtr& message, int32_t identity, const char* event);
};

}  // namespace qemo
