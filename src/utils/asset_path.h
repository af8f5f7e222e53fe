#pragma once

#include <QString>

namespace fluzz {

// Where bundled files ("assets/images/...", "sounds/...") live: the executable's folder, or
// the folder named by the environment variable FLUZZ_ASSET_DIR when it is set.
QString assetRoot();
// The absolute path of a bundled file given by its relative name, e.g. "assets/images/x.png".
QString assetPath(const QString& relative);

}  // namespace fluzz
