/*
 * Counts down on clock deadlines rather than on timer firings: restart() sets the first deadline,
 * arm() sleeps until it, and poll() runs the ticks that are due and arms again.
 */
#include "widgets/login/resend_countdown.h"

#include <algorithm>

#include "utils/clock.h"

namespace fluzz {

ResendCountdown::ResendCountdown(std::function<void()> changed, QObject* parent)
    : QObject(parent), _changed(std::move(changed)) {
  _wake.setSingleShot(true);
  _wake.setTimerType(Qt::PreciseTimer);
  connect(&_wake, &QTimer::timeout, this, &ResendCountdown::poll);
}

// Leaves canResend alone; the caller clears it with setCanResend(false).
void ResendCountdown::restart() {
  _secondsLeft = kSeconds;
  _running = true;
  _nextTickMs = Clock::instance().nowMs() + kTickMs;
  arm();
  if (_changed) _changed();
}

void ResendCountdown::stop() {
  _running = false;
  _wake.stop();
}

void ResendCountdown::setCanResend(bool value) {
  if (_canResend == value) return;
  _canResend = value;
  if (_changed) _changed();
}

void ResendCountdown::poll() {
  while (_running && Clock::instance().nowMs() >= _nextTickMs) {
    // Advanced before tick(), so a restart() from the callback keeps its own deadline. With a
    // deadline of 1000 and the clock at 3500, three ticks run and the next is due at 4000.
    _nextTickMs += kTickMs;
    tick();
  }
  if (_running) arm();
}

void ResendCountdown::tick() {
  if (_secondsLeft > 0) {
    --_secondsLeft;
  } else {
    _canResend = true;
    stop();
  }
  if (_changed) _changed();
}

void ResendCountdown::arm() {
  // Wake when the next tick is due; a clock that does not move (a test's) is looked at again
  // a tick later.
  const qint64 due = _nextTickMs - Clock::instance().nowMs();
  _wake.start(static_cast<int>(std::clamp<qint64>(due, 0, kTickMs)));
}

}  // namespace fluzz
