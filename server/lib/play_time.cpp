/*
 * Turns the time since the last count into whole minutes and the minutes into tickets, changing
 * the caller's state in place.
 */
#include "lib/play_time.h"

namespace fluzz::server {

CountOutcome applyCount(PlayState& state, int64_t now, const Catalog& catalog) {
  CountOutcome outcome;
  if (now < state.lastCountAt) state.lastCountAt = now;  // the clock went back: restart from here
  if (state.gachaCount >= catalog.maxGachaCount) {
    state.lastCountAt = now;
    outcome.message = "ticket limit reached";
    return outcome;
  }
  const int64_t cap = catalog.countGameTimeInterval;
  int64_t minutes = (now - state.lastCountAt) / 60;
  if (minutes >= cap) {
    minutes = cap;
    state.lastCountAt = now;
  } else {
    // At 150 elapsed seconds and a cap above 2, this moves 120 seconds on and leaves 30 for the
    // next request.
    state.lastCountAt += minutes * 60;
  }
  if (minutes <= 0) {
    outcome.message = "less than a minute since the last count";
    return outcome;
  }
  state.accumulateMinutes += minutes;
  outcome.counted = true;
  outcome.addedMinutes = minutes;
  while (state.gachaCount < catalog.maxGachaCount) {
    int64_t period = catalog.periodOf(state.lastAccumulateId);
    // A period of zero or less must stop here, or the loop would grant tickets up to the limit
    // without any play.
    if (period <= 0 || state.accumulateMinutes < state.lastIncrGacha + period) break;
    state.gachaCount += 1;
    state.lastIncrGacha += period;
    state.lastAccumulateId = catalog.nextGameTimeId(state.lastAccumulateId);
    outcome.grantedTickets += 1;
  }
  return outcome;
}

}  // namespace fluzz::server
