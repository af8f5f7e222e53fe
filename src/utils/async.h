#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QTimer>
#include <coroutine>

namespace fluzz {

// Starts a task without waiting for it. An exception that escapes the task reaches the
// process-wide handler (logged as "平台錯誤" under "ErrorHandler") and the program goes on.
void fireAndForget(QCoro::Task<> task);

// The process-wide handler for escaped asynchronous and platform errors.
void handlePlatformError(const QString& error, const QString& stackTrace = {}) noexcept;
// The handler for errors raised inside the toolkit's own work (layout, paint, event delivery):
// logged under "ErrorHandler" as `toolkit + " 錯誤"`; nothing else happens.
void handleToolkitError(const QString& toolkit, const QString& error,
                        const QString& stackTrace = {}) noexcept;

// Resumes the awaiting coroutine on the next turn of the event loop (a 0 ms single-shot timer).
struct NextTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    QTimer::singleShot(0, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};
inline NextTurn nextTurn() {
  return {};
}

// Resumes after `ms` milliseconds of event-loop time.
struct Delay {
  int ms;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    QTimer::singleShot(ms, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};
inline Delay delayMs(int ms) {
  return {ms};
}

}  // namespace fluzz
