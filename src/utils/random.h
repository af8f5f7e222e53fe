#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace fluzz {

// A random generator for one choice. Every `Random` is freshly seeded from the system's
// entropy source, unless a test has installed a seed: then generators are seeded one after
// the other from a stream started at that seed, so a scripted run repeats exactly.
class Random {
 public:
  Random();

  // Uniform integer in [0, maxExclusive); maxExclusive must be positive.
  int nextInt(int maxExclusive);
  // Uniform real in [0, 1).
  double nextDouble();
  bool nextBool();

  static void installSeed(std::optional<uint64_t> seed);

 private:
  std::mt19937_64 _engine;
};

}  // namespace fluzz
