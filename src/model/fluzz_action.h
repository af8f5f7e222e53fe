#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "model/fluzz_part.h"

namespace fluzz {

// The animation one part plays in an action set, and whether it loops.
struct PartAnimation {
  QString animation;
  bool loop = false;
};

// One named animation set, an element of "/Fluzz_Action.json".
struct FluzzAction {
  QString actionName;
  PartAnimation body, face, mood, effectTop, effectBot, talk, appear, food, poo;

  // The animation of the part type that plays it (body, face, mood, efxTop, efxBot, charTalk,
  // efxAppear, food, poo); none for the other part types.
  std::optional<PartAnimation> forPart(FluzzPartType type) const;

  // Throws FormatError on the first broken field rule.
  static FluzzAction fromJson(const nlohmann::json& element);
};

}  // namespace fluzz
