#include "platform_version.h"

#include <windows.h>

namespace pane_control {
namespace {

// True when the running system's major, minor and service-pack versions are at least these,
// compared in that order of significance.
bool isAtLeast(WORD major, WORD minor, WORD servicePack) {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof(wanted);
  wanted.dwMajorVersion = major;
  wanted.dwMinorVersion = minor;
  wanted.wServicePackMajor = servicePack;
  DWORDLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) !=
         FALSE;
}

}  // namespace

std::string platformVersion() {
  std::string version = "Windows ";
  if (isAtLeast(10, 0, 0)) {
    version += "10+";
  } else if (isAtLeast(6, 2, 0)) {
    version += "8";
  } else if (isAtLeast(6, 1, 0)) {
    version += "7";
  }
  return version;
}

}  // namespace pane_control
