#pragma once

#include <string>

namespace pane_control {

// "Windows " followed by "10+", "8" or "7" for the oldest of those the system is at least (just
// "Windows " on anything older). The system is asked through VerifyVersionInfoW, so a process
// without a compatibility manifest on Windows 8.1 or later is told it runs version 6.2 and
// answers "Windows 8"; the host program declares its supported versions in its manifest.
std::string platformVersion();

}  // namespace pane_control
