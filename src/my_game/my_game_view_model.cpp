/*
 * Links screen changes to the world: each one stores the new size, resets the shared action count,
 * notifies listeners and then empties the roster. Pets added afterwards are placed from the stored
 * size, so a size must have been set before positions differ from the origin.
 */
#include "my_game/my_game_view_model.h"

#include "service/game_achievement_service.h"
#include "service/game_parameter_service.h"
#include "utils/async.h"
#include "utils/random.h"

namespace fluzz {

MyGameViewModel::MyGameViewModel(ScreenNotify& screenNotify, AllServices& services)
    : FluzzViewModel(services),
      _screenNotify(screenNotify),
      _game(std::make_unique<MyGame>()),
      _actionCount(std::make_shared<FluzzActionCount>(
          static_cast<int>(services.gameParams.get().params().stayActionNumberMax))) {
  // Size first, then the roster, on every screen change.
  _sizeSubscription = _screenNotify.addListener([this] { updateScreenNotifyHandler(); });
  _removeAllSubscription = _screenNotify.addListener([this] { removeAllFluzzHandler(); });
}

MyGameViewModel::~MyGameViewModel() {
  dispose();
}

// Both listeners capture `this`, so they must be cancelled before the object goes.
void MyGameViewModel::dispose() {
  _sizeSubscription.cancel();
  _removeAllSubscription.cancel();
}

void MyGameViewModel::setGameSize(QSizeF sizeInPixels) {
  _gameSize = QSizeF(sizeInPixels.width() / 10, sizeInPixels.height() / 10);
  _actionCount->resetActionCount();
  notifyListeners();
}

void MyGameViewModel::updateScreenNotifyHandler() {
  setGameSize(_screenNotify.rect().size());
}

// Pets go without a RecycleState and without a removedFluzz notification. Those already recycling
// have left the list and are not touched here.
void MyGameViewModel::removeAllFluzzHandler() {
  for (const auto& pet : _game->fluzzList()) pet->removeFromParent();
  _game->fluzzList().clear();
}

// At 192 × 108 units the margins are 19.2 and 10.8, so index 2, used by getPosition, is (19.2,
// 97.2).
std::array<b2Vec2, 8> MyGameViewModel::positions() const {
  const auto w = static_cast<float>(_gameSize.width()), h = static_cast<float>(_gameSize.height());
  const float a = 0.1f * w, b = 0.1f * h;
  return {{{a, b},
           {a, h / 2},
           {a, h - b},
           {w / 2, b},
           {w / 2, h - b},
           {w - a, b},
           {w - a, h / 2},
           {w - a, h - b}}};
}

b2Vec2 MyGameViewModel::randomPosition() const {
  // The bound must match the array's size.
  return positions()[Random().nextInt(8)];
}

void MyGameViewModel::addFluzz(const FluzzInfo& info, bool isFake) {
  b2Vec2 position;
  if (isFake) {
    position = getPosition();
    // The size is read before the pet joins: at 192 units wide the first fake pet stands at x
    // 19.2, the second at 39.2.
    position.x += 20.0f * static_cast<float>(_game->fluzzList().size());
  } else {
    position = randomPosition();
  }
  // A size of 1 here means this pet becomes the second in the roster.
  PositionNotifier* notifier = isFake && _game->fluzzList().size() == 1 ? _fluzzPositionNotifier : nullptr;
  _game->addFluzz(Fluzz::create(_actionCount, info, isFake, position, notifier));
  // Counted after the addition, so the achievement includes the new pet.
  const auto count = static_cast<int>(_game->fluzzList().size());
  auto& achievements = services().gameAchievement.get();
  fireAndForget(achievements.triggerAchievementAsync(GameAchievementType::fluzzCount, count));
}

}  // namespace fluzz
