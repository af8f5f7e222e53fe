#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace fluzz::test {

// Runs a task to completion on this thread's event loop and returns its value (or rethrows).
// Unlike QCoro::waitFor it also returns for tasks that completed before it started waiting.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 5000) {
  std::exception_ptr error;
  bool done = false;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  auto body = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        value = co_await std::move(task);
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
  };
  QCoro::Task<> runner = body();
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!done) throw std::runtime_error("task did not complete");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

}  // namespace fluzz::test
