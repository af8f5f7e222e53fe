/*
 * Builds a named animation set from one JSON element and tells which of its animations a part type
 * plays. Parsing fills all nine slots or throws, so a parsed record lacks none, though a name in
 * it may be an empty text.
 */
#include "model/fluzz_action.h"

#include "model/json_rules.h"

namespace fluzz {

std::optional<PartAnimation> FluzzAction::forPart(FluzzPartType type) const {
  switch (type) {
    case FluzzPartType::body:
      return body;
    case FluzzPartType::face:
      return face;
    case FluzzPartType::mood:
      return mood;
    case FluzzPartType::efxTop:
      return effectTop;
    case FluzzPartType::efxBot:
      return effectBot;
    case FluzzPartType::charTalk:
      return talk;
    case FluzzPartType::efxAppear:
      return appear;
    case FluzzPartType::food:
      return food;
    case FluzzPartType::poo:
      return poo;
    // Clothes, hat, back, the three accessory types, propR and mask have no slot in the set and
    // end here.
    default:
      return std::nullopt;
  }
}

FluzzAction FluzzAction::fromJson(const nlohmann::json& e) {
  using namespace json_rules;
  requireObject(e, "FluzzAction element");
  // The name is mandatory, the loop flag is not: a missing loop key simply gives loop = false.
  auto part = [&e](const char* key, const std::string& loopKey) {
    return PartAnimation{requiredString(e, key), textFlag(e, loopKey.c_str())};
  };
  FluzzAction r;
  r.actionName = requiredString(e, "action_name");
  r.body = part("body", "body_loop");
  r.face = part("face", "face_loop");
  r.mood = part("mood", "mood_loop");
  r.effectTop = part("effectTop", "effectTop_loop");
  r.effectBot = part("effectBot", "effectBot_loop");
  r.talk = part("talk", "talk_loop");
  r.appear = part("appear", "appear_loop");
  r.food = part("food", "food_loop");
  r.poo = part("poo", "poo_loop");
  return r;
}

}  // namespace fluzz
