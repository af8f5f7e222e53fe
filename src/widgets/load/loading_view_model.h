#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "utils/fluzz_view_model.h"

namespace fluzz {

// The loading screen's work: may the program run at all (network, maintenance, announcement,
// version), is the skeleton archive up to date (download and unpack when not), then the
// language choice or the sign-in. It starts one event-loop turn after construction; every step
// logs through LogNotifier. Services are looked up in the type registry when used.
class LoadingViewModel : public FluzzViewModel {
 public:
  // What the screen does for the model. Each member must be set.
  struct Delegate {
    // Shows the load-error dialog with `message`; completes when the user has confirmed.
    std::function<QCoro::Task<>(QString message)> showLoadError;
    // Closes the application window (the program ends).
    std::function<void()> closeWindow;
    std::function<void(int code)> exitProcess;
    // Leaves the loading screen: to the language choice when no language is stored yet,
    // otherwise to the sign-in.
    std::function<void(bool chooseLanguage)> navigate;
    // Hands the update feed's address to the update facility, which checks in the foreground.
    std::function<void(QUrl feed)> checkForUpdates;
  };

  static constexpr qint64 kDisplayStepMs = 2000;
  // The feed asked when the settings name none.
  static QUrl defaultUpdateFeed();
  static QString networkErrorMessage();

  // `supportDir` is the application support directory, `programVersion` the running
  // program's version ("0.1.0").
  LoadingViewModel(Delegate delegate, QString supportDir, QString programVersion,
                   AllServices& services = AllServices::instance());
  ~LoadingViewModel() override;

  const QString& loadingMessage() const { return _loadingMessage; }
  // Completes when the sequence has ended, whichever way.
  bool isFinished() const { return _finished; }

  // Whether `latest` is newer than `current`, with its console line. Throws
  // std::invalid_argument for a component that is not a decimal integer.
  static bool shouldUpdateVersions(const QString& current, const QString& latest);

  // The minimum-display rule: how long the screen must still stay (ms), growing the minimum in
  // 2 s steps while the screen has been up longer than it.
  qint64 remainingDisplayMs();
  qint64 minimumDisplayMs() const { return _minimumDisplayMs; }
  qint64 startTime() const { return _startTime; }

 private:
  // The steps take the model's liveness flag: it is false once the model is gone, and nothing
  // of the model is touched after an await then.
  QCoro::Task<> run(std::shared_ptr<bool> alive);
  QCoro::Task<bool> checkShouldUpgrade(std::shared_ptr<bool> alive);
  QCoro::Task<bool> downloadSpines(std::shared_ptr<bool> alive);
  // Downloads and unpacks the archive when the stored version is older or the folder is gone;
  // throws on any failure.
  QCoro::Task<> updateArchive(std::shared_ptr<bool> alive, bool folderExists);
  // Writes the downloaded archive, unpacks it and puts it in place of the old folder.
  void extractArchive(const QByteArray& bytes);
  QCoro::Task<> calculateRecursiveDelay();
  void toSelectLang();
  void setLoadingMessage(const QString& message);
  static void log(const QString& line);

  Delegate _delegate;
  QString _supportDir;
  QString _programVersion;
  QString _loadingMessage = QStringLiteral("Loading...");
  qint64 _startTime;
  qint64 _minimumDisplayMs = kDisplayStepMs;
  bool _conststringEmpty;
  bool _finished = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace fluzz
