#include "widgets/game/my_game_widget.h"

#include <QPaintEvent>
#include <algorithm>

namespace fluzz {

MyGameWidget::MyGameWidget(MyGameView& game, QWidget* parent) : QWidget(parent), _game(game) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setInterval(16);
  connect(&_timer, &QTimer::timeout, this, [this] {
    const double seconds = _elapsed.isValid() ? _elapsed.nsecsElapsed() / 1e9 : 1.0 / 60;
    _elapsed.restart();
    frame(std::clamp(seconds, 0.0, kMaxStep));
  });
}

void MyGameWidget::start() {
  _elapsed.invalidate();
  _timer.start();
}

void MyGameWidget::stop() {
  _timer.stop();
}

void MyGameWidget::frame(double dt) {
  _game.tick(dt);
  const QRegion dirty = _dirty.collect(_game);
  if (!dirty.isEmpty()) update(dirty);
  if (afterFrame) afterFrame();
}

void MyGameWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintWorld(painter, _game, event->region());
}

}  // namespace fluzz
