#pragma once

// The program's icon in the desktop's notification area, while the pets are on the desktop:
// show or hide the pets, open the book, quit. Only where the desktop has a tray.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

#include "service/app_settings.h"
#include "utils/change_notifier.h"

namespace fluzz {

class DesktopTray : public QObject {
 public:
  struct Actions {
    std::function<void(bool shown)> setPetsShown;
    std::function<void()> openBook;
    std::function<void()> quit;
  };

  // Whether the desktop offers a tray at all.
  static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

  DesktopTray(AppSettings& appSettings, Actions actions, QObject* parent = nullptr);
  ~DesktopTray() override;

  bool petsShown() const { return _petsShown; }
  QSystemTrayIcon& icon() { return _icon; }
  QAction* togglePetsAction() const { return _togglePets; }
  QAction* openBookAction() const { return _openBook; }
  QAction* quitAction() const { return _quit; }

 private:
  void retranslate();

  AppSettings& _appSettings;
  Actions _actions;
  QMenu _menu;
  QSystemTrayIcon _icon;
  QAction* _togglePets;
  QAction* _openBook;
  QAction* _quit;
  bool _petsShown = true;
  Subscription _settingsSubscription;
};

}  // namespace fluzz
