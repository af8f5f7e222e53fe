#pragma once

#include "pet_parts.h"

#include <vector>

namespace assetgen {

// Skeletons of the screens under "assets/spine/": the reveal camera and its effect, the
// achievement emblem and the pointing hand. `sub` is the folder under assets/spine.
std::vector<PartFile> buildUiSkeletons();

}  // namespace assetgen
