#pragma once

// The widget that shows the world: drives the game loop from a frame timer and repaints only
// what changed. The window it sits in provides the transparency.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "my_game/my_game_view.h"
#include "my_game/world_painter.h"

namespace fluzz {

class MyGameWidget : public QWidget {
 public:
  // Longest step given to the world in one frame. After a stall (a busy machine, a suspended
  // window) the real elapsed time could be seconds: physics would tunnel through walls and
  // everything would jump, so the world runs slow for that frame instead.
  static constexpr double kMaxStep = 0.05;

  explicit MyGameWidget(MyGameView& game, QWidget* parent = nullptr);

  void start();
  void stop();
  // One frame of dt seconds (already clamped), then the repaint of what changed.
  void frame(double dt);
  // Called after every frame (the sandbox's pointer hover, statistics).
  std::function<void()> afterFrame;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MyGameView& _game;
  QTimer _timer;
  QElapsedTimer _elapsed;
  DirtyRegionTracker _dirty;
};

}  // namespace fluzz
