#pragma once

// Puts the generated content tree (what the content generator writes and the local server
// serves) in place for running the game without the start-up flow: the sandbox, tests and
// benchmarks. Unpacks the skeleton archive into the application support directory and loads
// the pet, action and parameter catalogs into their services.

#include <QString>

namespace fluzz {

struct DevContent {
  // `contentDir` holds tables/1.0.0/*.json and addressable/1.0.0/spine.zip. The archive is
  // unpacked once per support directory. Throws std::runtime_error naming what is missing.
  static void install(const QString& contentDir);
  // Gives the achievement service a fresh condition so pets can report without a sign-in.
  static void startLocalAchievements();
};

}  // namespace fluzz
