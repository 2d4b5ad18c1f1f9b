// The advert SDK as the advert service uses it: whether a rewarded advert is ready and
// showing one, nothing of how a real SDK does it. LocalAdsSdk is the one the client runs
// with on a desktop; tests give the service their own.
//
// Main thread only: the outcome of a shown advert must arrive there too, since the
// service's report touches the store and sends a request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qemo {

class IAdsSdk {
 public:
  // The SDK's outcomes of a shown advert.
  enum class Outcome : int32_t { Failed = 0, Skipped = 1, Finished = 2 };
  using ShowAnswer = std::function<void(Outcome outcome)>;

  virtual ~IAdsSdk() = default;

  // Before any other call. gameId names the advert account's game; never a credential.
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  // Whether an advert of the default placement can be shown now.
  virtual bool IsReady() = 0;
  // Shows an advert of the placement; the answer comes once, on the main thread, with
  // the outcome (also when the advert cannot be shown: Failed).
  virtual void Show(const std::string& placementId, ShowAnswer answer) = 0;
};

}  // namespace qemo
