#pragma once

// Shared set-up of the service tests: a fresh application support directory per test and the
// registry's preferences store initialised on it.

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QTemporaryDir>
#include "support/await_task.h"

#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz::test {

class AppDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    qputenv("FLUZZ_APP_DIR", _dir.path().toUtf8());
  }
  void TearDown() override { qunsetenv("FLUZZ_APP_DIR"); }

  QString appDir() const { return _dir.path(); }
  QString prefsPath() const { return _dir.path() + QStringLiteral("/shared_preferences.json"); }
  QString backupDir() const { return _dir.path() + QStringLiteral("/prefs_backups"); }

  // The registry's store, initialised on this test's directory.
  SharedPreferencesService& prefs() {
    auto& p = Singleton::getInstance<SharedPreferencesService>();
    if (!_prefsReady) {
      test::awaitTask(p.initialize());
      _prefsReady = true;
    }
    return p;
  }

  QTemporaryDir _dir;
  bool _prefsReady = false;
};

}  // namespace fluzz::test
