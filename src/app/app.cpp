/*
 * Drives the root widget from the start screen to one of two end states. The constructor either
 * shows the error screen at once or shows the start view and launches the service initialisation,
 * whose coroutine later calls showReady or initErrorHandle. Both swap the visible child through
 * show, update the stage and emit stageChanged. A preferences failure also deletes the preferences
 * file and starts a report that does not touch the widget.
 */
#include "app/app.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "api/game_server_api.h"
#include "notifier/root_objects.h"
#include "service/account_service.h"
#include "service/all_services.h"
#include "service/json_download_service.h"
#include "service/setting_service.h"
#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/lifecycle_event_handler.h"
#include "utils/log.h"
#include "utils/singleton.h"
#include "widgets/logo/logo_view.h"
#include "widgets/share/image_cache_service.h"
#include "widgets/share/navigator.h"
#include "widgets/start/init_error_view.h"
#include "widgets/start/start_view.h"

#ifndef FLUZZ_SERVICE_EMAIL
#define FLUZZ_SERVICE_EMAIL "service@fluzz.example"
#endif

namespace fluzz {

QString customerServiceEmail() {
  // QStringLiteral needs a string literal, so a build that defines the macro must pass the address
  // with its quotes.
  return QStringLiteral(FLUZZ_SERVICE_EMAIL);
}

// The failure text must match exactly: "network error" gives the connection message, while
// "network error: timeout" would fall through to the customer-service text with the address
// appended.
QString initErrorMessage(const QString& errorText, const QString& serviceEmail) {
  if (errorText == QLatin1String("load prefs error"))
    return QStringLiteral("更新資料轉移異常， \n 請重新啟動程式。");
  if (errorText == QLatin1String("network error")) return QStringLiteral("網路連線異常，\n 請重新啟動程式。");
  return QStringLiteral("請聯繫客服協助處理謝謝! \n ") + serviceEmail;
}

namespace {
AppLifecycleState toLifecycle(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      break;
  }
  return AppLifecycleState::paused;
}
}  // namespace

App::App(RootObjects& objects, std::optional<QString> startFailure, std::function<void(int)> exitProcess,
         QWidget* parent)
    : QWidget(parent), _objects(objects), _exitProcess(std::move(exitProcess)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [](Qt::ApplicationState state) { lifecycleEventHandler().emitLifecycleState(toLifecycle(state)); });
  connect(qApp, &QCoreApplication::aboutToQuit, this,
          [] { lifecycleEventHandler().emitLifecycleState(AppLifecycleState::detached); });

  // The logo and animation frames load while the services do.
  fireAndForget(ImageCacheService::setup());
  if (startFailure) {
    initErrorHandle(*startFailure);
    return;
  }
  _startView = new StartView(this);
  show(_startView);
  // A failed catalog download names its file under the spinner while start-up goes on.
  _subscriptions.add(JsonDownloadService::instance().addListener([this] {
    if (_startView) _startView->setMessage(JsonDownloadService::instance().message());
  }));
  runInit();
}

App::~App() {
  *_alive = false;
}

// The old screen is deleted later, from the event loop, so a swap started from one of its own
// handlers does not destroy it mid-call. Callers holding a pointer to it must clear that pointer
// themselves.
void App::show(QWidget* screen) {
  if (_current) {
    layout()->removeWidget(_current);
    _current->deleteLater();
  }
  _current = screen;
  layout()->addWidget(screen);
}

void App::runInit() {
  std::weak_ptr<bool> alive = _alive;
  // The lambda captures nothing and takes its values as parameters: these are copied into the
  // coroutine frame, whereas captures would die with the temporary lambda. The weak pointer
  // expires with App's member, so after the await self may be used only once the check below has
  // passed.
  fireAndForget([](App* self, std::weak_ptr<bool> alive) -> QCoro::Task<> {
    std::optional<QString> failure;
    try {
      co_await AllServices::instance().init();
    } catch (...) {
      failure = errorText(std::current_exception());
    }
    if (alive.expired()) co_return;  // the root went away while the services loaded
    if (failure) {
      self->initErrorHandle(*failure);
    } else {
      self->showReady();
    }
  }(this, alive));
}

void App::showReady() {
  // The application proper: its routes start with the logo splash.
  _stage = Stage::ready;
  // Cleared before the old view goes, because the download listener stays subscribed and tests
  // this pointer before using it.
  _startView = nullptr;
  auto* navigator = new Navigator;
  _navigator = navigator;
  show(navigator);
  navigator->replace(new LogoView, 0);
  // Emitted last, so a listener already finds navigator() set and the new screen in place.
  emit stageChanged(_stage);
}

void App::initErrorHandle(const QString& errorText) {
  logConsole(QStringLiteral("\x1b[1;37;41m initAllAsync error:") + errorText + QStringLiteral("\x1b[0m"));
  recordError(errorText);
  if (errorText == QLatin1String("load prefs error")) {
    // The unreadable preferences go, so the next start begins empty.
    QString prefs = QDir(_objects.appSupportDir).filePath(QStringLiteral("shared_preferences.json"));
    if (QFile::exists(prefs)) QFile::remove(prefs);
    try {
      fireAndForget(_reportFailedFileReaderForUser());
    } catch (...) {
      recordError(QStringLiteral("取得檔案損毀使用者資料失敗 ") + fluzz::errorText(std::current_exception()));
    }
  }
  _shownError = initErrorMessage(errorText, customerServiceEmail());
  _startView = nullptr;
  // Copied so the error view's callback does not depend on this App.
  auto exitProcess = _exitProcess;
  show(new InitErrorView(_shownError, [exitProcess] {
    if (exitProcess) exitProcess(0);
  }));
  _stage = Stage::failed;
  emit stageChanged(_stage);
}

QCoro::Task<> App::_reportFailedFileReaderForUser() {
  const QString failed = QStringLiteral("取得檔案損毀使用者資料失敗 ");
  try {
    auto& settings = Singleton::getInstance<SettingService>();
    // Start-up may have failed before the services were initialised, so the settings may still be
    // unloaded here.
    if (!settings.isInitialized()) co_await settings.initialize();
    // A fresh client of its own, so nothing here depends on the (never wired) start-up one.
    auto api = std::make_unique<GameServerApi>(Singleton::getInstance<AccountService>());
    api->init(settings.gameServerUrl());
    const HttpResult<UserInfo> result = co_await api->fetchUserInfo();
    if (result.isFail() || !result.data) {
      const QString why = result.error && result.error->message ? *result.error->message : QString();
      recordError(failed + result.msgCode + QLatin1Char(' ') + why);
      co_return;
    }
    // Success goes through recordError too: this entry is the report itself.
    recordError(QStringLiteral("load prefs error from user ") + result.data->accountId);
  } catch (...) {
    recordError(failed + errorText(std::current_exception()));
  }
}

}  // namespace fluzz
