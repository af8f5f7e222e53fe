#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "utils/subscription_holder.h"

namespace fluzz {

struct RootObjects;
class Navigator;
class StartView;

// Build setting: the customer-service address shown when start-up fails for an unknown reason.
QString customerServiceEmail();

// The text shown for a failed start, chosen by the failure's text.
QString initErrorMessage(const QString& errorText, const QString& serviceEmail);

// The root view. It runs the one-time service initialisation (once, whatever happens later)
// and switches between the start screen, the application proper and the init-error screen.
class App : public QWidget {
  Q_OBJECT
 public:
  enum class Stage { running, ready, failed };

  // `startFailure` is the text of a failure before the root existed ("load prefs error"); the
  // root then shows the init-error screen at once. `exitProcess` ends the program with a code.
  App(RootObjects& objects, std::optional<QString> startFailure, std::function<void(int)> exitProcess,
      QWidget* parent = nullptr);
  ~App() override;

  Stage stage() const { return _stage; }
  // The routes of the application proper (after a successful start), else nullptr.
  Navigator* navigator() const { return _navigator; }
  QString shownError() const { return _shownError; }

  // Reports whose preferences were lost: loads the remote settings (unless they are loaded),
  // asks the game server for the signed-in user's information and records "load prefs error
  // from user " + the account id. It never throws and never waits on the screen: it owns what
  // it uses, so the error screen may be closed (and the root gone) while it runs. Its own
  // failures — offline, signed out, a broken answer — are only recorded.
  static QCoro::Task<> _reportFailedFileReaderForUser();

 signals:
  void stageChanged(fluzz::App::Stage stage);

 private:
  void runInit();
  void showReady();
  void initErrorHandle(const QString& errorText);
  void show(QWidget* screen);

  RootObjects& _objects;
  std::function<void(int)> _exitProcess;
  Stage _stage = Stage::running;
  QString _shownError;
  StartView* _startView = nullptr;
  QWidget* _current = nullptr;
  Navigator* _navigator = nullptr;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SubscriptionHolder _subscriptions;
};

}  // namespace fluzz
