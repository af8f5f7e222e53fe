/*
 * Decides when a state's stay ends: timed conditions compare the process clock with a random
 * duration fixed at construction, animation conditions ask the pet's animation tracks.
 */
#include "fluzz/completion_condition/completion_condition.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_animation.h"
#include "utils/clock.h"
#include "utils/random.h"

namespace fluzz {

TimedCompletionCondition::TimedCompletionCondition(double minDuration, double maxDuration)
    : _duration(minDuration + Random().nextDouble() * (maxDuration - minDuration)),
      _startTimeMs(Clock::instance().nowMs()) {}

bool TimedCompletionCondition::isComplete(Fluzz&) {
  const qint64 wholeSeconds = (Clock::instance().nowMs() - _startTimeMs) / 1000;
  return static_cast<double>(wholeSeconds) >= _duration;
}

double TimedCompletionCondition::getRemainingDuration() const {
  // Fractions count here, unlike in isComplete: with a duration of 2.3 s this gives 0 after 2.5 s,
  // though the condition completes only at 3 s.
  const double left = _duration - static_cast<double>(Clock::instance().nowMs() - _startTimeMs) / 1000.0;
  return left > 0 ? left : 0;
}

bool AnimationCompleteCondition::isComplete(Fluzz& fluzz) {
  if (!_partType) return fluzz.animation().isAllAnimationComplete();
  return fluzz.animation().isAnimationComplete(*_partType);
}

}  // namespace fluzz
