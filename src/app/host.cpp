#include "app/host.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "app/app.h"
#include "app/app_initializer.h"
#include "app/host_window.h"
#include "pane_control/app_messenger.h"
#include "service/all_services.h"
#include "service/app_settings.h"
#include "service/game_achievement_service.h"
#include "service/json_download_service.h"
#include "utils/app_dir.h"
#include "utils/asset_path.h"
#include "utils/error_record.h"
#include "utils/frame_scheduler.h"
#include "utils/log.h"
#include "utils/singleton.h"

namespace fluzz {

Host::Host() : _window(std::make_unique<HostWindow>()) {
  _plugins = std::make_unique<channel::PluginHost>(
      messenger().platform(), [](const std::string& line) { logConsole(QString::fromStdString(line)); });
}

channel::MessengerHub& Host::messenger() {
  return appMessengerHub();
}

Host::~Host() {
  RootObjects::setCurrent(nullptr);
  _frameWork.cancel();
  // The window and root go before the plug-ins that may still reference the window.
  _window.reset();
  _plugins.reset();
}

void Host::loadPlugins() {
  // The plug-ins find the window by its title, so it must exist natively first.
  (void)_window->winId();
  const QString folder = pluginFolder();
  const std::pair<const char*, const char*> plugins[] = {
#if defined(_WIN32)
    {"pane_control_plugin.dll", "PaneControlPluginCApiRegisterWithRegistrar"},
    {"version_probe_plugin.dll", "VersionProbePluginCApiRegisterWithRegistrar"},
#else
    {"libpane_control_plugin.so", "PaneControlPluginCApiRegisterWithRegistrar"},
    {"libversion_probe_plugin.so", "VersionProbePluginCApiRegisterWithRegistrar"},
#endif
  };
  // One line per plug-in, loaded or not (the host logs the reason), so an installation can be
  // checked from its log.
  for (const auto& [file, entryPoint] : plugins) {
    if (_plugins->loadPlugin(folder.toStdString(), file, entryPoint)) {
      logConsole(QStringLiteral("plug-in %1 loaded from %2").arg(QString::fromUtf8(file), folder));
    }
  }
}

QCoro::Task<> Host::start() {
  loadPlugins();

  // 1. Services, preferences and language.
  std::optional<QString> startFailure;
  try {
    co_await AppInitializer::initialize();
  } catch (...) {
    startFailure = QStringLiteral("load prefs error");
    recordError(std::current_exception());
  }

  // 2. The start window: not minimisable, 800 × 700, centred, before the first frame.
  _window->setMinimizable(false);
  _window->resize(800, 700);
  _window->centerOnScreen();

  // 3.
  QString supportDir = applicationSupportDirectory();
  QDir().mkpath(supportDir);
  logConsole(QStringLiteral("本地資料夾: ") + supportDir);

  // 4. Our skeleton runtime needs no global set-up; 5. the error handlers are the
  // application's notify() guard and fireAndForget's handler, active from the start.

  // 6. Shared objects and the root view.
  try {
    _objects = std::unique_ptr<RootObjects>(new RootObjects{
        LogNotifier::instance(), std::make_unique<ToolTipNotifier>(), std::make_unique<CountDownNotify>(),
        std::make_unique<CollisionNotify>(), AllServices::instance().gameAchievement.get(),
        Singleton::getInstance<AppSettings>(), JsonDownloadService::instance(), supportDir});
    RootObjects::setCurrent(_objects.get());
    _app = new App(*_objects, startFailure, [](int code) { QCoreApplication::exit(code); });
    _window->setContent(_app);
    _window->show();
    _window->centerOnScreen();
    // End-of-frame work (audio start-up, deferred world changes) runs after each frame; until
    // the game loop drives frames, a timer one frame long does, armed only when work is queued.
    auto* frames = new QTimer(_window.get());
    frames->setSingleShot(true);
    frames->setInterval(16);
    QObject::connect(frames, &QTimer::timeout, [] {
      if (FrameScheduler::instance().hasPending()) FrameScheduler::instance().runPostFrameCallbacks();
    });
    _frameWork = FrameScheduler::instance().addListener([frames] {
      if (!frames->isActive()) frames->start();
    });
    if (FrameScheduler::instance().hasPending()) frames->start();
  } catch (...) {
    QString text = errorText(std::current_exception());
    logConsole(QStringLiteral("\x1b[1;37;41m") + text + QStringLiteral("\x1b[0m"));
    recordError(text);
  }
}

}  // namespace fluzz
