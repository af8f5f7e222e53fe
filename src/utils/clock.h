#pragma once

#include <QDateTime>
#include <memory>

namespace fluzz {

// The local wall clock. The program asks `Clock::instance()` for "now"; tests install a
// ManualClock to step time by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  // Milliseconds since the epoch. The system clock answers without building a local date (which
  // reads the time zone each time); the frame loop asks several times a frame.
  virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

  static Clock& instance();
  // Replaces the process clock; pass nullptr to go back to the system clock.
  static void install(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0))) {
    set(std::move(start));
  }
  QDateTime now() const override { return _now; }
  // Kept with the date: a local date reads the time zone to answer it.
  qint64 nowMs() const override { return _ms; }
  void set(QDateTime t) {
    _now = std::move(t);
    _ms = _now.toMSecsSinceEpoch();
  }
  void advanceMs(qint64 ms) { set(_now.addMSecs(ms)); }
  void advanceSeconds(double s) { advanceMs(static_cast<qint64>(s * 1000.0)); }

 private:
  QDateTime _now;
  qint64 _ms = 0;
};

}  // namespace fluzz
