/*
 * Runs the sign-in flow at start and the account requests of the form. The constructor launches
 * three independent tasks: window placement, launch registration and the token check. The check
 * goes from stored token to verification, user data and achievements, and publishes its outcome
 * through `_isChecking` and `_isLoggedIn`. Since the model can be disposed while a task is
 * suspended, tasks keep a copy of the shared `_alive` flag and test it after a wait before they
 * touch members again.
 */
#include "service/login_view_model.h"

#include "utils/singleton.h"

#include <QTimer>

#include "pane_control/pane_control.h"
#include "service/account_service.h"
#include "service/all_services.h"
#include "service/app_settings.h"
#include "service/auth_notifier.h"
#include "service/fluzz_collection_service.h"
#include "service/game_achievement_service.h"
#include "service/game_service.h"
#include "service/launch_at_startup.h"
#include "service/setting_page_data_service.h"
#include "service/setting_service.h"
#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/log.h"
#include "utils/singleton.h"

namespace fluzz {

namespace {
const QString kLogName = QStringLiteral("LoginViewModel");
}

LoginServices LoginServices::fromRegistry() {
  // The registry's instances (the same ones AllServices holds), looked up now.
  return {Singleton::getInstance<AccountService>(),         Singleton::getInstance<GameService>(),
          Singleton::getInstance<FluzzCollectionService>(), Singleton::getInstance<GameAchievementService>(),
          Singleton::getInstance<SettingPageDataService>(), Singleton::getInstance<SettingService>()};
}

LoginViewModel::LoginViewModel(AppSettings& appSettings, LoginServices services,
                               ErrorPresenter errorPresenter, FatalPresenter fatalPresenter)
    : _services(services),
      _appSettings(appSettings),
      _errorPresenter(std::move(errorPresenter)),
      _fatalPresenter(std::move(fatalPresenter)) {
  resetError();
  // The handler goes in before any task starts: should installing it throw, no task is left
  // running on a model that was never built (its destructor would not run to stop them).
  std::weak_ptr<Alive> alive = _alive;
  // The handler holds the flag weakly and looks at it before using `this`, so a call that arrives
  // after disposal does nothing.
  _displayHandler = PaneControl::setDisplayChangeHandler([this, alive](const std::string&) {
    auto held = alive.lock();
    if (held && held->value) fireAndForget(updateScreen());
  });
  fireAndForget(updateScreen());
  fireAndForget(updateAutoLaunch());
  fireAndForget(checkLoginStatus());
}

LoginViewModel::~LoginViewModel() {
  dispose();
}

// Runs from the destructor and may also be called earlier; the guard makes the second call
// harmless, so the handler is removed once.
void LoginViewModel::dispose() {
  if (_disposed) return;
  _disposed = true;
  _alive->value = false;
  PaneControl::removeHandler(_displayHandler);
}

void LoginViewModel::setLoggedIn(bool v) {
  _isLoggedIn = v;
  notifyListeners();
}
void LoginViewModel::setTextFieldFilled(bool v) {
  _isTextFieldFilled = v;
  notifyListeners();
}
void LoginViewModel::setRequestLoading(bool v) {
  _isRequestLoading = v;
  notifyListeners();
}

// Places the window by the stored screen index, where any non-zero value means the second screen.
// With two displays and index 1 it moves to screen 1. With one display and index 1 the setting is
// put back to 0, full screen is left and the window goes to screen 0.
QCoro::Task<> LoginViewModel::updateScreen() {
  // The copy keeps the flag itself in existence after the model is gone, which makes the test
  // after the wait valid.
  auto alive = _alive;
  const bool wantSecond = _services.settingPageData.intValue(SettingKey::screenIndex) != 0;
  const bool dual = co_await PaneControl::hasDualScreen();
  if (!alive->value) co_return;
  if (dual || !wantSecond) {
    co_await PaneControl::moveToScreen(wantSecond ? 1 : 0);
    co_return;
  }
  // The calls after this one use no member, so the flag is not tested again.
  co_await _services.settingPageData.setScreenIndex(0);
  co_await PaneControl::exitFullScreen();
  co_await PaneControl::moveToScreen(0);
}

// The stored setting decides and the desktop entry follows it. When both agree, the entry is not
// touched.
QCoro::Task<> LoginViewModel::updateAutoLaunch() {
  const bool wanted = _services.settingPageData.boolValue(SettingKey::autoOpenApp);
  auto& launch = LaunchAtStartup::instance();
  if (wanted == launch.isEnabled()) co_return;
  if (wanted) {
    launch.enable();
  } else {
    launch.disable();
  }
}

// Ends in one of four ways: no token, a rejected token, no user information, or signed in.
// Disposal stops it silently at the next test of the flag.
QCoro::Task<> LoginViewModel::checkLoginStatus() {
  auto alive = _alive;
  co_await nextTurn();  // the constructor finishes before any field below is read
  if (!alive->value) co_return;
  AuthNotifier auth(_services.account);
  auto token = co_await _services.account.getToken();
  if (!alive->value) co_return;
  logNamed(kLogName, QStringLiteral("檢查登入狀態"));
  if (!token) {
    logNamed(kLogName, QStringLiteral("未找到登入令牌"));
    // Cleared before `setLoggedIn`, whose notification must show listeners both fields in their
    // final state.
    _isChecking = false;
    setLoggedIn(false);
    checkThereIsError();
    co_return;
  }
  const bool valid = co_await auth.verifyToken(*token);
  if (!alive->value) co_return;
  if (!valid) {
    logNamed(kLogName, QStringLiteral("令牌驗證失敗"));
    _isChecking = false;
    setLoggedIn(false);
    co_return;
  }
  logNamed(kLogName, QStringLiteral("令牌驗證成功，開始初始化用戶數據"));
  _tutorialDone = _appSettings.completedTutorial();
  co_await initUserData(_tutorialDone);
  if (!alive->value) co_return;
  // `initUserData` returns nothing; it reports success through this field.
  if (_userInfoFetched) {
    logNamed(kLogName, QStringLiteral("用戶信息獲取成功，開始初始化遊戲成就"));
    try {
      // When the account service holds no user, an empty account is used.
      co_await initUserGameAchievement(_services.account.user().value_or(Account::empty()));
    } catch (const std::exception& e) {
      // The check still ends; the achievements start empty for this run.
      recordError(e);
    }
    if (!alive->value) co_return;
    logNamed(kLogName, QStringLiteral("用戶數據初始化完成"));
    _isChecking = false;
    setLoggedIn(true);
  } else {
    logNamed(kLogName, QStringLiteral("獲取用戶信息失敗"));
    _isChecking = false;
    setLoggedIn(false);
  }
}

// Loads the user information and then a collection: the real one after the tutorial, the fake one
// before it. A failed user request is shown through the fatal presenter but does not skip the
// collection.
QCoro::Task<> LoginViewModel::initUserData(bool tutorialDone) {
  auto alive = _alive;
  auto result = co_await _services.game.fetchUserInfo();
  if (!alive->value) co_return;
  _userInfoFetched = !result.isFail();
  if (result.isFail()) {
    if (result.error->message) recordError(*result.error->message);
    if (_fatalPresenter) _fatalPresenter(QStringLiteral("AccountServerErrorCommonHint"));
  }
  if (tutorialDone) {
    co_await _services.collection.fetchCollection();
  } else {
    co_await _services.collection.fetchFakeCollection();
  }
}

QCoro::Task<> LoginViewModel::initUserGameAchievement(Account account) {
  co_await _services.achievement.initializeWithUrl(_services.setting.gameAchievementUrl(),
                                                   std::move(account));
}

// Sends the sign-in request and passes the result to the shared error handling. It does not set
// `_isLoggedIn` itself.
QCoro::Task<> LoginViewModel::login(QString appKey, QString email) {
  auto alive = _alive;
  auto result = co_await _services.account.fetchLogin(std::move(appKey), std::move(email));
  if (!alive->value) co_return;
  if (result.error) {
    // The code only: the address and the key stay out of the log.
    const auto& code = result.error->errorCode;
    logNamed(kLogName,
             QStringLiteral("登入失敗: %1").arg(code ? QString::number(*code) : QStringLiteral("-")));
  }
  handleError(result, errorMessagesForLogin());
}

// The caller receives the result even if the model was disposed meanwhile; only the error handling
// is skipped then.
QCoro::Task<HttpResult<nlohmann::json>> LoginViewModel::forgetKey(QString account, QString phone) {
  auto alive = _alive;
  auto result = co_await _services.account.forgetKey(std::move(account), std::move(phone));
  if (alive->value) handleError(result, errorMessagesForForgetKey());
  co_return result;
}

// Does nothing without a held error, and the presenter may be left empty.
void LoginViewModel::checkThereIsError() {
  if (!hasError()) return;
  if (_errorPresenter) _errorPresenter(errorMessage(), errorCode());
}

// Polls every 5 ms instead of waiting for a signal. Disposal ends the loop too, because
// `_isChecking` may then stay true.
QCoro::Task<> LoginViewModel::whenChecked() {
  auto alive = _alive;
  while (alive->value && _isChecking) co_await delayMs(5);
}

}  // namespace fluzz
