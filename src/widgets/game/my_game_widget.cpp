#include "widgets/game/my_game_widget.h"

#include <QPaintEvent>
#include <algorithm>
#include <cmath>

namespace fluzz {

MyGameWidget::MyGameWidget(MyGameView& game, QWidget* parent) : QWidget(parent), _game(game) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, [this] {
    const double seconds = _elapsed.isValid() ? _elapsed.nsecsElapsed() / 1e9 : Game::kStep;
    _elapsed.restart();
    step(seconds);
    // The next frame is set before this one is painted, so the paint's time does not delay it.
    armNext();
    showChanges();
  });
  _game.setWakeHandler([this] {
    // Resting: the time since the last frame was idle, not owed to the world.
    if (_running && _resting) start();
  });
}

MyGameWidget::~MyGameWidget() {
  _game.setWakeHandler({});
}

void MyGameWidget::armNext() {
  if (!_running) return;
  _resting = !_game.needsSteps();
  if (_resting) return;
  _timer.start(std::max(1, static_cast<int>(std::ceil(_game.secondsUntilNextFrame() * 1000))));
}

void MyGameWidget::start() {
  _elapsed.invalidate();
  _resting = false;
  _running = true;
  _timer.start(0);
}

void MyGameWidget::stop() {
  _running = false;
  _resting = false;
  _timer.stop();
}

void MyGameWidget::frame(double seconds) {
  step(seconds);
  showChanges();
}

void MyGameWidget::step(double seconds) {
  _game.tick(seconds);
  _changed += _dirty.collect(_game);
  if (afterFrame) afterFrame();
}

void MyGameWidget::showChanges() {
  if (_changed.isEmpty()) return;
  // Painted at once rather than through a posted update: a frame costs one pass of the event
  // loop instead of two. Whatever else the frame marked dirty in the window (an overlay that
  // followed its pet, a hint) is painted in the same pass.
  repaint(_changed);
  _changed = QRegion();
}

void MyGameWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The window clears what it repaints; the widgets below this one are already drawn.
  paintWorld(painter, _game, event->region(), false);
}

}  // namespace fluzz
