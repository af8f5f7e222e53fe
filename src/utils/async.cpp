/*
 * Lets detached tasks run without an awaiting caller: a wrapper coroutine awaits the task and
 * turns whatever escapes it into text for the log. The handlers swallow their own failures too.
 */
#include "utils/async.h"

#include "utils/error_record.h"
#include "utils/log.h"

namespace fluzz {
namespace {
// Takes the task by value so that this coroutine's frame owns it; a reference would dangle once
// fireAndForget returns.
QCoro::Task<> guarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    handlePlatformError(errorText(std::current_exception()));
  }
}
}  // namespace

void fireAndForget(QCoro::Task<> task) {
  // The guard starts at once and keeps itself alive until the task ends.
  auto guard = guarded(std::move(task));
  (void)guard;
}

void handlePlatformError(const QString& error, const QString& stackTrace) noexcept {
  try {
    QString line = QStringLiteral("平台錯誤 ") + error;
    if (!stackTrace.isEmpty()) line += QLatin1Char('\n') + stackTrace;
    logNamed(QStringLiteral("ErrorHandler"), line);
  } catch (...) {
  }
}

void handleToolkitError(const QString& toolkit, const QString& error, const QString& stackTrace) noexcept {
  try {
    QString line = toolkit + QStringLiteral(" 錯誤 ") + error;
    if (!stackTrace.isEmpty()) line += QLatin1Char('\n') + stackTrace;
    logNamed(QStringLiteral("ErrorHandler"), line);
  } catch (...) {
  }
}

}  // namespace fluzz
