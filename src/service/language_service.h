#pragma once

namespace fluzz {

// Not kept in the type registry: the class holds its own process-wide instance.
class LanguageService {
 public:
  static LanguageService& instance() {
    static LanguageService shared;
    return shared;
  }
  LanguageService(const LanguageService&) = delete;
  LanguageService& operator=(const LanguageService&) = delete;

 private:
  LanguageService() = default;
};

}  // namespace fluzz
