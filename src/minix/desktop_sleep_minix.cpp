/*
 * Tells the owner when the desktop goes to sleep and wakes, using logind's signal on the system
 * bus. The signal's boolean is turned into text, the text into a state, and the state picks one of
 * the two stored handlers. Nothing is heard until setWindowStateHandler has been called.
 */
#include "minix/desktop_sleep_minix.h"

#include <QDBusConnection>

#include "utils/log.h"

namespace fluzz {

DesktopSleepState desktopSleepStateFromText(const QString& text) {
  if (text.contains(QLatin1String("sleep"))) return DesktopSleepState::sleep;
  if (text.contains(QLatin1String("woke"))) return DesktopSleepState::wokeUp;
  if (text.contains(QLatin1String("terminate"))) return DesktopSleepState::terminate;
  return DesktopSleepState::nothing;
}

DesktopSleepMinix::DesktopSleepMinix(QObject* parent) : QObject(parent) {}

void DesktopSleepMinix::setWindowStateHandler(std::function<void()> onSleep, std::function<void()> onWokeUp) {
  _onSleep = std::move(onSleep);
  _onWokeUp = std::move(onWokeUp);
  // A later call replaces the handlers but keeps the one subscription, so a signal is not
  // delivered twice. After a failed attempt the flag is still false and the next call tries again.
  if (_listening) return;
  QDBusConnection bus = QDBusConnection::systemBus();
  _listening =
      bus.isConnected() &&
      bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                  QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                  SLOT(prepareForSleep(bool)));
  if (!_listening) logConsole(QStringLiteral("desktop sleep notifications unavailable (no system bus)"));
}

void DesktopSleepMinix::onWindowsSleep(const std::optional<QString>& text) {
  if (!text) return;
  switch (desktopSleepStateFromText(*text)) {
    case DesktopSleepState::sleep:
      if (_onSleep) _onSleep();
      break;
    case DesktopSleepState::wokeUp:
      if (_onWokeUp) _onWokeUp();
      break;
    // Recognised, but neither handler is called for it.
    case DesktopSleepState::terminate:
    case DesktopSleepState::nothing:
      break;
  }
}

void DesktopSleepMinix::prepareForSleep(bool sleeping) {
  // The texts must suit desktopSleepStateFromText: "woke up" contains "woke" and not "sleep",
  // which is tested first.
  onWindowsSleep(sleeping ? QStringLiteral("sleep") : QStringLiteral("woke up"));
}

}  // namespace fluzz
