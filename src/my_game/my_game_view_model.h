#pragma once

// The world as the home screen sees it: the roster, the game size in world units, the shared
// count of hungry and pooing episodes, and adding and removing pets. A screen change empties the
// world (putting pets back is the home screen's job).

#include <box2d/box2d.h>
#include <QSizeF>
#include <array>
#include <memory>

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_action_count.h"
#include "my_game/my_game.h"
#include "notifier/screen_notify.h"
#include "utils/fluzz_view_model.h"

namespace fluzz {

class MyGameViewModel : public FluzzViewModel {
 public:
  explicit MyGameViewModel(ScreenNotify& screenNotify, AllServices& services = AllServices::instance());
  ~MyGameViewModel() override;

  ScreenNotify& screenNotify() const { return _screenNotify; }
  MyGame& game() { return *_game; }
  std::vector<std::shared_ptr<Fluzz>>& fluzzs() { return _game->fluzzList(); }
  ValueNotifier<std::shared_ptr<Fluzz>>& addedFluzz() { return _game->addedFluzz(); }
  ValueNotifier<std::shared_ptr<Fluzz>>& removedFluzz() { return _game->removedFluzz(); }
  const std::shared_ptr<FluzzActionCount>& actionCount() const { return _actionCount; }

  // World units (window size / 10); 0 × 0 until the first screen update.
  QSizeF gameSize() const { return _gameSize; }
  // From a size in logical pixels: stores it in world units, resets the shared count, notifies.
  void setGameSize(QSizeF sizeInPixels);

  // The eight start positions: a 3 × 3 grid at 10 %, 50 % and 90 % of each axis, no centre.
  std::array<b2Vec2, 8> positions() const;
  b2Vec2 getPosition() const { return positions()[2]; }
  b2Vec2 randomPosition() const;

  // The home screen's shared pet-position notifier, given to the second demonstration pet.
  void setFluzzPositionNotifier(PositionNotifier* notifier) { _fluzzPositionNotifier = notifier; }

  void addFluzz(const FluzzInfo& info, bool isFake = false);
  void removeFluzz(const FluzzInfo& info) { _game->removeFluzz(info); }

  void updateScreenNotifyHandler();
  void removeAllFluzzHandler();
  void dispose();

 private:
  ScreenNotify& _screenNotify;
  std::unique_ptr<MyGame> _game;
  QSizeF _gameSize;
  std::shared_ptr<FluzzActionCount> _actionCount;
  PositionNotifier* _fluzzPositionNotifier = nullptr;
  Subscription _sizeSubscription;
  Subscription _removeAllSubscription;
};

}  // namespace fluzz
