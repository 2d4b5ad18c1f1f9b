// The captcha service: asks the lobby server for a question whose answer the server keeps,
// and tells who asked its id and text. Main thread only.
#pragma once

#include "store/store.h"

namespace qemo {

class CaptchaController : public SingletonStore<CaptchaController> {
 public:
  // API key: {"identity", "type"}.
  static constexpr const char* GENERATE = "captcha.generate";
  // Event, only for an answer with code 200: {"identity", "id", "question"}.
  static constexpr const char* GENERATED = "captcha.generated";
  static constexpr const char* GENERATE_ROUTE = "lobby.captcha.generate";

  ~CaptchaController() override;

  void OnGenerate(Store* sender, ObserverCallbackEventArgs& e);

 private:
  friend class SingletonStore<CaptchaController>;
  CaptchaController();
};

}  // namespace qemo
