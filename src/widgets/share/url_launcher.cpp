/*
 * Passes strictly parsed web addresses to one replaceable launcher shared by the whole process;
 * launchAddress turns a refusal into an exception.
 */
#include "widgets/share/url_launcher.h"

#include <QDesktopServices>
#include <stdexcept>

namespace fluzz {

UrlLauncher& urlLauncher() {
  static UrlLauncher launcher = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return launcher;
}

bool launchUrl(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // QUrl lowercases the scheme while parsing, so "HTTPS" passes too.
  const bool web =
      url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
  return web && urlLauncher()(url);
}

void launchAddress(const QString& address) {
  if (!launchUrl(address)) throw std::runtime_error(("Could not launch " + address).toStdString());
}

}  // namespace fluzz
