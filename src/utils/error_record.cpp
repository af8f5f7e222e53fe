/*
 * Funnels the three forms of a caught error into the text overload, the only one that writes to
 * the log. An exception pointer is first turned into text by errorText.
 */
#include "utils/error_record.h"

#include "utils/log.h"

namespace fluzz {

void recordError(const QString& error, const QString& stackTrace) noexcept {
  try {
    QString line = QStringLiteral("錯誤: ") + error;
    if (!stackTrace.isEmpty()) line += QLatin1Char('\n') + stackTrace;
    logNamed(QStringLiteral("ErrorRecord"), line);
  } catch (...) {
    // Recording must never add a failure of its own.
  }
}

void recordError(const std::exception& error, const QString& stackTrace) noexcept {
  recordError(QString::fromUtf8(error.what()), stackTrace);
}

void recordError(std::exception_ptr error, const QString& stackTrace) noexcept {
  recordError(errorText(error), stackTrace);
}

QString errorText(std::exception_ptr error) noexcept {
  try {
    // Rethrowing gives access to the stored exception's type; a null pointer skips it and yields
    // an empty text.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
  return {};
}

}  // namespace fluzz
