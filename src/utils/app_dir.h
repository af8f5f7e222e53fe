#pragma once

#include <QString>

namespace fluzz {

// The application support directory (created if missing): QStandardPaths' AppDataLocation,
// or the folder named by FLUZZ_APP_DIR when set (tests and side-by-side installs).
QString applicationSupportDirectory();

}  // namespace fluzz
