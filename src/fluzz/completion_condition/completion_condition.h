#pragma once

// When a behaviour state is over. Each state object owns one condition for its one stay.

#include <QtGlobal>
#include <optional>

#include "model/fluzz_part.h"

namespace fluzz {

class Fluzz;

class CompletionCondition {
 public:
  virtual ~CompletionCondition() = default;
  virtual bool isComplete(Fluzz& fluzz) = 0;
  // Seconds left for timed conditions; 0 for every other kind.
  virtual double remainingDuration() const { return 0; }
};

// Over once the time since construction, truncated to whole seconds, reaches `duration`
// (drawn uniformly from [minDuration, maxDuration) when the state object is built). So 1.5 s
// completes after 2 s and 2.3 s after 3 s. Time is the process clock (Clock::instance()).
class TimedCompletionCondition : public CompletionCondition {
 public:
  explicit TimedCompletionCondition(double minDuration = 2, double maxDuration = 5);
  bool isComplete(Fluzz& fluzz) override;
  double remainingDuration() const override { return getRemainingDuration(); }
  // duration − elapsed whole milliseconds / 1000, or 0 when that is not positive.
  double getRemainingDuration() const;
  double duration() const { return _duration; }

 private:
  double _duration;
  qint64 _startTimeMs;
};

// Over when the state's tracked animations have all played once (no part type), or when the
// given part's track 0 has.
class AnimationCompleteCondition : public CompletionCondition {
 public:
  explicit AnimationCompleteCondition(std::optional<FluzzPartType> partType = std::nullopt)
      : _partType(partType) {}
  bool isComplete(Fluzz& fluzz) override;
  std::optional<FluzzPartType> partType() const { return _partType; }

 private:
  std::optional<FluzzPartType> _partType;
};

// Never over: the state is left only by a direct change.
class NothingCompletionCondition : public CompletionCondition {
 public:
  bool isComplete(Fluzz&) override { return false; }
};

}  // namespace fluzz
