#include "app/fluzz_application.h"
#include "app/host.h"
#include "utils/async.h"

int main(int argc, char** argv) {
  fluzz::FluzzApplication application(argc, argv);
  fluzz::FluzzApplication::setApplicationName(QStringLiteral("fluzz"));
  fluzz::FluzzApplication::setOrganizationName(QStringLiteral("fluzz"));
  fluzz::FluzzApplication::setApplicationVersion(QStringLiteral(FLUZZ_VERSION));
  application.quitOnTerminationSignals();

  fluzz::Host host;
  fluzz::fireAndForget(host.start());
  return fluzz::FluzzApplication::exec();
}
