#include <cstdio>
#include <cstring>

#include "app/fluzz_application.h"
#include "app/host.h"
#include "utils/async.h"

int main(int argc, char** argv) {
  // Answered before the toolkit starts, so it works without a display (packaging checks, scripts).
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("fluzz %s\n", FLUZZ_VERSION);
      return 0;
    }
  }

  fluzz::FluzzApplication application(argc, argv);
  fluzz::FluzzApplication::setApplicationName(QStringLiteral("fluzz"));
  fluzz::FluzzApplication::setOrganizationName(QStringLiteral("fluzz"));
  fluzz::FluzzApplication::setApplicationVersion(QStringLiteral(FLUZZ_VERSION));
  // Ties the window to the installed desktop entry (the Wayland app id, the taskbar icon).
  fluzz::FluzzApplication::setDesktopFileName(QStringLiteral(FLUZZ_APP_ID));
  application.quitOnTerminationSignals();

  fluzz::Host host;
  fluzz::fireAndForget(host.start());
  return fluzz::FluzzApplication::exec();
}
