/*
 * Runs snakeCaseToCamelCase over a table of UTF-8 inputs and expected results.
 */
#include <gtest/gtest.h>

#include "utils/string_util.h"

namespace fluzz {
namespace {

TEST(SnakeCaseToCamelCase, Cases) {
  // Letters after a word's first are lowered, hence stackdown; empty parts vanish, yet _leading
  // still gains its capital.
  const std::pair<const char*, const char*> cases[] = {
      {"idle_idle_1", "idleIdle1"}, {"stackDown", "stackdown"}, {"WALK_FAST", "walkFast"},
      {"run__far_", "runFar"},      {"_leading", "Leading"},    {"", ""},
      {"a_bC_dEF", "aBcDef"},       {"drag_é_x", "dragÉX"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(snakeCaseToCamelCase(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  }
}

}  // namespace
}  // namespace fluzz
