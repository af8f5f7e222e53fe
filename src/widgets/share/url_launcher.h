#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace fluzz {

// Opens an address in the default browser; answers whether the desktop took it. Replaceable
// for tests (which must not start a browser).
using UrlLauncher = std::function<bool(const QUrl&)>;
UrlLauncher& urlLauncher();

// Hands `address` to the browser as a web URL (http or https); answers whether it could.
bool launchUrl(const QString& address);
// Hands `address` to the browser as a URL (never through a shell). Fails with
// std::runtime_error("Could not launch " + address) when the browser cannot be opened.
void launchAddress(const QString& address);

}  // namespace fluzz
