#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

namespace fluzz {

// The chosen language code ("en" or "zhTw"), remembered in the string preference "lang".
// Not kept in the type registry: the class holds its own process-wide instance.
class LanguageService {
 public:
  static LanguageService& instance() {
    static LanguageService shared;
    return shared;
  }
  LanguageService(const LanguageService&) = delete;
  LanguageService& operator=(const LanguageService&) = delete;

  // getCurrentLanguage() once.
  QCoro::Task<> initialize();
  // The held code; the first call reads the preference "lang" ("zhTw" when absent).
  QCoro::Task<QString> getCurrentLanguage();
  // Holds `code` and queues it as the preference "lang" when it differs from the held code.
  QCoro::Task<> setLanguage(QString code);

  // Forgets the held code, so the next ask reads the preference again (a fresh run in tests).
  void forgetForTests() { _current.reset(); }

 private:
  LanguageService() = default;
  std::optional<QString> _current;
};

}  // namespace fluzz
