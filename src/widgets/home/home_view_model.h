#pragma once

// The conductor of the home screen: the pet world, the book and the tutorial; the play-time
// countdown towards the next draw ticket (one tick every 61 s, the server asked when the
// minutes fall on its interval); the draw when two pets merge and the queue of pets to reveal;
// the pets put back from the last run; the window kept on a display that exists.

#include <QCoro/QCoroTask>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "fluzz/fluzz.h"
#include "my_game/my_game_view_model.h"
#include "notifier/collision_notify.h"
#include "notifier/count_down_notify.h"
#include "notifier/screen_notify.h"
#include "service/app_settings.h"
#include "utils/fluzz_view_model.h"
#include "widgets/camera/camera_spine_view_model.h"
#include "widgets/draggable_book/draggable_book_view_model.h"
#include "widgets/tutorial/tutorial_step_view_model.h"

namespace fluzz {

// The shared position of the first demonstration pet; the tutorial's dragging hand follows it.
PositionNotifier& fluzzPositionNotifier();

class HomeViewModel : public FluzzViewModel,
                      public CameraSpineViewModelDelegate,
                      public std::enable_shared_from_this<HomeViewModel> {
 public:
  static constexpr int kTickMs = 61 * 1000;
  static constexpr int kNextRevealDelayMs = 100;
  static constexpr int kRestoreDelayMs = 1000;

  // What the model needs from its screen.
  struct Delegate {
    // The window's current size in logical pixels.
    std::function<QSize()> windowSize;
    // The offline dialog (its button ends the program).
    std::function<void()> showOfflineDialog;
  };

  HomeViewModel(AppSettings& appSettings, CollisionNotify& collisionNotify, CountDownNotify& countDownNotify,
                Delegate delegate, AllServices& services = AllServices::instance());
  ~HomeViewModel() override;

  MyGameViewModel& myGameViewModel() const { return *_myGameViewModel; }
  DraggableBookViewModel& draggableBookViewModel() const { return *_draggableBookViewModel; }
  TutorialStepViewModel& tutorialStepViewModel() const { return *_tutorialStepViewModel; }
  ScreenNotify& screenNotify() { return _screenNotify; }
  AppSettings& appSettings() const { return _appSettings; }
  CountDownNotify& countDownNotify() const { return _countDownNotify; }

  // The tutorial's demonstration mode (a sample collection, one ticket at hand).
  bool isFake() const { return _isFake.value(); }
  void setIsFake(bool fake) { _isFake.setValue(fake); }
  ValueNotifier<bool>& isFakeNotifier() { return _isFake; }

  // The pets on the desktop in the order they came; each has a pointer overlay on the screen.
  const std::vector<std::shared_ptr<Fluzz>>& petViews() const { return _petViews; }

  const QString& unlockFluzzID() const { return _unlockFluzzID; }
  const QStringList& unlockQueue() const { return _unlockQueue; }
  // A pet to reveal: refreshes the collection, marks it owned here, and reveals it now or after
  // the reveals already waiting.
  void setUnlockFluzzID(const QString& id);
  // The reveal has ended.
  void clearUnlockFluzzID() override;
  // The reveal has gone: the next waiting one follows 100 ms later.
  void toNextUnlockFluzzID() override;

  // Minutes to the next ticket after `tick` counted minutes (never negative).
  int getCountDownMin(int tick) const;
  // The same from its parts: the count at the last ticket, the minutes a ticket takes, the
  // minutes counted so far and the ticks since the last count.
  static int countDownMinutes(qint64 lastIncrGacha, qint64 period, qint64 accumulateAttrCount, int tick);
  // One 61-second tick (the timer's work); completes when its requests have.
  QCoro::Task<> countDownHandler();
  // Stores the ids of the pets on the desktop, for the next start.
  QCoro::Task<> saveFluzzIds();
  // A collision of the pet world: a merge draws when a ticket is at hand.
  void onCollision(bool testGachaCount = false);
  QCoro::Task<> fetchUnlockGacha();
  QCoro::Task<> restorerFluzzs();
  QCoro::Task<> updateScreenSize();
  // The tutorial's last step toggles the book once more.
  void checkIfCloseDraggableBook(int step);
  // For tests: the 61-second timer.
  QTimer& mainTimer() { return _mainTimer; }

  void dispose();

 private:
  void setupListeners();
  void attachCellListeners();
  void onIsFakeChanged();
  QCoro::Task<> reloadCollection(bool fake);
  QCoro::Task<> revealNextLater();
  QCoro::Task<> applyWindowLevel();
  bool alive() const { return !*_disposed; }

  AppSettings& _appSettings;
  CollisionNotify& _collisionNotify;
  CountDownNotify& _countDownNotify;
  Delegate _delegate;
  ScreenNotify _screenNotify;
  std::unique_ptr<MyGameViewModel> _myGameViewModel;
  ValueNotifier<bool> _isFake;
  std::unique_ptr<DraggableBookViewModel> _draggableBookViewModel;
  std::unique_ptr<TutorialStepViewModel> _tutorialStepViewModel;
  QTimer _mainTimer;
  QStringList _unlockQueue;
  QString _unlockFluzzID;
  std::vector<std::shared_ptr<Fluzz>> _petViews;
  qint64 _savedTicketCount = 0;
  int _displayHandler = 0;
  std::shared_ptr<bool> _disposed = std::make_shared<bool>(false);
  Subscription _collisionSubscription;
  Subscription _isFakeSubscription;
  Subscription _addedSubscription;
  Subscription _removedSubscription;
  Subscription _cellsRebuiltSubscription;
  std::vector<Subscription> _cellSubscriptions;
};

}  // namespace fluzz
