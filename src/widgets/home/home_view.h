#pragma once

// The home screen: the window turned into a transparent, borderless, full-screen layer over the
// desktop. Bottom to top: the book, the pet world (which lets the pointer through), one pointer
// overlay per pet, the reveal of a drawn pet, and the tutorial's dragging hand. Only the pieces
// registered with the frame collector take the pointer; everything else reaches the desktop.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "minix/desktop_sleep_minix.h"
#include "notifier/root_objects.h"
#include "utils/change_notifier.h"
#include "widgets/achievement/achievement_dialog.h"
#include "widgets/home/home_view_model.h"
#include "widgets/tutorial/tutorial_step_view.h"

namespace fluzz {

class DesktopTray;
class DraggableBook;
class FluzzWidget;
class MyGameView;
class MyGameWidget;
class SkeletonView;

class HomeView : public QWidget {
  Q_OBJECT
 public:
  // `objects`: the root's notifiers and settings (the running root's when null). `exitProcess`
  // ends the program (the application's exit when empty).
  explicit HomeView(RootObjects* objects = RootObjects::current(), std::function<void(int)> exitProcess = {},
                    QWidget* parent = nullptr);
  ~HomeView() override;

  // Null until the window has been set up.
  HomeViewModel* model() const { return _model.get(); }
  DraggableBook* draggableBook() const { return _book; }
  MyGameWidget* gameWidget() const { return _gameWidget; }
  bool isWindowSetUp() const { return _windowSetUp; }
  // The pointer overlay of a pet on the desktop, or null.
  FluzzWidget* overlayOf(const Fluzz* pet) const;
  QWidget* draggingHint() const { return _draggingHint; }
  DesktopTray* tray() const { return _tray.get(); }
  // Hides or shows the pets (the world stops while hidden); the book stays.
  void setPetsShown(bool shown);
  bool petsShown() const { return _petsShown; }
  // Another application covers the screen: the pets and the book step aside until it leaves.
  void setFullScreenAppInFront(bool inFront);
  bool fullScreenAppInFront() const { return _fullScreenApp; }
  // The user's choice in the settings file ("hideForFullScreenApps" in
  // <config>/fluzz/fluzz.conf, on unless set to false).
  static bool hidesForFullScreenApps();
  TutorialStepView* tutorialStepView() const { return _tutorialStepView; }
  AchievementDialog* achievementDialog() const { return _achievementDialog; }

  void logoutHandler();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QCoro::Task<> setupWindow();
  void buildLayers();
  void syncPetViews();
  void refreshReveal();
  void refreshDraggingHint();
  void raiseUpperLayers();
  QCoro::Task<> signOut();
  QCoro::Task<> quit();
  QCoro::Task<> watchFullScreenApps();
  void exitProgram(int code);
  void applyVisibility();

  std::function<void(int)> _exitProcess;
  // The root's objects, or this screen's own when it runs without a root (tests).
  std::unique_ptr<CountDownNotify> _ownCountDown;
  std::unique_ptr<CollisionNotify> _ownCollision;
  std::unique_ptr<ToolTipNotifier> _ownToolTip;
  CountDownNotify* _countDown;
  CollisionNotify* _collision;
  ToolTipNotifier* _toolTip;
  AppSettings* _appSettings;

  std::shared_ptr<HomeViewModel> _model;
  std::unique_ptr<MyGameView> _gameView;
  MyGameWidget* _gameWidget = nullptr;
  DraggableBook* _book = nullptr;
  std::map<const Fluzz*, QPointer<FluzzWidget>> _overlays;
  QPointer<QWidget> _reveal;
  QString _revealedId;
  QPointer<QWidget> _draggingHint;
  QPointer<QWidget> _offlineDialog;
  QPointer<AchievementDialog> _achievementDialog;
  QPointer<TutorialStepView> _tutorialStepView;
  DesktopSleepMinix _sleep;
  bool _windowSetUp = false;
  bool _petsShown = true;
  bool _fullScreenApp = false;
  std::unique_ptr<DesktopTray> _tray;
  bool _signingOut = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  Subscription _modelSubscription;
  Subscription _logoutSubscription;
  Subscription _screenSubscription;
  Subscription _settingsSubscription;
  int _loggedTutorialStep = -1;  // the step last written to the log; 0 once the tutorial is completed
};

}  // namespace fluzz
