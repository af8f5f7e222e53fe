/*
 * Seeds each generator from one optional stream shared by the whole process, or from system
 * entropy when no stream is installed. After construction, values come from the object's own
 * engine, so installSeed() affects only generators made later.
 */
#include "utils/random.h"

#include <cassert>

namespace fluzz {
namespace {
std::optional<std::mt19937_64>& seedStream() {
  static std::optional<std::mt19937_64> stream;
  return stream;
}
}  // namespace

Random::Random() {
  auto& stream = seedStream();
  if (stream) {
    _engine.seed((*stream)());
  } else {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    _engine.seed(seq);
  }
}

int Random::nextInt(int maxExclusive) {
  assert(maxExclusive > 0);
  // Both bounds are inclusive, hence the minus one: nextInt(6) gives 0 to 5.
  return std::uniform_int_distribution<int>(0, maxExclusive - 1)(_engine);
}

double Random::nextDouble() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(_engine);
}

bool Random::nextBool() {
  return nextInt(2) == 1;
}

void Random::installSeed(std::optional<uint64_t> seed) {
  if (seed) {
    seedStream().emplace(*seed);
  } else {
    seedStream().reset();
  }
}

}  // namespace fluzz
