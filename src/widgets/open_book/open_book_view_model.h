#pragma once

// The open face of the book: which tab shows (the collection or the settings), the countdown
// badge's model and the collection page's model.

#include <memory>

#include "notifier/count_down_notify.h"
#include "notifier/screen_notify.h"
#include "service/app_settings.h"
#include "utils/fluzz_view_model.h"
#include "widgets/open_book/fluzz_page/fluzz_page_view_model.h"
#include "widgets/open_book/gacha_count_down_view/gacha_count_down_view_model.h"
#include "widgets/setting/setting_page_view_model.h"

namespace fluzz {

enum class OpenBookViewTab { fluzz, setting };

// "OpenBookViewTab.fluzz", "OpenBookViewTab.setting".
QString toString(OpenBookViewTab tab);

class OpenBookViewModel : public FluzzViewModel {
 public:
  OpenBookViewModel(AppSettings& appSettings, CountDownNotify& countDownNotify, ScreenNotify& screenNotify,
                    AllServices& services = AllServices::instance());
  ~OpenBookViewModel() override;

  AppSettings& appSettings() const { return _appSettings; }
  OpenBookViewTab currentTab() const { return _currentTab; }
  void setCurrentTab(OpenBookViewTab tab);
  void onTapFluzzTab() { setCurrentTab(OpenBookViewTab::fluzz); }
  void onTapSettingTab() { setCurrentTab(OpenBookViewTab::setting); }

  GachaCountDownViewModel& gachaCountDownViewModel() const { return *_gachaCountDownViewModel; }
  FluzzPageViewModel& fluzzPageViewModel() const { return *_fluzzPageViewModel; }
  SettingPageViewModel& settingPageViewModel() const { return *_settingPageViewModel; }

  // Below the ticket maximum and some pet still to draw.
  bool showCountDownView() const;
  // A draw is available now (the marker over the book).
  bool showGachaAnimation() const;

 private:
  AppSettings& _appSettings;
  OpenBookViewTab _currentTab = OpenBookViewTab::fluzz;
  std::unique_ptr<GachaCountDownViewModel> _gachaCountDownViewModel;
  std::unique_ptr<FluzzPageViewModel> _fluzzPageViewModel;
  std::unique_ptr<SettingPageViewModel> _settingPageViewModel;
  Subscription _gachaCountSubscription;
};

}  // namespace fluzz
