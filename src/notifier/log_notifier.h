#pragma once

#include <QString>
#include <QStringList>

#include "utils/change_notifier.h"

namespace fluzz {

// Every log line of the run, for log viewers. Lines are never trimmed.
class LogNotifier : public ChangeNotifier {
 public:
  static LogNotifier& instance();

  const QStringList& lines() const { return _lines; }
  // Prints the line to the console, keeps it and tells the listeners.
  void log(const QString& text);

 private:
  QStringList _lines;
};

}  // namespace fluzz
