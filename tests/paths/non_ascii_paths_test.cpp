// A user whose profile folder has a name outside ASCII: the pets' skeletons load from the
// support folder, sounds play and the preferences are backed up there. File names go to the
// skeleton runtime as UTF-8, to SDL as UTF-8 and to std::filesystem as UTF-16, never through the
// system's narrow encoding.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "api/document_spine_loader.h"
#include "service/audio/audio_player.h"
#include "service/audio_service.h"
#include "service/shared_preferences_service.h"
#include "skeleton/skeleton_error.h"
#include "sound_files.h"
#include "support/await_task.h"
#include "utils/frame_scheduler.h"
#include "utils/singleton.h"

namespace fluzz {
namespace {

const QString kFolder = QStringLiteral("用户 Ünïcode");

class NonAsciiPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_base.isValid());
    _support = _base.path() + QLatin1Char('/') + kFolder + QStringLiteral("/支援");
    _assets = _base.path() + QLatin1Char('/') + kFolder + QStringLiteral("/資源 Sons");
    ASSERT_TRUE(QDir().mkpath(_support));
    ASSERT_TRUE(QDir().mkpath(_assets + QStringLiteral("/sounds")));
    qputenv("FLUZZ_APP_DIR", _support.toUtf8());
    qputenv("FLUZZ_ASSET_DIR", _assets.toUtf8());
    FrameScheduler::instance().clear();
  }
  void TearDown() override {
    FrameScheduler::instance().clear();
    Singleton::resetForTests();
    qunsetenv("FLUZZ_APP_DIR");
    qunsetenv("FLUZZ_ASSET_DIR");
  }

  static QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(FLUZZ_SKELETON_DATA_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
  }
  static void write(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir _base;
  QString _support;
  QString _assets;
};

TEST_F(NonAsciiPathTest, APetSkeletonLoadsFromTheSupportFolder) {
  // Where the unpacked skeleton archive puts a body: <support>/spine/<folder>/<name>/<name>.json,
  // here with a page image that has a name outside ASCII too.
  const QString name = QStringLiteral("寵物_001");
  auto& loader = DocumentSpineLoader::instance();
  const QString jsonPath = test::awaitTask(loader.getJsonPath(name, FluzzPartType::body));
  const QString atlasPath = test::awaitTask(loader.getAtlasPath(name, FluzzPartType::body));
  ASSERT_TRUE(jsonPath.startsWith(_support)) << jsonPath.toStdString();
  QByteArray atlas = fixture("pose.atlas.txt");
  atlas.replace("pose_page.png", "頁面 1.png");
  write(atlasPath, atlas);
  write(QFileInfo(atlasPath).path() + QStringLiteral("/頁面 1.png"), fixture("pose_page.png"));
  write(jsonPath, fixture("pose.json"));

  const auto drawable = loader.loadSkeletonDrawable(atlasPath, jsonPath);
  ASSERT_NE(drawable, nullptr);
  EXPECT_FALSE(drawable->data().bones().empty());
  EXPECT_NE(drawable->assets().atlas->findRegion("sq"), nullptr);
  drawable->update(0.1f);
  EXPECT_FALSE(drawable->buildDrawList().commands.empty());

  // A missing file is reported under its own name, not a garbled one.
  try {
    loader.loadSkeletonDrawable(atlasPath, QFileInfo(jsonPath).path() + QStringLiteral("/無.json"));
    FAIL() << "a missing skeleton file loaded";
  } catch (const skeleton::SkeletonError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(kFolder + QStringLiteral("/支援"))) << e.what();
  }
}

TEST_F(NonAsciiPathTest, SoundsPlayFromTheDataFolder) {
  test::writeToneWav(_assets + QStringLiteral("/sounds/effect_e013.wav"), 400);
  test::writeToneWav(_assets + QStringLiteral("/sounds/background_music.wav"), 400);
  AudioService audio;
  FrameScheduler::instance().runPostFrameCallbacks();
  ASSERT_TRUE(audio.isInitialized());

  AudioPlayer* effect = test::awaitTask(audio.playDrag());
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->isPlaying());
  test::awaitTask(audio.playBackgroundMusic(1.0));
  EXPECT_TRUE(audio.musicPlayer().isPlaying());
}

TEST_F(NonAsciiPathTest, PreferencesAreBackedUpAndOldBackupsRemoved) {
  const QString prefsFile = _support + QStringLiteral("/shared_preferences.json");
  const QString backups = _support + QStringLiteral("/prefs_backups");
  write(prefsFile, R"({"fluzzpf.lang":"zh-Hant"})");
  // More old backups than are kept, older than any new one.
  for (int i = 0; i < PreferencesBackupManager::kKeep; ++i) {
    write(backups + QStringLiteral("/backup_%1.json").arg(1000 + i), "{}");
  }

  auto& prefs = Singleton::getInstance<SharedPreferencesService>();
  test::awaitTask(prefs.initialize());
  prefs.setString(QStringLiteral("lang"), QStringLiteral("日本語"));
  prefs.flush();

  const QStringList kept = test::awaitTask(prefs.backupManager()->getBackupFiles());
  ASSERT_EQ(kept.size(), PreferencesBackupManager::kKeep);
  // The newest backup is the file as just written; the oldest made room for the new ones.
  EXPECT_EQ(read(kept.front()), read(prefsFile));
  EXPECT_TRUE(read(prefsFile).contains("日本語"));
  EXPECT_FALSE(QFileInfo::exists(backups + QStringLiteral("/backup_1000.json")));
  EXPECT_TRUE(QFileInfo::exists(backups + QStringLiteral("/backup_1009.json")));
  EXPECT_TRUE(QDir(backups).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace fluzz
