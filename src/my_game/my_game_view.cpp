/*
 * Mirrors the roster into the component tree and surrounds the screen with four walls. Two
 * subscriptions carry the pets in and out, while the walls change only when updateScreenSize is
 * called.
 */
#include "my_game/my_game_view.h"

#include "my_game/my_contact_listener.h"
#include "utils/log.h"

namespace fluzz {

MyGameView::MyGameView(MyGameViewModel& viewModel) : Game(MyGame::gravity()), _viewModel(viewModel) {
  world().SetContactListener(&MyContactListener::instance());
  _addedSubscription = _viewModel.addedFluzz().addListener([this] { _addFluzzHandler(); });
  _removedSubscription = _viewModel.removedFluzz().addListener([this] { _removeFluzzHandler(); });
}

MyGameView::~MyGameView() {
  onRemove();
}

void MyGameView::onRemove() {
  _addedSubscription.cancel();
  _removedSubscription.cancel();
}

void MyGameView::_addFluzzHandler() {
  if (auto pet = _viewModel.addedFluzz().value()) add(pet);
}

void MyGameView::_removeFluzzHandler() {
  auto pet = _viewModel.removedFluzz().value();
  // The recycle callback calls removeFromParent before announcing the pet, so it may already be
  // detached here.
  if (pet && pet->parent() == this) remove(pet.get());
}

void MyGameView::updateScreenSize() {
  const QRectF rect = screenFrame();
  if (rect.width() == 0 && rect.height() == 0) {
    logConsole(QStringLiteral("創建Wall失敗，無法取得畫面大小"));
    return;
  }
  // Old walls are queued for removal ahead of the new ones, and processLifecycle applies the queue
  // in that order.
  for (const auto& wall : _walls) remove(wall.get());
  _walls.clear();
  const double W = rect.width(), H = rect.height();
  // Each wall is 20 pixels thick and starts 189 beyond its edge: for 1920 × 1080 the floor spans y
  // 1269 to 1289 and the right wall x 2109 to 2129.
  const QRectF rects[] = {
      QRectF(QPointF(0, -209), QPointF(W, -189)),              // ceiling
      QRectF(QPointF(0, H + 189), QPointF(W, H + 209)),        // floor
      QRectF(QPointF(-209, 20), QPointF(-189, 20 + H)),        // left
      QRectF(QPointF(W + 189, 20), QPointF(W + 209, 20 + H)),  // right
  };
  for (const auto& r : rects) {
    auto wall = std::make_shared<Wall>(r);
    _walls.push_back(wall);
    add(wall);
  }
  // Walls need no loading: they join the world at once.
  processLifecycle();
}

}  // namespace fluzz
