#pragma once

// The game of the desktop layer: the physics world with its four walls around the window, the
// pets of the roster as components, the camera (10 px per world unit).

#include <memory>
#include <vector>

#include "my_game/game.h"
#include "my_game/my_game_view_model.h"
#include "my_game/wall.h"

namespace fluzz {

class MyGameView : public Game {
 public:
  explicit MyGameView(MyGameViewModel& viewModel);
  ~MyGameView() override;

  MyGameViewModel& viewModel() const { return _viewModel; }
  QSizeF gameSize() const override { return _viewModel.gameSize(); }
  // The screen notifier's rectangle (logical pixels).
  QRectF screenFrame() const { return _viewModel.screenNotify().rect(); }
  // Rebuilds the walls from the screen rectangle; a 0 × 0 screen keeps the old ones.
  void updateScreenSize();
  const std::vector<std::shared_ptr<Wall>>& walls() const { return _walls; }

  void onRemove() override;

 private:
  void _addFluzzHandler();
  void _removeFluzzHandler();

  MyGameViewModel& _viewModel;
  std::vector<std::shared_ptr<Wall>> _walls;
  Subscription _addedSubscription;
  Subscription _removedSubscription;
};

}  // namespace fluzz
