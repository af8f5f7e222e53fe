#pragma once

// The run's Wine prefix, shared by every case of this program: booting a prefix takes tens of
// seconds, so it is made once, in a fresh temporary folder, and removed at the end.

#include <filesystem>
#include <string>
#include <vector>

namespace fluzz::test {

// Lower-case hex digits of the bytes, as `reg add` takes REG_BINARY data and the probes print it.
std::string hexOf(const std::vector<unsigned char>& bytes);

// The Windows path of a file of this machine, through Wine's drive for the root folder.
std::string windowsPath(const std::filesystem::path& path);

}  // namespace fluzz::test
