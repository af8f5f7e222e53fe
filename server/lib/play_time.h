#pragma once

#include <cstdint>
#include <string>

#include "lib/catalog.h"

namespace fluzz::server {

// The play-time fields of one player, as stored.
struct PlayState {
  int64_t gachaCount = 0;         // tickets held
  int64_t accumulateMinutes = 0;  // play minutes counted so far (never reset)
  int64_t lastIncrGacha = 0;      // accumulateMinutes at the last ticket
  int64_t lastAccumulateId = 0;   // Game_Time id whose period the next ticket needs
  int64_t lastCountAt = 0;        // server Unix seconds up to which play time has been counted
};

struct CountOutcome {
  bool counted = false;  // some minutes were added
  int64_t addedMinutes = 0;
  int64_t grantedTickets = 0;
  std::string message;
};

// One count request at server time `now` (Unix seconds):
// - a player at the ticket limit counts nothing, and the time spent there is not carried over;
// - otherwise the whole minutes since `lastCountAt` are added, at most countGameTimeInterval; when
//   the cap applies the remainder is dropped, otherwise the part of a minute not yet counted is
//   kept for the next request;
// - while the count reaches lastIncrGacha + period(lastAccumulateId) and the limit allows, a
//   ticket is granted, lastIncrGacha moves up by that period and lastAccumulateId moves to the
//   next Game_Time id (the last id repeats).
CountOutcome applyCount(PlayState& state, int64_t now, const Catalog& catalog);

}  // namespace fluzz::server
