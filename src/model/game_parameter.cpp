/*
 * Fills the behaviour parameters from one JSON object, reading each key as a mandatory integer.
 * The zero defaults of the struct therefore survive parsing only where the JSON itself holds a
 * zero. Keys are read in the order written, and the first broken one throws, so an error names a
 * single key even when several are wrong.
 */
#include "model/game_parameter.h"

#include "model/json_rules.h"

namespace fluzz {

GameParameter GameParameter::fromJson(const nlohmann::json& e) {
  using json_rules::requiredInt;
  json_rules::requireObject(e, "GameParameter element");
  GameParameter r;
  // The key texts are the contract with the catalog; renaming a member does not change what is
  // read.
  r.idleTimeMin = requiredInt(e, "idleTimeMin");
  r.idleTimeMax = requiredInt(e, "idleTimeMax");
  r.hungryProbability = requiredInt(e, "hungryProbability");
  r.pooProbability = requiredInt(e, "pooProbability");
  r.idleProbability = requiredInt(e, "idleProbability");
  r.walkProbability = requiredInt(e, "walkProbability");
  r.runProbability = requiredInt(e, "runProbability");
  r.wildProbability = requiredInt(e, "wildProbability");
  r.walkSpeed = requiredInt(e, "walkSpeed");
  r.runSpeed = requiredInt(e, "runSpeed");
  r.wildSpeed = requiredInt(e, "wildSpeed");
  r.walkRadius = requiredInt(e, "walkRadius");
  r.runRadius = requiredInt(e, "runRadius");
  r.wildRadius = requiredInt(e, "wildRadius");
  r.stayActionNumberMax = requiredInt(e, "stayActionNumberMax");
  r.stayActionDuration = requiredInt(e, "stayActionDuration");
  r.displayCharacterMaxNumber = requiredInt(e, "displayCharacterMaxNumber");
  r.countGameTimeInterval = requiredInt(e, "countGameTimeInterval");
  r.maxGachaCount = requiredInt(e, "maxGachaCount");
  return r;
}

}  // namespace fluzz
