/*
 * Prints and stores a line before notifying, so listeners already find it in lines().
 */
#include "notifier/log_notifier.h"

#include "utils/log.h"

namespace fluzz {

LogNotifier& LogNotifier::instance() {
  static LogNotifier* shared = new LogNotifier();  // process lifetime
  return *shared;
}

void LogNotifier::log(const QString& text) {
  logConsole(text);
  _lines.append(text);
  notifyListeners();
}

}  // namespace fluzz
