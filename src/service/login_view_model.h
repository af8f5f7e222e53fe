#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "api/account.h"
#include "utils/change_notifier.h"
#include "utils/error_mixin.h"
#include "utils/http/http_result.h"

namespace fluzz {

class AccountService;
class AppSettings;
class FluzzCollectionService;
class GameAchievementService;
class GameService;
class SettingPageDataService;
class SettingService;

// The services the sign-in model uses; `fromRegistry()` takes the process-wide ones.
struct LoginServices {
  AccountService& account;
  GameService& game;
  FluzzCollectionService& collection;
  GameAchievementService& achievement;
  SettingPageDataService& settingPageData;
  SettingService& setting;
  static LoginServices fromRegistry();
};

// Decides between the sign-in form and the home screen: checks the stored token, loads the
// user's data, signs in and asks for a forgotten key. Keeps the window on a display that
// exists. The view shows the dialogs through the two presenters.
class LoginViewModel : public ChangeNotifier, public ErrorMixin {
 public:
  // (text key, code) of an error to show; the view shows the error dialog.
  using ErrorPresenter = std::function<void(const std::optional<QString>& key, std::optional<int> code)>;
  // The user information could not be loaded after a valid token: the view shows the dialog
  // with this text key whose only button ends the program (exit code 0).
  using FatalPresenter = std::function<void(const QString& key)>;

  // Starts the window placement, the launch-at-login update and the token check (none of them
  // awaited) and installs the display-change handler.
  LoginViewModel(AppSettings& appSettings, LoginServices services, ErrorPresenter errorPresenter = {},
                 FatalPresenter fatalPresenter = {});
  ~LoginViewModel() override;

  bool isLoggedIn() const { return _isLoggedIn; }
  bool userInfoFetched() const { return _userInfoFetched; }
  bool isChecking() const { return _isChecking; }
  bool isTextFieldFilled() const { return _isTextFieldFilled; }
  bool isRequestLoading() const { return _isRequestLoading; }
  bool tutorialDone() const { return _tutorialDone; }
  void setLoggedIn(bool v);
  void setTextFieldFilled(bool v);
  void setRequestLoading(bool v);

  QCoro::Task<> checkLoginStatus();
  QCoro::Task<> initUserData(bool tutorialDone);
  QCoro::Task<> initUserGameAchievement(Account account);
  QCoro::Task<> login(QString appKey, QString email);
  QCoro::Task<HttpResult<nlohmann::json>> forgetKey(QString account, QString phone);
  QCoro::Task<> updateScreen();
  QCoro::Task<> updateAutoLaunch();
  void checkThereIsError();
  // Removes the display-change handler; later completions of running tasks touch nothing.
  void dispose();

  // Completes when the check started by the constructor has ended.
  QCoro::Task<> whenChecked();

 protected:
  void errorChanged() override { notifyListeners(); }

 private:
  struct Alive {
    bool value = true;
  };

  LoginServices _services;
  AppSettings& _appSettings;
  ErrorPresenter _errorPresenter;
  FatalPresenter _fatalPresenter;
  std::shared_ptr<Alive> _alive = std::make_shared<Alive>();
  bool _isLoggedIn = false;
  bool _userInfoFetched = false;
  bool _isChecking = true;
  bool _isTextFieldFilled = false;
  bool _isRequestLoading = false;
  bool _tutorialDone = false;
  bool _disposed = false;
  int _displayHandler = 0;
};

}  // namespace fluzz
