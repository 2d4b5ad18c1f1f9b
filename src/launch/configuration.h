// Build constants: what the client knows before the server has told it anything.
#pragma once

#include <array>
#include <cstdint>

namespace qemo {

class Configuration {
 public:
  // The build version code, shown as 1.8.0. A variable, so that a patch may raise it.
  static inline int32_t VERSION_CODE = 10800;
  // The product code; also the mahjong scene id.
  static constexpr const char* APP = "qemo";
  // The gate hosts; the preference "GateServerIndex" chooses one.
  static constexpr std::array<const char*, 8> GATE_SERVER_URLS{
      "http://gate1.qemo.example:6088/gate/entry", "http://gate2.qemo.example:6088/gate/entry",
      "http://gate3.qemo.example:6088/gate/entry", "http://gate4.qemo.example:6088/gate/entry",
      "http://gate5.qemo.example:6088/gate/entry", "http://gate6.qemo.example:6088/gate/entry",
      "http://gate7.qemo.example:6088/gate/entry", "http://gate8.qemo.example:6088/gate/entry",
  };
  static constexpr const char* USER_AGREEMENT_URL = "http://www.qemo.example/agreement/qemo_agree.html";
  // The voice SDK's application id.
  static constexpr int32_t VOICE_APP_ID = 1400108;
  // The advert SDK's game ids.
  static constexpr const char* ADS_IOS_GAME_ID = "3108001";
  static constexpr const char* ADS_ANDROID_GAME_ID = "3108002";
};

}  // namespace qemo
