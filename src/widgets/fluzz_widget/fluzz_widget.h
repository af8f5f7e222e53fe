#pragma once

// The pointer overlay of one pet: a transparent box over the pet's body (and its speech bubble
// while the pet asks for something) that hands pointer events to the pet's current behaviour
// state. The world draws the pet; this only takes the pointer. It follows the pet's body, but
// only in steps of at least 2 world units (20 px), except while the bubble shows.

#include <box2d/box2d.h>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "fluzz/fluzz.h"
#include "pane_control/frame_collector_wrapper.h"

namespace fluzz {

class FluzzWidget : public QWidget {
 public:
  // Smallest body move (world units) the overlay follows outside the bubble states.
  static constexpr float kFollowStep = 2.0f;

  FluzzWidget(std::shared_ptr<Fluzz> fluzz, QWidget* parent = nullptr);
  ~FluzzWidget() override;

  const std::shared_ptr<Fluzz>& fluzz() const { return _fluzz; }
  b2Vec2 position() const { return _position; }
  // The two areas, in this widget's coordinates (null rectangles while hidden).
  QRect bodyArea() const;
  QRect bubbleArea() const;

  // The pet's position handler: takes the new body position (world units).
  void handlePosition(b2Vec2 p);

 protected:
  // Hidden (the pets put away), the overlay stops taking the pointer; shown, it takes it again.
  void hideEvent(QHideEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  class Area;
  void rebuild();

  std::shared_ptr<Fluzz> _fluzz;
  b2Vec2 _position;
  bool _laidOut = false;  // shown with the pet's real bounds
  Area* _body;
  Area* _bubble;
  std::unique_ptr<FrameCollectorWrapper> _bodyFrame;
  std::unique_ptr<FrameCollectorWrapper> _bubbleFrame;
};

}  // namespace fluzz
