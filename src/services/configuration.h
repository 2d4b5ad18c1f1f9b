// Build constants: what the client knows before the server has told it anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qemo {

class Configuration {
 public:
  // The build version code, shown as 1.8.0. A variable, so that a patch may raise it.
  static inline int32_t VERSION_CODE = 10800;
  // The product code; also the mahjong scene id.
  static constexpr const char* APP = "qemo";
  // Deployment settings, which the app's options may replace: the gate addresses (the
  // preference "GateServerIndex" chooses one) and the text the gate expects with every
  // request. The built-in addresses are loopback hosts, so that a plain build finds a gate
  // running on this machine; the built-in text is no credential.
  static inline std::vector<std::string> GATE_SERVER_URLS{
      "http://127.0.0.1:6088/gate/entry", "http://127.0.0.2:6088/gate/entry", "http://127.0.0.3:6088/gate/entry",
      "http://127.0.0.4:6088/gate/entry", "http://127.0.0.5:6088/gate/entry", "http://127.0.0.6:6088/gate/entry",
      "http://127.0.0.7:6088/gate/entry", "http://127.0.0.8:6088/gate/entry",
  };
  static inline std::string GATE_TOKEN = "qemogate";
  // The user agreement page on the product's web host, opened in the browser.
  static inline std::string USER_AGREEMENT_URL = "http://www.qemo.example/agreement/qemo_agree.html";
  // The voice SDK's application id: a deployment secret, never logged.
  static inline int32_t VOICE_APP_ID = 1400108;
  // The advert SDK's game ids.
  static constexpr const char* ADS_IOS_GAME_ID = "3108001";
  static constexpr const char* ADS_ANDROID_GAME_ID = "3108002";
};

}  // namespace qemo
