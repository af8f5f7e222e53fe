#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace fluzz {

enum class DesktopSleepState { sleep, wokeUp, terminate, nothing };

// Reads the state from the text of a sleep notification. The checks run in this order, so a
// text holding both "sleep" and "woke" counts as sleep.
DesktopSleepState desktopSleepStateFromText(const QString& text);

// The home view's handling of desktop sleep. The platform source delivers "onWindowsSleep"
// texts: on Linux, logind's PrepareForSleep signal on the system bus ("sleep" before
// suspending, "woke up" after resuming); without a system bus nothing arrives.
class DesktopSleepMinix : public QObject {
  Q_OBJECT
 public:
  explicit DesktopSleepMinix(QObject* parent = nullptr);

  void setWindowStateHandler(std::function<void()> onSleep, std::function<void()> onWokeUp);
  // Entry point of the notification channel's "onWindowsSleep"; an absent text does nothing.
  void onWindowsSleep(const std::optional<QString>& text);

 private slots:
  void prepareForSleep(bool sleeping);

 private:
  std::function<void()> _onSleep;
  std::function<void()> _onWokeUp;
  bool _listening = false;
};

}  // namespace fluzz
