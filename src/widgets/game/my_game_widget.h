#pragma once

// The widget that shows the world: drives the game loop from a frame timer and repaints only
// what changed. The window it sits in provides the transparency. The timer is set for the moment
// the game's next fixed step is due, so frames and steps stay in phase (a frame without a step
// would show the same picture twice, and the next one would jump). Calm worlds are drawn every
// Game::kCalmStepsPerFrame steps, still ones every Game::kStillStepsPerFrame
// (Game::stepsPerFrame). When the game has nothing to step (no pets, nothing queued) the timer
// stops after the frame; the game's wake handler starts it again when work arrives, and the
// idle time in between is not stepped.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "my_game/my_game_view.h"
#include "my_game/world_painter.h"

namespace fluzz {

class MyGameWidget : public QWidget {
 public:
  explicit MyGameWidget(MyGameView& game, QWidget* parent = nullptr);
  // The game outlives the widget.
  ~MyGameWidget() override;

  void start();
  void stop();
  // Started and not stopped (the timer may be resting while the game has nothing to step).
  bool isRunning() const { return _running; }
  // Started, but resting until the game has something to step.
  bool isResting() const { return _resting; }
  // One frame `seconds` after the previous one (the game runs the steps that time holds), then
  // the repaint of what changed, before it returns.
  void frame(double seconds);
  // Called after every frame (the sandbox's pointer hover, statistics).
  std::function<void()> afterFrame;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MyGameView& _game;
  QTimer _timer;
  QElapsedTimer _elapsed;
  bool _running = false;  // a frame that stops the loop is not followed by another
  bool _resting = false;  // no frame armed: the game had nothing to step
  void armNext();
  // The game's steps for `seconds` and the region they changed, added to _changed.
  void step(double seconds);
  // Paints _changed now and empties it.
  void showChanges();
  DirtyRegionTracker _dirty;
  QRegion _changed;
};

}  // namespace fluzz
