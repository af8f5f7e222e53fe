#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class SharedPreferencesService {
 public:
  SharedPreferencesService() = default;
  SharedPreferencesService(const SharedPreferencesService&) = delete;
  SharedPreferencesService& operator=(const SharedPreferencesService&) = delete;
};

}  // namespace fluzz
