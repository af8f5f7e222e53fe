#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class SettingPageDataService {
 public:
  SettingPageDataService() = default;
  SettingPageDataService(const SettingPageDataService&) = delete;
  SettingPageDataService& operator=(const SettingPageDataService&) = delete;
};

}  // namespace fluzz
