/*
 * Holds the current tab and owns the view models of the countdown, the pet page and the settings
 * page, all built on the same services. Tab changes and ticket count changes both reach the view
 * through notifyListeners(), after which it reads the getters afresh.
 */
#include "widgets/open_book/open_book_view_model.h"

#include "service/fluzz_collection_service.h"
#include "service/game_parameter_service.h"
#include "service/game_service.h"
#include "utils/log.h"

namespace fluzz {

QString toString(OpenBookViewTab tab) {
  return tab == OpenBookViewTab::fluzz ? QStringLiteral("OpenBookViewTab.fluzz")
                                       : QStringLiteral("OpenBookViewTab.setting");
}

OpenBookViewModel::OpenBookViewModel(AppSettings& appSettings, CountDownNotify& countDownNotify,
                                     ScreenNotify& screenNotify, AllServices& services)
    : FluzzViewModel(services),
      _appSettings(appSettings),
      _gachaCountDownViewModel(std::make_unique<GachaCountDownViewModel>(countDownNotify, services)),
      _fluzzPageViewModel(std::make_unique<FluzzPageViewModel>(appSettings, screenNotify, services)),
      _settingPageViewModel(std::make_unique<SettingPageViewModel>(appSettings, screenNotify, services)) {
  auto& tickets = services.game.get().gachaCountNotifier();
  _gachaCountSubscription = tickets.addListener([this, &tickets] {
    logNamed(QStringLiteral("OpenBookViewModel"), QStringLiteral("gachaCount %1").arg(tickets.value()));
    notifyListeners();
  });
}

OpenBookViewModel::~OpenBookViewModel() = default;

void OpenBookViewModel::setCurrentTab(OpenBookViewTab tab) {
  // Listeners are told even if the tab is unchanged; the view compares it with the tab it shows.
  _currentTab = tab;
  notifyListeners();
}

// Does not compare the tickets with the number of pets left, as
// GachaCountDownViewModel::canEarnTicket does: with 2 tickets, a maximum of 5 and 2 pets left,
// this returns true and that one false.
bool OpenBookViewModel::showCountDownView() const {
  const auto& params = services().gameParams.get();
  const qint64 maxTickets = params.isLoaded() ? params.params().maxGachaCount : 0;
  if (services().game.get().gachaCountNotifier().value() >= maxTickets) return false;
  return services().collection.get().hasUnlockedFluzz();
}

bool OpenBookViewModel::showGachaAnimation() const {
  return services().game.get().canUseGacha();
}

}  // namespace fluzz
