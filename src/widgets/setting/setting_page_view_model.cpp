/*
 * Turns the choices made on the settings page into stored values and platform calls, and notifies
 * the views so that they reread them. The getters read the settings-page data service; only the
 * second-monitor flag and the language row's selection are kept here. A setter stores its value
 * first, applies it where that is needed, then notifies. Since the model may be destroyed while a
 * coroutine waits, a shared flag cleared by the destructor is checked before listeners are
 * notified.
 */
#include "widgets/setting/setting_page_view_model.h"

#include "pane_control/pane_control.h"
#include "service/audio_service.h"
#include "service/language_service.h"
#include "service/launch_at_startup.h"
#include "service/setting_page_data_service.h"
#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/log.h"

namespace fluzz {

void launchStartup(bool open) {
  auto& launch = LaunchAtStartup::instance();
  if (launch.isEnabled() == open) return;
  if (open)
    launch.enable();
  else
    launch.disable();
}

SettingPageViewModel::SettingPageViewModel(AppSettings& appSettings, ScreenNotify& screenNotify,
                                           AllServices& services)
    : FluzzViewModel(services), _appSettings(appSettings), _screenNotify(screenNotify) {
  // The handler can be called after the model is gone. Its own copy of the pointer keeps the flag
  // readable, whereas `this` would dangle.
  std::shared_ptr<bool> alive = _alive;
  PaneControl::setDisplayChangeHandler([this, alive](const std::string& method) {
    if (*alive) fireAndForget(onDisplayEvent(method));
  });
}

SettingPageViewModel::~SettingPageViewModel() {
  *_alive = false;
}

QCoro::Task<bool> SettingPageViewModel::getIfHasDualScreen() {
  std::shared_ptr<bool> alive = _alive;
  const bool dual = co_await PaneControl::hasDualScreen();
  // The caller still gets the answer when the model has gone; only storing and notifying are
  // skipped.
  if (!*alive) co_return dual;
  _hasDualScreen = dual;
  notifyListeners();
  co_return dual;
}

QCoro::Task<> SettingPageViewModel::refreshDualScreen() {
  co_await getIfHasDualScreen();
}

int SettingPageViewModel::volume() const {
  if (!completedTutorial()) return 100;
  return services().settingPageData.get().intValue(SettingKey::volume);
}

int SettingPageViewModel::soundEffect() const {
  if (!completedTutorial()) return 100;
  return services().settingPageData.get().intValue(SettingKey::soundEffect);
}

QCoro::Task<> SettingPageViewModel::setVolume(int v) {
  std::shared_ptr<bool> alive = _alive;
  co_await services().settingPageData.get().setVolume(v);
  // The setting is a percentage and the audio service takes a fraction: 70 becomes 0.7. With no
  // audio service set, the value is only stored.
  if (services().audio.isSet()) co_await services().audio.get().setBackgroundVolume(v * 0.01);
  if (*alive) notifyListeners();
}

// Only stores the value; unlike setVolume, it passes nothing to the audio service.
QCoro::Task<> SettingPageViewModel::setSoundEffect(int v) {
  std::shared_ptr<bool> alive = _alive;
  co_await services().settingPageData.get().setSoundEffect(v);
  if (*alive) notifyListeners();
}

int SettingPageViewModel::screenIndex() const {
  return services().settingPageData.get().intValue(SettingKey::screenIndex);
}

bool SettingPageViewModel::leftScreen() const {
  return screenIndex() == 0;
}
// Any index other than 0 counts as right, so exactly one of the two boxes is checked.
bool SettingPageViewModel::rightScreen() const {
  return screenIndex() != 0;
}

QCoro::Task<> SettingPageViewModel::setLeftScreen(bool selected, QSize windowSize) {
  std::shared_ptr<bool> alive = _alive;
  // Unchecking the left box means choosing the right monitor, index 1. setRightScreen mirrors
  // this.
  const int index = selected ? 0 : 1;
  co_await services().settingPageData.get().setScreenIndex(index);
  co_await PaneControl::moveToScreen(index);
  if (!*alive) co_return;
  _screenNotify.updateRect(QSizeF(windowSize));
  notifyListeners();
}

QCoro::Task<> SettingPageViewModel::setRightScreen(bool selected, QSize windowSize) {
  std::shared_ptr<bool> alive = _alive;
  const int index = selected ? 1 : 0;
  std::optional<QString> failure;
  try {
    co_await services().settingPageData.get().setScreenIndex(index);
    co_await PaneControl::moveToScreen(index);
  } catch (const std::exception& e) {
    recordError(e);
    // The failure is recorded and logged here, and the method carries on, so the views still
    // reread the stored index. In setLeftScreen an exception goes on to the caller.
    failure = QString::fromUtf8(e.what());
  }
  if (failure) logConsole(QStringLiteral("setRightScreen error:") + *failure);
  if (!*alive) co_return;
  _screenNotify.updateRect(QSizeF(windowSize));
  notifyListeners();
}

bool SettingPageViewModel::windowLevelToHigh() const {
  // True means high despite the key's name: setWindowLevelToHigh passes `high` on unchanged, and
  // it is read back without negation.
  return services().settingPageData.get().boolValue(SettingKey::windowLevelToNormal);
}

QCoro::Task<> SettingPageViewModel::setWindowLevelToHigh(bool high) {
  std::shared_ptr<bool> alive = _alive;
  co_await services().settingPageData.get().setWindowLevelToNormal(high);
  co_await PaneControl::setWindowLevelToHigh(high);
  if (*alive) notifyListeners();
}

bool SettingPageViewModel::autoOpenApp() const {
  return services().settingPageData.get().boolValue(SettingKey::autoOpenApp);
}

QCoro::Task<> SettingPageViewModel::setAutoOpenApp(bool open) {
  std::shared_ptr<bool> alive = _alive;
  co_await services().settingPageData.get().setAutoOpenApp(open);
  launchStartup(open);
  if (*alive) notifyListeners();
}

QString SettingPageViewModel::langOptionText(int value) {
  return value == 1 ? QStringLiteral("English") : QStringLiteral("繁體中文");
}

// Values other than 2 give "en", while langOptionText gives Chinese for values other than 1; the
// two agree for 1 and 2.
QString SettingPageViewModel::langCode(int value) {
  return value == 2 ? QStringLiteral("zhTw") : QStringLiteral("en");
}

QCoro::Task<> SettingPageViewModel::selectLang(int value) {
  if (!completedTutorial() || value == _langSelect.value()) co_return;
  std::shared_ptr<bool> alive = _alive;
  // Set before the wait, so a second tap on the same language returns early while the first is
  // still loading.
  _langSelect.setValue(value);
  const QString code = langCode(value);
  co_await LanguageService::instance().setLanguage(code);
  if (!*alive) co_return;
  // Every text of the program rebuilds in the new language.
  if (_appSettings.lang() != code) _appSettings.setLang(code);
}

void SettingPageViewModel::onTapInstructions() {
  // Opening the instructions again at step 15 leaves the step as it is.
  if (!completedTutorial() && _appSettings.tutorialStep() == 14) _appSettings.setTutorialStep(15);
}

void SettingPageViewModel::onCloseInstructions() {
  if (!completedTutorial() && _appSettings.tutorialStep() == 15) _appSettings.setTutorialStep(16);
}

QCoro::Task<> SettingPageViewModel::moveTo(int index) {
  co_await services().settingPageData.get().setScreenIndex(index);
  co_await PaneControl::moveToScreen(index);
  co_await PaneControl::setFullScreen();
  co_await PaneControl::moveWindowToCenter();
}

// `method` is taken by value because it is read after the wait, when the caller's string may be
// gone.
QCoro::Task<> SettingPageViewModel::onDisplayEvent(std::string method) {
  std::shared_ptr<bool> alive = _alive;
  const bool dual = co_await getIfHasDualScreen();
  if (!*alive) co_return;
  // Read after the wait, so a monitor chosen meanwhile counts. With one monitor left, index 1
  // moves to 0 and index 0 stays put; with two, "onDisplayChange" places the window again on its
  // stored monitor, and other events only update the flag.
  const int index = screenIndex();
  if (!dual && index != 0) {
    // The monitor the window was on is gone.
    co_await moveTo(0);
  } else if (dual && method == "onDisplayChange") {
    co_await moveTo(index);
  }
}

}  // namespace fluzz
