/*
 * Holds the state behind the home screen: the pets on the desktop, the ticket countdown and the
 * queue of drawn pets waiting to be revealed. A minute timer saves the pets and drives the
 * countdown, which at certain values asks the server for news; a collision can spend a ticket, and
 * the drawn id passes through setUnlockFluzzID to the view. Changes reach the view through
 * notifyListeners. Delayed work and coroutines that use members after a wait keep a copy of
 * _disposed, which dispose sets before it takes anything down.
 */
#include "widgets/home/home_view_model.h"

#include <QCoro/QCoroAsyncGenerator>
#include <algorithm>
#include <limits>

#include "api/user_info.h"
#include "fluzz/fluzz_collision_handler.h"
#include "pane_control/pane_control.h"
#include "service/audio_service.h"
#include "service/fluzz_collection_service.h"
#include "service/game_parameter_service.h"
#include "service/game_restorer_service.h"
#include "service/game_service.h"
#include "service/game_time_service.h"
#include "service/setting_page_data_service.h"
#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/log.h"
#include "widgets/open_book/gacha_count_down_view/gacha_count_down_view_model.h"

namespace fluzz {

namespace {
const QString kLog = QStringLiteral("HomeViewModel");

// Gives 0 while the parameters are not loaded, which countDownHandler takes as a reason not to ask
// the server.
qint64 countGameTimeInterval(AllServices& services) {
  const auto& params = services.gameParams.get();
  return params.isLoaded() ? params.params().countGameTimeInterval : 0;
}
}  // namespace

PositionNotifier& fluzzPositionNotifier() {
  // A function-local static, made on first use and shared by all callers: the world is given it
  // here for the pet's position and the view reads it to place the dragging hand.
  static PositionNotifier notifier{nullptr};
  return notifier;
}

HomeViewModel::HomeViewModel(AppSettings& appSettings, CollisionNotify& collisionNotify,
                             CountDownNotify& countDownNotify, Delegate delegate, AllServices& services)
    : FluzzViewModel(services),
      _appSettings(appSettings),
      _collisionNotify(collisionNotify),
      _countDownNotify(countDownNotify),
      _delegate(std::move(delegate)) {
  // A static pointer, so the handler reports to the model created last; dispose clears it again.
  CollisionHandler::collisionNotify = &collisionNotify;
  _displayHandler =
      PaneControl::setDisplayChangeHandler([this](const std::string&) { fireAndForget(updateScreenSize()); });
  fireAndForget(services.collection.get().loadShowNewFluzzIds());

  _myGameViewModel = std::make_unique<MyGameViewModel>(_screenNotify, services);
  _myGameViewModel->setFluzzPositionNotifier(&fluzzPositionNotifier());
  // Set silently, since the start state is not a change of mode. The steps for fake mode are done
  // further down.
  _isFake.setSilently(!appSettings.completedTutorial());
  _draggableBookViewModel =
      std::make_unique<DraggableBookViewModel>(appSettings, countDownNotify, _screenNotify, services);
  _tutorialStepViewModel = std::make_unique<TutorialStepViewModel>(appSettings, services);

  // The timers below can fire after this object is gone, so they hold the flag itself and test it
  // before they use the captured this.
  std::shared_ptr<bool> disposed = _disposed;
  QTimer::singleShot(0, [this, disposed] {
    if (!*disposed) fireAndForget(applyWindowLevel());
  });
  _mainTimer.setInterval(kTickMs);
  QObject::connect(&_mainTimer, &QTimer::timeout, [this] { fireAndForget(countDownHandler()); });
  _mainTimer.start();
  // Waits for the event loop, so that whoever creates the model can subscribe before this first
  // notification goes out.
  QTimer::singleShot(0, [this, disposed] {
    if (*disposed) return;
    _countDownNotify.setCountDownMin(getCountDownMin(0));
    notifyListeners();
  });

  auto& settingsData = services.settingPageData.get();
  if (services.audio.isSet()) {
    // The setting is a percentage: 70 becomes a volume of 0.7.
    const double volume = settingsData.intValue(SettingKey::volume) * 0.01;
    fireAndForget(services.audio.get().playBackgroundMusic(volume));
  }
  auto& game = services.game.get();
  // Must be read before the tutorial's single ticket overwrites the count; onIsFakeChanged puts
  // this value back when the tutorial mode ends.
  _savedTicketCount = game.gachaCountNotifier().value();
  if (_isFake.value()) {
    game.setGachaCount(1);
    _draggableBookViewModel->openBookViewModel().fluzzPageViewModel().updateShowCollects();
  }
  _isFakeSubscription = _isFake.addListener([this] { onIsFakeChanged(); });
  setupListeners();
}

HomeViewModel::~HomeViewModel() {
  dispose();
}

QCoro::Task<> HomeViewModel::applyWindowLevel() {
  try {
    const bool high = services().settingPageData.get().boolValue(SettingKey::windowLevelToNormal);
    co_await PaneControl::setWindowLevelToHigh(high);
  } catch (const std::exception& e) {
    recordError(e);
  }
}

void HomeViewModel::setupListeners() {
  _collisionSubscription = _collisionNotify.addListener([this] { onCollision(); });
  attachCellListeners();
  // Cells are rebuilt whenever the collection is reloaded: listen to the new ones.
  _cellsRebuiltSubscription =
      _draggableBookViewModel->openBookViewModel().fluzzPageViewModel().cellsRebuilt().addListener(
          [this] { attachCellListeners(); });
  // A pet chosen in the book is first made by the world, and only its answer here adds it to
  // _petViews, so the list holds pets that really exist there.
  _addedSubscription = _myGameViewModel->addedFluzz().addListener([this] {
    auto pet = _myGameViewModel->addedFluzz().value();
    if (!pet) return;
    _tutorialStepViewModel->updateStep(*_draggableBookViewModel);
    _petViews.push_back(std::move(pet));
    notifyListeners();
  });
  _removedSubscription = _myGameViewModel->removedFluzz().addListener([this] {
    auto pet = _myGameViewModel->removedFluzz().value();
    const auto it = std::find(_petViews.begin(), _petViews.end(), pet);
    // A pet that is not in the list, or a null value, changes nothing and sends no notification.
    if (it == _petViews.end()) return;
    _petViews.erase(it);
    notifyListeners();
  });
}

void HomeViewModel::attachCellListeners() {
  // The old subscriptions are dropped before new ones are made; otherwise a cell that survived
  // would add its pet twice for one click.
  _cellSubscriptions.clear();
  auto& page = _draggableBookViewModel->openBookViewModel().fluzzPageViewModel();
  for (const auto& cell : page.cells()) {
    FluzzPageCellViewModel* c = cell.get();
    _cellSubscriptions.push_back(c->addNotifier().addListener([this, c] {
      auto& page = _draggableBookViewModel->openBookViewModel().fluzzPageViewModel();
      page.updateAllFluzzCountIsZero();
      // The notifier's value is a pointer that may be null, in which case only the counts are
      // refreshed.
      if (FluzzInfo* info = c->addNotifier().value()) _myGameViewModel->addFluzz(*info, isFake());
    }));
    _cellSubscriptions.push_back(c->recycleNotifier().addListener([this, c] {
      auto& page = _draggableBookViewModel->openBookViewModel().fluzzPageViewModel();
      page.updateAllFluzzCountIsZero();
      if (FluzzInfo* info = c->recycleNotifier().value()) _myGameViewModel->removeFluzz(*info);
    }));
  }
}

// Switches between the tutorial's sample collection and the real one. Both directions take all
// pets off the desktop and return to the pet tab, then load the matching collection; only entering
// the tutorial closes the book.
void HomeViewModel::onIsFakeChanged() {
  auto& game = services().game.get();
  auto& book = *_draggableBookViewModel;
  auto& page = book.openBookViewModel().fluzzPageViewModel();
  if (isFake()) {
    game.setGachaCount(1);
    page.removeAllFluzz();
    book.close();
  } else {
    game.setGachaCount(_savedTicketCount);
    page.removeAllFluzz();
  }
  book.openBookViewModel().setCurrentTab(OpenBookViewTab::fluzz);
  fireAndForget(reloadCollection(isFake()));
}

QCoro::Task<> HomeViewModel::reloadCollection(bool fake) {
  std::shared_ptr<bool> disposed = _disposed;
  auto& collection = services().collection.get();
  if (fake)
    co_await collection.fetchFakeCollection();
  else
    co_await collection.fetchCollection();
  if (*disposed) co_return;
  // The page's cells are rebuilt; their listeners follow through the rebuild notice.
  _draggableBookViewModel->openBookViewModel().fluzzPageViewModel().updateShowCollects();
}

// Minutes left until the next ticket, kept within 0 and the largest int. With a last grant at 100,
// a period of 30, an accumulated count of 110 and 5 local ticks, 100 + 30 - 110 - 5 gives 15; with
// 25 ticks the sum is -5 and the result 0.
int HomeViewModel::countDownMinutes(qint64 lastIncrGacha, qint64 period, qint64 accumulateAttrCount,
                                    int tick) {
  const qint64 c = lastIncrGacha + period - accumulateAttrCount - tick;
  return static_cast<int>(std::clamp<qint64>(c, 0, std::numeric_limits<int>::max()));
}

int HomeViewModel::getCountDownMin(int tick) const {
  const auto& info = services().game.get().userInfo();
  // Before the user's data has been loaded, a default UserInfo takes its place, so the countdown
  // can be computed at any time.
  const UserInfo user = info.value_or(UserInfo{});
  const qint64 period = services().gameTime.get().getGameTimeMin(user.lastAccumulateId);
  const int result = countDownMinutes(user.lastIncrGacha, period, user.accumulateAttrCount, tick);
  logConsole(QStringLiteral("%1 + %2 - %3 - %4 = %5 % %6")
                 .arg(user.lastIncrGacha)
                 .arg(period)
                 .arg(user.accumulateAttrCount)
                 .arg(tick)
                 .arg(result)
                 .arg(countGameTimeInterval(services())));
  return result;
}

QCoro::Task<> HomeViewModel::saveFluzzIds() {
  QStringList ids;
  for (const auto& pet : _myGameViewModel->fluzzs()) ids.append(pet->info().id);
  co_await GameRestorerService::instance().saveFluzzIds(ids);
}

// One tick of the main timer: save the pets, count down locally, and ask the server only when the
// remaining minutes are a multiple of the interval.
QCoro::Task<> HomeViewModel::countDownHandler() {
  std::shared_ptr<bool> disposed = _disposed;
  // Comes before the ticket test below, so the pets are saved even when no ticket can be earned.
  co_await saveFluzzIds();
  if (*disposed) co_return;
  auto& game = services().game.get();
  logNamed(kLog, QStringLiteral("========================"));
  logNamed(kLog, QStringLiteral("目前酷碰卷:%1").arg(game.gachaCountNotifier().value()));
  if (!GachaCountDownViewModel::canEarnTicket(services())) co_return;

  // The tick is the local part of the elapsed time, so it has to grow before the minutes are
  // computed from it.
  _countDownNotify.incrementTick();
  const int minutes = getCountDownMin(_countDownNotify.tick());
  _countDownNotify.setCountDownMin(minutes);
  notifyListeners();
  const qint64 interval = countGameTimeInterval(services());
  logNamed(kLog, QStringLiteral("倒數時間:%1/%2").arg(minutes).arg(interval));
  // A catalog without a positive interval never asks the server here.
  if (interval <= 0 || minutes % interval != 0) co_return;

  const auto count = co_await game.fetchUserCount();
  if (*disposed) co_return;
  if (count.isFail()) {
    if (_delegate.showOfflineDialog) _delegate.showOfflineDialog();
  } else if (count.data && count.data->is_object() && count.data->value("success", false) == true) {
    // The server's count now covers the elapsed minutes, so the local ticks start again from zero;
    // on failure they are kept and the countdown goes on from where it was.
    _countDownNotify.resetTick();
  }
  // Fetched even if the first request failed. The countdown is computed once more below, because
  // it depends on this user data.
  const auto info = co_await game.fetchUserInfo();
  if (*disposed) co_return;
  if (info.isFail() && _delegate.showOfflineDialog) _delegate.showOfflineDialog();
  _draggableBookViewModel->openBookViewModel().notifyListeners();
  _draggableBookViewModel->closeBookViewModel().notifyListeners();
  _countDownNotify.setCountDownMin(getCountDownMin(_countDownNotify.tick()));
  notifyListeners();
}

void HomeViewModel::onCollision(bool testGachaCount) {
  auto& game = services().game.get();
  // testGachaCount lets the draw go ahead without an available ticket, but the collision flag is
  // needed in either case.
  if (_collisionNotify.flag() && (game.canUseGacha() || testGachaCount)) {
    // Cleared before the draw so that one collision spends one ticket; silently, as a notification
    // would call this method again.
    _collisionNotify.clearSilently();
    _draggableBookViewModel->close();
    // The tutorial only sets its ticket count to zero and makes no request; its pet is supplied
    // below.
    if (isFake())
      game.setGachaCount(0);
    else
      fireAndForget(fetchUnlockGacha());
    _countDownNotify.setCountDownMin(_countDownNotify.countDownMin());
    _draggableBookViewModel->closeBookViewModel().notifyListeners();
    notifyListeners();
  }
  const int step = _appSettings.tutorialStep();
  // Runs whether or not a ticket was spent above: in steps 5 and 6 a collision reveals the fixed
  // sample pet.
  if (!_appSettings.completedTutorial() && (step == 5 || step == 6))
    setUnlockFluzzID(QString::fromLatin1(TutorialStepViewModel::kSamplePetId));
  _tutorialStepViewModel->onCollision();
}

QCoro::Task<> HomeViewModel::fetchUnlockGacha() {
  std::shared_ptr<bool> disposed = _disposed;
  logConsole(QStringLiteral("fetchUnlockGacha"));
  auto& game = services().game.get();
  const auto result = co_await game.fetchGacha();
  if (*disposed) co_return;
  // The order of the tests matters: data is dereferenced only if present, and value() throws on
  // JSON that is not an object. A missing "success" counts as false.
  const bool success = !result.isFail() && result.data && result.data->is_object() &&
                       result.data->value("success", false) == true;
  if (!success) {
    notifyListeners();
    co_return;
  }
  const nlohmann::json& data = *result.data;
  // An answer such as {"success": true, "data": "abc"} gives the id "abc". A missing or non-string
  // "data" gives an empty id: nothing is revealed, but the user data and collection are still
  // refreshed.
  const QString id = data.contains("data") && data["data"].is_string()
                         ? QString::fromStdString(data["data"].get<std::string>())
                         : QString();
  if (!id.isEmpty()) {
    services().collection.get().addShowNewFluzzId(id);
    setUnlockFluzzID(id);
  } else {
    notifyListeners();
  }
  co_await game.fetchUserInfo();
  if (*disposed) co_return;
  co_await services().collection.get().fetchCollection();
}

// Queues a drawn pet and reveals it at once only if none is on show. If A and B arrive together, A
// becomes the current id and B waits until A is cleared and toNextUnlockFluzzID is called.
void HomeViewModel::setUnlockFluzzID(const QString& id) {
  auto& collection = services().collection.get();
  fireAndForget(collection.fetchCollection());
  collection.markAcquired(id);
  _unlockQueue.append(id);
  if (_unlockFluzzID.isEmpty()) {
    _unlockFluzzID = _unlockQueue.takeFirst();
    notifyListeners();
  }
}

void HomeViewModel::clearUnlockFluzzID() {
  _unlockFluzzID.clear();
  notifyListeners();
}

void HomeViewModel::toNextUnlockFluzzID() {
  if (_unlockQueue.isEmpty()) return;
  fireAndForget(revealNextLater());
}

QCoro::Task<> HomeViewModel::revealNextLater() {
  std::shared_ptr<bool> disposed = _disposed;
  co_await delayMs(kNextRevealDelayMs);
  // Tested after the delay, since another draw may have filled the current id or emptied the queue
  // meanwhile. An id still on show leaves the queue as it is.
  if (*disposed || _unlockQueue.isEmpty() || !_unlockFluzzID.isEmpty()) co_return;
  _unlockFluzzID = _unlockQueue.takeFirst();
  notifyListeners();
}

// Puts the saved pets back on the desktop after a delay. Ids with no matching cell in the current
// collection are skipped.
QCoro::Task<> HomeViewModel::restorerFluzzs() {
  std::shared_ptr<bool> disposed = _disposed;
  co_await delayMs(kRestoreDelayMs);
  if (*disposed) co_return;
  auto ids = GameRestorerService::instance().fluzzIds();
  QCORO_FOREACH(const QString& id, ids) {
    // The generator may suspend between two ids, so the model can have been disposed each time the
    // loop resumes.
    if (*disposed) co_return;
    auto& page = _draggableBookViewModel->openBookViewModel().fluzzPageViewModel();
    FluzzPageCellViewModel* found = nullptr;
    for (const auto& cell : page.cells()) {
      if (cell->fluzzInfo() && cell->fluzzInfo()->id == id) {
        found = cell.get();
        break;
      }
    }
    if (!found) continue;
    // After the next frame, as a pet put on the desktop by hand would be.
    QTimer::singleShot(0, [this, disposed, id] {
      if (*disposed) return;
      auto& page = _draggableBookViewModel->openBookViewModel().fluzzPageViewModel();
      for (const auto& cell : page.cells()) {
        if (cell->fluzzInfo() && cell->fluzzInfo()->id == id) {
          cell->addFluzz(true);
          return;
        }
      }
    });
  }
}

// Publishes the window's size to the screen notifier. If the second screen was chosen but is no
// longer there, the choice is reset and the window moved to the first screen beforehand.
QCoro::Task<> HomeViewModel::updateScreenSize() {
  std::shared_ptr<bool> disposed = _disposed;
  try {
    auto& settingsData = services().settingPageData.get();
    const bool wantSecond = settingsData.intValue(SettingKey::screenIndex) != 0;
    const bool dual = co_await PaneControl::hasDualScreen();
    if (*disposed) co_return;
    if (!dual && wantSecond) {
      co_await settingsData.setScreenIndex(0);
      co_await PaneControl::moveToScreen(0);
      co_await PaneControl::setFullScreen();
      co_await PaneControl::moveWindowToCenter();
      if (*disposed) co_return;
      // Read after the moves, and published even if unchanged, because the window is now on
      // another screen.
      _screenNotify.updateRect(_delegate.windowSize ? QSizeF(_delegate.windowSize()) : QSizeF());
    } else {
      const QSizeF size = _delegate.windowSize ? QSizeF(_delegate.windowSize()) : QSizeF();
      // Calls come from several places, among them resizing, waking and display changes; an
      // unchanged size is not published again.
      if (size != _screenNotify.rect().size()) {
        logNamed(kLog, QStringLiteral("screen %1 × %2").arg(size.width()).arg(size.height()));
        _screenNotify.updateRect(size);
      }
    }
  } catch (const std::exception& e) {
    recordError(e);
    logNamed(kLog, QStringLiteral("updateScreenSize failed: %1").arg(QString::fromUtf8(e.what())));
  }
}

void HomeViewModel::checkIfCloseDraggableBook(int step) {
  // The book is toggled, not closed, so the outcome depends on its state when the last step is
  // reached.
  if (step == TutorialStepViewModel::kLastStep) _draggableBookViewModel->toggleIsOpen();
}

// Can be called more than once: the view calls it before releasing the model and the destructor
// calls it again, when the first line returns.
void HomeViewModel::dispose() {
  if (*_disposed) return;
  *_disposed = true;
  if (services().audio.isSet()) fireAndForget(services().audio.get().pauseBackgroundMusic());
  _mainTimer.stop();
  _cellSubscriptions.clear();
  _cellsRebuiltSubscription.cancel();
  _collisionSubscription.cancel();
  _isFakeSubscription.cancel();
  _addedSubscription.cancel();
  _removedSubscription.cancel();
  // Cleared only if it still points to this model's notifier; a model created later with another
  // one keeps its registration.
  if (CollisionHandler::collisionNotify == &_collisionNotify) CollisionHandler::collisionNotify = nullptr;
  PaneControl::removeHandler(_displayHandler);
  // The model's hold on the pets is given up before the world that made them is disposed.
  _petViews.clear();
  _myGameViewModel->dispose();
}

}  // namespace fluzz
