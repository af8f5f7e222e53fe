/*
 * Keeps the event loop alive when a handler throws and turns termination signals into a normal
 * quit. The signal handler writes one byte to a socket pair, and a notifier on the other end calls
 * quit from the event loop, outside signal context.
 */
#include "app/fluzz_application.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>

#include "utils/async.h"
#include "utils/error_record.h"

namespace fluzz {
namespace {
// The -1 marks the pair as not created; once it is, a second set-up call returns early.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  char byte = 1;
  // Only async-signal-safe work here: wake the event loop through the pipe.
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
}
}  // namespace

FluzzApplication::FluzzApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool FluzzApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleToolkitError(QStringLiteral("Qt"), errorText(std::current_exception()));
    return false;
  }
}

void FluzzApplication::quitOnTerminationSignals() {
  if (g_signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [] {
    char byte;
    [[maybe_unused]] auto n = ::read(g_signalPipe[0], &byte, 1);
    QCoreApplication::quit();
  });
  // Installed last, so the write end exists when the first signal comes. A signal that arrives
  // before exec() waits in the socket until the loop runs.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace fluzz
