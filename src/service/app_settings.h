#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>

#include "utils/change_notifier.h"

namespace fluzz {

// The tutorial state left by the earlier edition of the game. The legacy import implements it;
// any failure to read it answers false.
class LegacyTutorialSource {
 public:
  virtual ~LegacyTutorialSource() = default;
  virtual QCoro::Task<bool> completedTutorial() = 0;
};

// Until the legacy import is installed there is no earlier edition to ask: false.
class NoLegacyTutorialSource : public LegacyTutorialSource {
 public:
  QCoro::Task<bool> completedTutorial() override { co_return false; }
};

// The app-wide language code, tutorial-completed flag and tutorial step; listeners are told
// after each change. Obtained from the type registry.
class AppSettings : public ChangeNotifier {
 public:
  AppSettings();
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  // Reads "lang" (empty when absent) and "completedTutorial" (the earlier edition's state when
  // absent, not stored), then tells the listeners. Any failure is recorded and throws
  // std::runtime_error("load prefs error").
  QCoro::Task<> loadLang();

  const QString& lang() const { return _lang; }
  void setLang(const QString& lang);

  bool completedTutorial() const { return _completedTutorial; }
  // Marks the tutorial completed whatever `value` is, queues the preference and notifies.
  void setCompletedTutorial(bool value = true);

  int tutorialStep() const { return _tutorialStep; }
  void setTutorialStep(int step);

  void setLegacyTutorialSource(std::shared_ptr<LegacyTutorialSource> source) { _legacy = std::move(source); }

 private:
  QString _lang;
  bool _completedTutorial = false;
  int _tutorialStep = 1;
  std::shared_ptr<LegacyTutorialSource> _legacy;
};

}  // namespace fluzz
