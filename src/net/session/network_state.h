// The connection's state at "network.state" and the kinds of connection failure.
#pragma once

#include <array>
#include <cstdint>

#include "core/data_util.h"

namespace qemo {

enum class NetworkState : int32_t { Closed = 0, Connecting = 1, Connected = 2, Errored = 3 };

enum class NetworkError : int32_t {
  Unknown = 0,
  DeviceError = 1,
  ConnectTimeout = 2,
  ServerError = 3,
  ServerClosed = 4,
  ServerDisconnect = 5,
  RequestTimeout = 6,
  RequestError = 7,
};

template <>
struct EnumValues<NetworkState> {
  static constexpr std::array values{NetworkState::Closed, NetworkState::Connecting, NetworkState::Connected,
                                     NetworkState::Errored};
};

}  // namespace qemo
