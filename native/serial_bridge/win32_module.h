#pragma once

// Windows only: where a loaded module's file lives.

#include <windows.h>

#include <filesystem>
#include <string>

namespace serial_bridge {

// The folder holding the module's file; empty when it cannot be told.
inline std::filesystem::path moduleDirectory(HMODULE module) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);  // the name was cut off: try a larger buffer
  }
}

}  // namespace serial_bridge
