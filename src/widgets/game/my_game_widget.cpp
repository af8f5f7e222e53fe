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
    frame(seconds);
    armNext();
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
  _game.tick(seconds);
  const QRegion dirty = _dirty.collect(_game);
  if (!dirty.isEmpty()) update(dirty);
  if (afterFrame) afterFrame();
}

void MyGameWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The window clears what it repaints; the widgets below this one are already drawn.
  paintWorld(painter, _game, event->region(), false);
}

}  // namespace fluzz
