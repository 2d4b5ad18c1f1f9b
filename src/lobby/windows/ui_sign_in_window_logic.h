// The logic of the window "SignInWindow", hosted by its data-binding behaviour: the window's
// "signIn" action sends the sign-in, whose answer updates a copy of the window's data (the
// days signed so far, no reward marked once today is signed) and hands it back to the
// window. When the window object is destroyed it runs the lobby's one-time activities
// pop-up. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/object.h"
#include "net/session/network_request.h"
#include "patch/logic_class.h"

namespace qemo {

class UISignInWindowLogic : public LogicObject {
 public:
  static constexpr const char* CLASS_NAME = "PatchHotfix.UISignInWindowLogic";
  static constexpr const char* SIGN_IN_KEY = "signIn";
  // Where a window controller keeps the open window when the host did not name it.
  static constexpr const char* WINDOW_PATH = "UI Root/GameRoot/WindowController/SignInWindow";
  static constexpr const char* LOBBY_WINDOW_PATH = "UI Root/WindowController/SignInWindow";

  static void Bind(LogicBinder<UISignInWindowLogic>& c);

  // The host's window object: the one the answers are shown on.
  void InitSceneObject(engine::GameObject* object);
  // Keeps a deep copy of the data; on "signIn" sends the sign-in. Always null: the window's
  // data stay as they are until the answer.
  JsonValue HandleData(std::string sendName, JsonObjectPtr data, std::string key);
  // The sign-in answer: with "signInfo", the state and "state" 1 below "signCount" (else 0)
  // and "mark" := not signed on every entry of the copy; without, "SignInfo is null!!".
  // Then the copy goes to the window ("Target Window is null!" without one).
  void SignCallBack(const NetworkRequestPtr& request, const JsonObjectPtr& answer);
  // The host's teardown hook.
  void OnDestroy();

 private:
  engine::Handle<engine::GameObject> _target;
  JsonObjectPtr _data;
  // Expires with the logic, so that a late answer finds it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qemo
