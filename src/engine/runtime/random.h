// The one source of every random choice the client makes, so that a test can seed it or
// put its own choices in. By default a Mersenne twister seeded from the system's entropy.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace qemo::engine {

class Random {
 public:
  // A choice from minInclusive to maxExclusive - 1; minInclusive when the range is empty.
  using Source = std::function<int(int minInclusive, int maxExclusive)>;

  static int Range(int minInclusive, int maxExclusive);
  // The default source again, seeded so that its choices repeat.
  static void Seed(uint32_t seed);
  // Replaces the source; an empty one restores the default source (unseeded).
  static void SetSource(Source source);
};

}  // namespace qemo::engine
