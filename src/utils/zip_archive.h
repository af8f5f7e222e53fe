#pragma once

#include <QString>

namespace fluzz {

// Unpacks every entry of a zip file under `destination` (created when missing). Entries whose
// names would land outside it (absolute paths, ".." parts) are refused: the whole unpack fails
// before anything of such an entry is written. Throws std::runtime_error naming the archive and
// the entry on any failure.
void unpackZip(const QString& zipPath, const QString& destination);

}  // namespace fluzz
