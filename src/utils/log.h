#pragma once

#include <QString>

namespace fluzz {

// A developer-log line under a name ("SharedPreferences", "ErrorRecord", ...). The name is the
// Qt logging category, so lines can be filtered with QT_LOGGING_RULES. Never pass secrets.
void logNamed(const QString& name, const QString& text);

// A plain console line.
void logConsole(const QString& text);

}  // namespace fluzz
