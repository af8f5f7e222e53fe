#pragma once

#include <string>

#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"

namespace fluzz::skeleton::test {

inline std::string dataPath(const std::string& name) {
  return std::string(FLUZZ_TEST_DATA_DIR) + "/" + name;
}

// The fixture skeleton `name` (in the test data folder) with the region-only atlas plain.atlas.txt.
inline std::shared_ptr<const SkeletonData> loadFixture(const std::string& name, float scale = 1.0f) {
  return SkeletonData::load(dataPath(name), Atlas::load(dataPath("plain.atlas.txt")), scale);
}

}  // namespace fluzz::skeleton::test
