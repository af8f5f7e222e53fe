#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class SettingService {
 public:
  SettingService() = default;
  SettingService(const SettingService&) = delete;
  SettingService& operator=(const SettingService&) = delete;
};

}  // namespace fluzz
