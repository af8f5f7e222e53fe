/*
 * Builds the desktop layer once its window has been shaped, then keeps the widgets on it in step
 * with the model. Construction starts an asynchronous window set-up that ends by building the
 * model, the game view, the book and the other layers, so until then the model pointer is null.
 * From there, model changes add and remove pet overlays and the reveal, while settings changes and
 * game frames place the dragging hint. Two separate flags, one from the tray and one for
 * full-screen applications, decide what is visible and whether the game loop runs. Asynchronous
 * work that returns to the view first checks a shared alive flag, which the destructor clears.
 */
#include "widgets/home/home_view.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QSettings>
#include <QStandardPaths>

#include "my_game/my_game_view.h"
#include "notifier/logout_notify.h"
#include "pane_control/pane_control.h"
#include "service/account_service.h"
#include "service/audio_service.h"
#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/get_lang_text.h"
#include "utils/log.h"
#include "utils/singleton.h"
#include "widgets/camera/camera_spine_view.h"
#include "widgets/draggable_book/draggable_book.h"
#include "widgets/fluzz_widget/fluzz_widget.h"
#include "widgets/game/my_game_widget.h"
#include "widgets/home/desktop_tray.h"
#include "widgets/share/dialogs.h"
#include "widgets/share/navigator.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz {

namespace {
const QString kLog = QStringLiteral("HomeView");
// The dragging hand's box and its place relative to the demonstration pet.
constexpr QSize kDraggingHintSize{100, 50};
// Added to the pet's position in pixels to get the hint's top-left corner. The -50 is half the
// hint's width, which centres it on the pet, and with a height of 50 its bottom edge lies 20 px
// above the pet's position.
constexpr QPointF kDraggingHintOffset{-50, -70};
constexpr double kPixelsPerWorldUnit = 10.0;
}  // namespace

// With root objects the notifiers are borrowed and must outlive the view; without them the view
// makes its own and takes the settings singleton. The raw pointers are set either way, so later
// code never asks who owns them.
HomeView::HomeView(RootObjects* objects, std::function<void(int)> exitProcess, QWidget* parent)
    : QWidget(parent), _exitProcess(std::move(exitProcess)) {
  setAccessibleName(QStringLiteral("HomeView"));
  setAttribute(Qt::WA_TranslucentBackground);
  if (objects) {
    _countDown = objects->countDown.get();
    _collision = objects->collision.get();
    _toolTip = objects->toolTip.get();
    _appSettings = &objects->appSettings;
  } else {
    _ownCountDown = std::make_unique<CountDownNotify>();
    _ownCollision = std::make_unique<CollisionNotify>();
    _ownToolTip = std::make_unique<ToolTipNotifier>();
    _countDown = _ownCountDown.get();
    _collision = _ownCollision.get();
    _toolTip = _ownToolTip.get();
    _appSettings = &Singleton::getInstance<AppSettings>();
  }
  // The window becomes the desktop layer first; until then the screen shows nothing.
  fireAndForget(setupWindow());
}

HomeView::~HomeView() {
  *_alive = false;
  // Listeners capture a bare this, so they are cancelled before the widgets they touch are
  // deleted.
  _modelSubscription.cancel();
  _logoutSubscription.cancel();
  _screenSubscription.cancel();
  _settingsSubscription.cancel();
  _tray.reset();
  PaneControl::setFullScreenAppHandler({});
  // The overlays hold their pets, and the pets belong to the world: overlays go first.
  for (auto& [pet, overlay] : _overlays) delete overlay.data();
  _overlays.clear();
  delete _reveal.data();
  delete _tutorialStepView.data();
  delete _achievementDialog.data();
  // Deleted here rather than left to Qt's parent clean-up, which would come after the members are
  // gone: the widget's destructor still calls the game view to clear its wake handler, so it has
  // to go before _gameView.
  delete _gameWidget;
  _gameWidget = nullptr;
  delete _book;
  _book = nullptr;
  if (_model) _model->dispose();
  _gameView.reset();
}

QCoro::Task<> HomeView::setupWindow() {
  // The coroutine's own copy of the flag can still be read after the view is destroyed, when
  // members can't.
  std::shared_ptr<bool> alive = _alive;
  try {
    co_await PaneControl::setTitleBarVisibility();
    if (!*alive) co_return;
    co_await PaneControl::setBackgroundTransparency();
    if (!*alive) co_return;
    // An exception in one of the three steps skips the rest of them, but control still reaches the
    // layer building below.
    co_await PaneControl::setFullScreen();
  } catch (const std::exception& e) {
    // The layer still works in a window the plug-in could not shape; the failure is on record.
    recordError(e);
    logNamed(kLog, QStringLiteral("window set-up failed: %1").arg(QString::fromUtf8(e.what())));
  }
  if (!*alive) co_return;
  _windowSetUp = true;
  buildLayers();
}

void HomeView::buildLayers() {
  // After the first frame of the layer, the countdown starts from nothing and no merge is pending.
  _countDown->setCountDownMin(0);
  _collision->clearSilently();

  HomeViewModel::Delegate delegate;
  // The model is shared and can outlive the view, for instance while quit() is saving, so its
  // delegate holds the view through a guarded pointer.
  QPointer<HomeView> self(this);
  // The layers are this view's children: the world and the book follow its size, which follows the
  // window's as the window system reports it.
  delegate.windowSize = [self]() -> QSize { return self ? self->size() : QSize(); };
  delegate.showOfflineDialog = [self] {
    if (!self) return;
    Navigator* navigator = Navigator::of(self);
    // One offline dialog at a time: a tick whose two requests both fail asks twice.
    if (!navigator || self->_offlineDialog) return;
    self->_offlineDialog =
        showConfirmDialog(*navigator, QStringLiteral("網路連線異常，請確認網路狀況。\nNetwork disconnect"),
                          std::nullopt, [self] {
                            if (self) self->exitProgram(0);
                          });
  };
  _model = std::make_shared<HomeViewModel>(*_appSettings, *_collision, *_countDown, std::move(delegate));
  _gameView = std::make_unique<MyGameView>(_model->myGameViewModel());

  // Siblings stack in order of creation, so the world lies over the book. That is why the game
  // widget lets the mouse through: otherwise it would take the clicks meant for the book.
  _book = new DraggableBook(_model->draggableBookViewModel(), *_toolTip, this);
  _gameWidget = new MyGameWidget(*_gameView, this);
  _gameWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
  _gameWidget->setGeometry(rect());
  _gameWidget->afterFrame = [this] { refreshDraggingHint(); };
  _book->show();
  _gameWidget->show();
  _achievementDialog = new AchievementDialog(
      AllServices::instance().gameAchievement.get(), [this] { _model->draggableBookViewModel().close(); },
      this);
  _tutorialStepView = new TutorialStepView(*_model, this);
  _tutorialStepView->show();

  _modelSubscription = _model->addListener([this] {
    syncPetViews();
    refreshReveal();
  });
  _logoutSubscription = LogoutNotify::instance().addListener([this] { logoutHandler(); });
  _screenSubscription = _model->screenNotify().addListener([this] {
    if (_gameView) _gameView->updateScreenSize();
  });
  _settingsSubscription = _appSettings->addListener([this] {
    // Each tutorial step once in the log, so a report shows where a player stopped.
    const int step = _appSettings->completedTutorial() ? 0 : _appSettings->tutorialStep();
    // Settings notify for other changes too, so only a different step is logged. Going from 5 to 6
    // logs step 6; completing the tutorial turns the step into 0 and logs the completion once.
    if (step != _loggedTutorialStep) {
      _loggedTutorialStep = step;
      if (step > 0)
        logNamed(kLog, QStringLiteral("tutorial step %1").arg(step));
      else
        logNamed(kLog, QStringLiteral("tutorial completed"));
    }
    refreshDraggingHint();
  });
  if (!_appSettings->completedTutorial()) {
    _loggedTutorialStep = _appSettings->tutorialStep();
    logNamed(kLog, QStringLiteral("tutorial step %1").arg(_loggedTutorialStep));
  }

  _sleep.setWindowStateHandler(
      [this] {
        _model->draggableBookViewModel().close();
        if (AllServices::instance().audio.isSet())
          fireAndForget(AllServices::instance().audio.get().windowSleepHandler());
      },
      [this] {
        fireAndForget(_model->updateScreenSize());
        _model->draggableBookViewModel().updateOffsetToCenter();
        if (AllServices::instance().audio.isSet())
          fireAndForget(AllServices::instance().audio.get().windowWokeUpHandler());
      });

  fireAndForget(_model->updateScreenSize());
  // The first frame comes from a zero timer, so it runs only after control returns to the event
  // loop. If no pet has been restored by then the loop rests, and the game wakes it when one
  // arrives.
  _gameWidget->start();
  fireAndForget(_model->restorerFluzzs());
  if (DesktopTray::available()) {
    DesktopTray::Actions actions;
    actions.setPetsShown = [this](bool shown) { setPetsShown(shown); };
    actions.openBook = [this] {
      // The model is opened through a toggle, so an open book must be left alone or this action
      // would close it.
      if (!_model->draggableBookViewModel().isOpen()) _model->draggableBookViewModel().toggleIsOpen();
    };
    actions.quit = [this] { fireAndForget(quit()); };
    _tray = std::make_unique<DesktopTray>(*_appSettings, std::move(actions));
  }
  if (hidesForFullScreenApps()) {
    // The handler is in place before the watch starts, so a report that comes early is not lost.
    PaneControl::setFullScreenAppHandler([self = QPointer<HomeView>(this)](bool inFront) {
      if (self) self->setFullScreenAppInFront(inFront);
    });
    fireAndForget(watchFullScreenApps());
  }
  logNamed(kLog, QStringLiteral("desktop layer ready"));
}

void HomeView::resizeEvent(QResizeEvent*) {
  // The window can be resized before the layers exist. The model, game view and game widget are
  // made in the same call, so a model here means the other two can be used.
  if (!_model) return;
  _gameWidget->setGeometry(rect());
  // Keeps the reveal centred: a 400 × 400 reveal in a 1920 × 1080 view goes to (760, 340).
  if (_reveal) _reveal->move((width() - _reveal->width()) / 2, (height() - _reveal->height()) / 2);
  fireAndForget(_model->updateScreenSize());
  _gameView->updateScreenSize();
}

bool HomeView::hidesForFullScreenApps() {
  const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/fluzz/fluzz.conf");
  // A missing file or key counts as true. The value is read while the layers are built, so an edit
  // has no effect on a view already running.
  return QSettings(file, QSettings::IniFormat).value(QStringLiteral("hideForFullScreenApps"), true).toBool();
}

void HomeView::setPetsShown(bool shown) {
  if (_petsShown == shown) return;
  _petsShown = shown;
  applyVisibility();
}

void HomeView::setFullScreenAppInFront(bool inFront) {
  if (_fullScreenApp == inFront) return;
  _fullScreenApp = inFront;
  logNamed(kLog, inFront ? QStringLiteral("a full-screen application is in front: pets put away")
                         : QStringLiteral("the full-screen application left: pets back"));
  if (inFront && _model) _model->draggableBookViewModel().close();
  applyVisibility();
}

// Pets need both flags in their favour, while the book depends only on the full-screen one. If the
// tray has hidden the pets and a full-screen application then comes and goes, the book returns and
// the pets stay hidden.
void HomeView::applyVisibility() {
  if (!_gameWidget) return;
  const bool pets = _petsShown && !_fullScreenApp;
  // Has to be read before setVisible() below, or the old and new states would look the same and
  // the loop would be neither started nor stopped.
  const bool wasRunning = _gameWidget->isVisible();
  _gameWidget->setVisible(pets);
  for (auto& [pet, overlay] : _overlays)
    if (overlay) overlay->setVisible(pets);
  if (_draggingHint) _draggingHint->setVisible(pets);
  if (_book) _book->setVisible(!_fullScreenApp);
  // start() discards the old frame time, so the world resumes with a single fixed step and does
  // not catch up on the time it was hidden.
  if (pets && !wasRunning)
    _gameWidget->start();
  else if (!pets && wasRunning)
    _gameWidget->stop();
}

FluzzWidget* HomeView::overlayOf(const Fluzz* pet) const {
  const auto it = _overlays.find(pet);
  return it == _overlays.end() ? nullptr : it->second.data();
}

// Matches overlays to the model's pets in two passes. Going from pets A and B to B and C, the
// first pass deletes A's overlay and the second keeps B's and builds one for C. Each overlay
// shares ownership of its pet, so an address used as a key cannot be reused by another pet while
// that overlay exists.
void HomeView::syncPetViews() {
  const auto& pets = _model->petViews();
  for (auto it = _overlays.begin(); it != _overlays.end();) {
    const bool present =
        std::any_of(pets.begin(), pets.end(), [&](const auto& p) { return p.get() == it->first; });
    if (present) {
      ++it;
      continue;
    }
    delete it->second.data();
    it = _overlays.erase(it);
  }
  bool added = false;
  for (const auto& pet : pets) {
    if (_overlays.contains(pet.get())) continue;
    auto* overlay = new FluzzWidget(pet, this);
    overlay->setVisible(_petsShown && !_fullScreenApp);
    _overlays.emplace(pet.get(), overlay);
    added = true;
  }
  // A new overlay is the topmost child, so the layers meant to cover the pets are raised again.
  if (added) raiseUpperLayers();
}

void HomeView::refreshReveal() {
  const QString& id = _model->unlockFluzzID();
  // The model notifies for many reasons; without this check each one would rebuild the reveal and
  // restart it. An empty id removes the reveal without a successor.
  if (id == _revealedId) return;
  _revealedId = id;
  if (_reveal) logConsole(QStringLiteral("reveal removed"));
  delete _reveal.data();
  if (id.isEmpty()) return;
  logConsole(QStringLiteral("unlockFluzzID:") + id);
  // 400 × 400 in the middle of the screen; the model is its delegate, held weakly.
  auto* reveal = new CameraSpineView(id, std::weak_ptr<CameraSpineViewModelDelegate>(_model), this);
  reveal->move((width() - reveal->width()) / 2, (height() - reveal->height()) / 2);
  reveal->show();
  _reveal = reveal;
  raiseUpperLayers();
}

// Runs after every game frame and on settings changes, so it creates the hint once, then only
// moves it. It is removed outside tutorial steps 5 and 6 or when no pet position is known.
void HomeView::refreshDraggingHint() {
  const int step = _appSettings->tutorialStep();
  const bool show = !_appSettings->completedTutorial() && (step == 5 || step == 6);
  const b2Vec2* position = fluzzPositionNotifier().value();
  if (!show || !position) {
    if (_draggingHint) delete _draggingHint.data();
    return;
  }
  if (!_draggingHint) {
    auto* hint =
        new EmblemMouseSpineView("dragging_L", kDraggingHintSize.width(), kDraggingHintSize.height(), this);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setVisible(_petsShown && !_fullScreenApp);
    _draggingHint = hint;
    raiseUpperLayers();
  }
  // A pet at (30, 40) world units is at (300, 400) px, which puts the hint's corner at (250, 330).
  const QPointF at = QPointF(position->x, position->y) * kPixelsPerWorldUnit + kDraggingHintOffset;
  _draggingHint->move(at.toPoint());
}

void HomeView::raiseUpperLayers() {
  // Each raise goes above the one before, so the last ends on top: the hint over the tutorial, the
  // achievement dialog and the reveal.
  if (_reveal) _reveal->raise();
  if (_achievementDialog) _achievementDialog->raise();
  if (_tutorialStepView) _tutorialStepView->raise();
  if (_draggingHint) _draggingHint->raise();
}

void HomeView::logoutHandler() {
  logConsole(QStringLiteral("logoutHandler"));
  if (!LogoutNotify::instance().logout() || _signingOut) return;
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  // Set only once a navigator is found, so a notification that came too early does not block a
  // later one. After that, repeated notifications open no second dialog.
  _signingOut = true;
  QPointer<HomeView> self(this);
  showConfirmDialog(*navigator, getLangText(QStringLiteral("RepeatedlyLoggedInHint")), std::nullopt, [self] {
    if (self) fireAndForget(self->signOut());
  });
}

// Only logs the outcome and touches no member after the wait, so it needs no alive check.
QCoro::Task<> HomeView::watchFullScreenApps() {
  try {
    const bool watching = co_await PaneControl::watchFullScreenApps(true);
    if (!watching)
      logNamed(kLog, QStringLiteral("full-screen applications cannot be followed on this desktop"));
  } catch (const std::exception& e) {
    logNamed(
        kLog,
        QStringLiteral("full-screen applications cannot be followed: %1").arg(QString::fromUtf8(e.what())));
  }
}

QCoro::Task<> HomeView::signOut() {
  std::shared_ptr<bool> alive = _alive;
  // An unfinished tutorial starts over at step 1 after the next sign-in.
  if (!_appSettings->completedTutorial()) _appSettings->setTutorialStep(1);
  co_await Singleton::getInstance<AccountService>().clearToken();
  if (!*alive) co_return;
  if (_gameWidget) _gameWidget->stop();
  LogoutNotify::instance().setLogout(false);
  exitProgram(0);
}

QCoro::Task<> HomeView::quit() {
  // The pets on the desktop now are the ones the next start brings back, not those of the
  // last minute's save.
  std::shared_ptr<bool> alive = _alive;
  // Keeps the model in existence until the save finishes, even if the view is destroyed meanwhile.
  std::shared_ptr<HomeViewModel> model = _model;
  co_await model->saveFluzzIds();
  if (!*alive) co_return;
  exitProgram(0);
}

// QCoreApplication::exit() only asks the event loop to end and then returns, so callers must
// expect to carry on after this call.
void HomeView::exitProgram(int code) {
  if (_exitProcess)
    _exitProcess(code);
  else
    QCoreApplication::exit(code);
}

}  // namespace fluzz
