#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>

namespace fluzz {

// Behaviour and game parameters: the first element of "/Game_Parameter.json". Times are in
// seconds, probabilities are weights, speeds and radii in world units as the behaviours use them.
struct GameParameter {
  qint64 idleTimeMin = 0;
  qint64 idleTimeMax = 0;
  qint64 hungryProbability = 0;
  qint64 pooProbability = 0;
  qint64 idleProbability = 0;
  qint64 walkProbability = 0;
  qint64 runProbability = 0;
  qint64 wildProbability = 0;
  qint64 walkSpeed = 0;
  qint64 runSpeed = 0;
  qint64 wildSpeed = 0;
  qint64 walkRadius = 0;
  qint64 runRadius = 0;
  qint64 wildRadius = 0;
  qint64 stayActionNumberMax = 0;
  qint64 stayActionDuration = 0;
  qint64 displayCharacterMaxNumber = 0;
  qint64 countGameTimeInterval = 0;
  qint64 maxGachaCount = 0;

  // Every key is a required integer; throws FormatError on the first broken one.
  static GameParameter fromJson(const nlohmann::json& element);
};

}  // namespace fluzz
