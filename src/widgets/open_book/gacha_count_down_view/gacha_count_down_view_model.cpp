/*
 * Keeps a snapshot of two values, whether the countdown shows and the minutes left, and takes it
 * anew in update(). The constructor subscribes to the countdown notifier and then runs update()
 * once itself, so the getters hold real values before the first notification.
 */
#include "widgets/open_book/gacha_count_down_view/gacha_count_down_view_model.h"

#include "service/fluzz_collection_service.h"
#include "service/game_parameter_service.h"
#include "service/game_service.h"

namespace fluzz {

GachaCountDownViewModel::GachaCountDownViewModel(CountDownNotify& countDownNotify, AllServices& services)
    : FluzzViewModel(services), _countDownNotify(countDownNotify) {
  _subscription = _countDownNotify.addListener([this] { update(); });
  update();
}

bool GachaCountDownViewModel::canEarnTicket(AllServices& services) {
  const qint64 tickets = services.game.get().gachaCountNotifier().value();
  const auto& collection = services.collection.get();
  const auto& params = services.gameParams.get();
  // Until the parameters are loaded the maximum is 0, so no count of 0 or more passes the test
  // below.
  const qint64 maxTickets = params.isLoaded() ? params.params().maxGachaCount : 0;
  return tickets < maxTickets && collection.hasUnlockedFluzz() &&
         tickets < static_cast<qint64>(collection.unlockedCollects().size());
}

void GachaCountDownViewModel::update() {
  _showCountDownView = canEarnTicket(services());
  _countDownMin = _countDownNotify.countDownMin();
  notifyListeners();
}

}  // namespace fluzz
