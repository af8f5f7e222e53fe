#pragma once

#include "skeleton_model.h"

#include <string>
#include <vector>

namespace assetgen {

// One part skeleton with where it lives under "spine/": Folder/Sub/Name.json.
struct PartFile {
  std::string folder;  // "Character", "Face", "hat", ...
  std::string sub;     // the sub-folder; the part name except for the appearance effect
  Skeleton skeleton;
};

// Geometry of a body skeleton in skeleton units (y up, origin between the feet).
struct BodyGeometry {
  double width = 0;    // body region width
  double height = 0;   // body region height (ears included)
  double headTop = 0;  // top of the head where hats sit
  double faceY = 0;    // face centre
};
BodyGeometry bodyGeometry(int shape);

std::vector<PartFile> buildBodies();
std::vector<PartFile> buildFaces();
std::vector<PartFile> buildWearables();    // clothes, hats, masks, backs, items, accessories
std::vector<PartFile> buildSharedParts();  // mood, effects, appearance, bubble, food, droppings
std::vector<PartFile> buildAllPetParts();

// Every animation keys every bone property, slot attachment and colour that any animation of
// the skeleton keys, so switching animations never leaves a previous pose behind.
void completeAnimations(Skeleton& skeleton);

// Small animation-writing helpers shared by the part builders.
namespace anim {
void cyc(Animation& a, const std::string& bone, const std::string& kind, double period,
         const std::vector<std::vector<double>>& values, double start = 0);
void seq(Animation& a, const std::string& bone, const std::string& kind,
         const std::vector<std::pair<double, std::vector<double>>>& pairs, Ease ease = Ease::smooth);
void show(Animation& a, const std::string& slot, const std::vector<std::pair<double, std::string>>& keys);
void alpha(Animation& a, const std::string& slot, const std::vector<std::pair<double, double>>& keys);
}  // namespace anim

}  // namespace assetgen
