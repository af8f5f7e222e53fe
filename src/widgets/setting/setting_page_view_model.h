#pragma once

// The settings tab of the book: music and effect volumes, language, the monitor the pet window
// covers, staying above other windows and starting with the desktop. The values live in the
// settings-page data service; before the tutorial is completed the volumes read 100 % and the
// views ignore changes. Its handler of display events on the window-control channel replaces
// the one installed before it, for as long as the book lives.

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>
#include <memory>
#include <string>

#include "notifier/screen_notify.h"
#include "service/app_settings.h"
#include "utils/change_notifier.h"
#include "utils/fluzz_view_model.h"

namespace fluzz {

class SettingPageViewModel : public FluzzViewModel {
 public:
  SettingPageViewModel(AppSettings& appSettings, ScreenNotify& screenNotify,
                       AllServices& services = AllServices::instance());
  ~SettingPageViewModel() override;

  AppSettings& appSettings() const { return _appSettings; }
  bool completedTutorial() const { return _appSettings.completedTutorial(); }

  bool hasDualScreen() const { return _hasDualScreen; }
  // Asks the platform, keeps the answer, notifies and answers it.
  QCoro::Task<bool> getIfHasDualScreen();
  // The same, for callers that only want the model refreshed.
  QCoro::Task<> refreshDualScreen();

  int volume() const;
  int soundEffect() const;
  QCoro::Task<> setVolume(int v);
  QCoro::Task<> setSoundEffect(int v);

  bool leftScreen() const;
  bool rightScreen() const;
  QCoro::Task<> setLeftScreen(bool selected, QSize windowSize);
  QCoro::Task<> setRightScreen(bool selected, QSize windowSize);

  bool windowLevelToHigh() const;
  QCoro::Task<> setWindowLevelToHigh(bool high);

  bool autoOpenApp() const;
  QCoro::Task<> setAutoOpenApp(bool open);

  // The language row: 1 English, 2 Traditional Chinese.
  static QString langOptionText(int value);
  static QString langCode(int value);
  ValueNotifier<int>& langSelect() { return _langSelect; }
  // A choice of the language row: ignored before the tutorial ends and when it is the language
  // already set; otherwise the language service and the app settings take the new language.
  QCoro::Task<> selectLang(int value);

  // The instructions button (always active): at tutorial step 14 the tutorial moves on to 15.
  void onTapInstructions();
  // The instructions dialog's close button: step 15 moves on to 16, the tutorial's last.
  void onCloseInstructions();

  // A call of the window-control plug-in ("onDisplayChange", "changeScreenResolution").
  QCoro::Task<> onDisplayEvent(std::string method);

 private:
  QCoro::Task<> moveTo(int screenIndex);
  int screenIndex() const;

  AppSettings& _appSettings;
  ScreenNotify& _screenNotify;
  bool _hasDualScreen = false;
  ValueNotifier<int> _langSelect{1};
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Start with the desktop: switches the platform's registration only when it differs from `open`.
void launchStartup(bool open);

}  // namespace fluzz
