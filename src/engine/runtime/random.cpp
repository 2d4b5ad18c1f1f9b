/*
 * Range asks one process-wide source for a value and clamps the answer, while Seed and SetSource
 * replace that source for later calls.
 */
#include "engine/runtime/random.h"

#include <random>
#include <utility>

namespace qemo::engine {

namespace {

std::mt19937& Twister() {
  static std::mt19937 twister{std::random_device{}()};
  return twister;
}

int TwisterRange(int minInclusive, int maxExclusive) {
  // A single-value range is answered without a draw, so it does not advance the twister. The
  // distribution includes both ends, hence the - 1: (0, 3) yields 0, 1 or 2.
  if (maxExclusive <= minInclusive + 1) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Twister());
}

Random::Source& Current() {
  static Random::Source source = TwisterRange;
  return source;
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const int value = Current()(minInclusive, maxExclusive);
  // A source that strays outside the range is held to it.
  if (value < minInclusive) return minInclusive;
  if (value >= maxExclusive) return maxExclusive - 1;
  return value;
}

void Random::Seed(uint32_t seed) {
  Twister().seed(seed);
  Current() = TwisterRange;
}

void Random::SetSource(Source source) { Current() = source ? std::move(source) : Source(TwisterRange); }

}  // namespace qemo::engine
