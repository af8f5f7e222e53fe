#pragma once

#include <string>
#include <vector>

namespace assetgen {

// One per-part animation of an action set: the animation name and whether it loops.
struct PartAnim {
  std::string name;
  bool loop = true;
};

// A named animation set, as written to "/Fluzz_Action.json".
struct ActionSet {
  std::string name;
  PartAnim body, face, mood, effectTop, effectBot, talk, appear, food, poo;
};

// One pet design, as written to "/Fluzz_Info.json" (skeleton names; empty = no such part).
struct Design {
  std::string id;
  std::string nameEn, nameZh;
  std::string body, face, mask, hat, clothes, back, backHierarchy, propR, accTop, accBody, accBot;
};

const std::vector<ActionSet>& actionSets();
const std::vector<Design>& designs();

// Part library: every skeleton name of each kind that designs may use.
struct BodyStyle {
  std::string name;
  int shape;        // index into the body shapes
  unsigned colour;  // 0xRRGGBB
};
const std::vector<BodyStyle>& bodyStyles();
const std::vector<std::string>& faceNames();
const std::vector<std::string>& maskNames();
const std::vector<std::string>& hatNames();
const std::vector<std::string>& clothesNames();
struct BackStyle {
  std::string name;
  std::string hierarchy;  // "0" behind the body, "1" in front of the face
};
const std::vector<BackStyle>& backStyles();
const std::vector<std::string>& propNames();
const std::vector<std::string>& accTopNames();
const std::vector<std::string>& accBodyNames();
const std::vector<std::string>& accBotNames();

// Shared parts every design carries.
inline const std::string kMood = "fluzz_mood";
inline const std::string kEfxBot = "fluzz_efx_bot";
inline const std::string kEfxTop = "fluzz_efx_top";
inline const std::string kEfxAppear = "efx_fluzz_appears_01";
inline const std::string kTalk = "char_talk";
inline const std::string kFood = "fluzz_food";
inline const std::string kPoo = "fluzz_poo";

// Animation names used by the states directly (not through action sets).
inline const std::string kHandAnim = "hand_prop_r_01";
inline const std::string kHungryBody = "idle_basic";
inline const std::string kHungryFace = "basic";
inline const std::string kBaseAnim = "animation";
inline const std::string kFlipAnim = "flip_h";
inline const std::string kHideAll = "hide_all";
inline const std::string kRecycleEvent = "fluzo";

}  // namespace assetgen
