#pragma once

#include <QString>
#include <memory>

#include "notifier/collision_notify.h"
#include "notifier/count_down_notify.h"
#include "notifier/log_notifier.h"
#include "notifier/tool_tip_notifier.h"

namespace fluzz {

class GameAchievementService;
class AppSettings;
class JsonDownloadService;

// The objects the root publishes to every screen, created in this order. The notifiers are
// owned here and live as long as the root; the services belong to the registry.
struct RootObjects {
  LogNotifier& log;
  std::unique_ptr<ToolTipNotifier> toolTip = std::make_unique<ToolTipNotifier>();
  std::unique_ptr<CountDownNotify> countDown = std::make_unique<CountDownNotify>();
  std::unique_ptr<CollisionNotify> collision = std::make_unique<CollisionNotify>();
  GameAchievementService& gameAchievement;
  AppSettings& appSettings;
  JsonDownloadService& jsonDownload;
  QString appSupportDir;

  // The objects of the running root; set by the host while it runs.
  static RootObjects* current();
  static void setCurrent(RootObjects* objects);
};

}  // namespace fluzz
