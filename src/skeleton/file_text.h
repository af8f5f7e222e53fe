#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fluzz::skeleton {

// The runtime's file names are UTF-8 on every platform. A std::string given to a file stream or
// to std::filesystem::path directly is taken in the system's narrow encoding instead (the ANSI
// code page on Windows), which garbles names outside ASCII; this path keeps every character.
std::filesystem::path pathFromUtf8(const std::string& utf8Path);

// The whole content of the file, or nullopt when it cannot be opened or read.
std::optional<std::string> readFileText(const std::string& utf8Path);

}  // namespace fluzz::skeleton
