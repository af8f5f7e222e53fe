/*
 * Forwards changes of the gacha count to its own listeners, while the draw state and the book size
 * are read afresh on each call, so nothing here can go stale.
 */
#include "widgets/close_book/close_book_view_model.h"

#include "notifier/game_config_notify.h"
#include "service/game_service.h"

namespace fluzz {

CloseBookViewModel::CloseBookViewModel(AllServices& services) : FluzzViewModel(services) {
  _gachaCountSubscription =
      services.game.get().gachaCountNotifier().addListener([this] { notifyListeners(); });
}

bool CloseBookViewModel::showGachaAnimation() const {
  return services().game.get().canUseGacha();
}

QSizeF CloseBookViewModel::bookSize() {
  return GameConfigNotify::instance().closeBookSize();
}

}  // namespace fluzz
