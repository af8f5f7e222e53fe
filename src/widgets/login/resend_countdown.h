#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace fluzz {

// The wait before a key may be sent again: once a second, while seconds are left, one is
// taken off; on the tick after the count has reached 0 resending becomes possible and the
// count stops. Seconds are measured on the process clock (Clock::instance()), so a test steps
// them with a manual clock and `poll()`; a stalled event loop catches up on its next tick.
class ResendCountdown : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSeconds = 60;
  static constexpr qint64 kTickMs = 1000;

  // `changed` runs after every change of the seconds left or of canResend.
  explicit ResendCountdown(std::function<void()> changed, QObject* parent = nullptr);

  int secondsLeft() const { return _secondsLeft; }
  bool canResend() const { return _canResend; }
  bool isRunning() const { return _running; }

  // Sets the seconds left to 60 and starts counting (again).
  void restart();
  // Stops counting; the seconds left and canResend stay as they are.
  void stop();
  // Resending was asked for: canResend = false until the count runs out again.
  void setCanResend(bool value);
  // Runs the ticks that are due by the process clock.
  void poll();

 private:
  void tick();
  void arm();

  std::function<void()> _changed;
  QTimer _wake;
  int _secondsLeft = kSeconds;
  bool _canResend = false;
  bool _running = false;
  qint64 _nextTickMs = 0;
};

}  // namespace fluzz
