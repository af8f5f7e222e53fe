#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace fluzz {

// One pet design, an element of "/Fluzz_Info.json". Every field is the skeleton or animation
// name under the JSON key of the same meaning; an empty text means the part is absent.
struct FluzzInfo {
  QString id;  // pet id, e.g. "fluzz_001"; also the collection, name and restorer key
  QString name;
  QString colliderAdjust;  // kept as text, not interpreted
  QString body, bodyAnim;
  double handIndex = 0.0;
  QString face, faceAnim;
  QString faceDecoration, faceDecorationAnim;
  QString hat, hatAnim;
  QString clothes, clothesAnim;
  QString back, backHierarchy,
      backAnim;  // backHierarchy: "" no back, "0" behind the body, "1" after the face
  QString rightHandItem, rightHandItemAnim;
  QString fluzzAccTop, fluzzAccTopAnim;
  QString fluzzAccBody, fluzzAccBodyAnim;
  QString fluzzAccBot, fluzzAccBotAnim;
  QString mood, moodAnim;
  QString efxBot, efxBotAnim;
  QString efxTop, efxTopAnim;
  QString efxAppears, efxAppearsAnim;
  QString talk, talkAnim;
  QString food, foodAnim;
  QString poo, pooAnim;

  // Run-time flag, false after parsing: whether the pet was put on screen by restoring the
  // pets of the previous run.
  bool isRestore = false;

  // Throws FormatError on the first broken field rule.
  static FluzzInfo fromJson(const nlohmann::json& element);
};

}  // namespace fluzz
