// The logic of the redemption-code window, hosted by its DataBehaviour: asks for a captcha
// question when made, again on "UpdateQuestion" and after every refused code, and sends the
// typed code with the typed answer on "Submit"; a taken code closes the window. Its data
// object is the very one the window's data source holds, so the input bindings type into it.
// It hears every question and result, whoever asked, so that a second window stays current.
#pragma once

#include <string>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "patch/logic_class.h"
#include "store/observer.h"

namespace qemo {

class Store;

class UIRedemptionWindow : public LogicObject {
 public:
  static constexpr const char* WINDOW_NAME = "RedemptionWindow";
  // Where our scenes keep their windows, and the deeper root older templates use.
  static constexpr const char* WINDOW_PATH = "UI Root/WindowController/RedemptionWindow";
  static constexpr const char* GAME_ROOT_WINDOW_PATH = "UI Root/GameRoot/WindowController/RedemptionWindow";
  static constexpr const char* CAPTCHA_TYPE = "redemption";
  static constexpr const char* SUBMIT = "Submit";
  static constexpr const char* UPDATE_QUESTION = "UpdateQuestion";

  UIRedemptionWindow();
  ~UIRedemptionWindow() override;
  static void Bind(LogicBinder<UIRedemptionWindow>& c);

  void InitSceneObject(engine::GameObject* window);
  // The kept window object, else the one at the window paths (kept once found).
  engine::GameObject* Window();
  JsonValue HandleData(std::string sender, JsonValue data, std::string key);
  void OnDestroy();

  void OnGenerated(Store* sender, ObserverCallbackEventArgs& e);
  void OnRedeemed(Store* sender, ObserverCallbackEventArgs& e);

  const JsonObjectPtr& Data() const { return _data; }

 private:
  void AskQuestion();

  JsonObjectPtr _data = MakeObject();
  engine::Handle<engine::GameObject> _window;
};

}  // namespace qemo
