#pragma once

#include <string>

namespace pane_control {

// "Linux " followed by the running kernel's release (uname), e.g. "Linux 6.1.0-18-amd64":
// the honest counterpart of the Windows "Windows 10+" answer. Just "Linux" if uname fails.
std::string platformVersion();

}  // namespace pane_control
