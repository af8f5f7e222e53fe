#pragma once

#include <QString>
#include <filesystem>

namespace fluzz {

// A Qt file name as a std::filesystem path with every character kept. Built from UTF-16, so it
// does not pass through the system's narrow encoding (the ANSI code page on Windows), which
// cannot hold most names outside ASCII.
inline std::filesystem::path fileSystemPath(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

}  // namespace fluzz
