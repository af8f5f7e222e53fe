/*
 * Asks the kernel for its release on every call, keeping nothing cached.
 */
#include "platform_version.h"

#include <sys/utsname.h>

namespace pane_control {

std::string platformVersion() {
  utsname info{};
  if (uname(&info) != 0) return "Linux";
  return std::string("Linux ") + info.release;
}

}  // namespace pane_control
