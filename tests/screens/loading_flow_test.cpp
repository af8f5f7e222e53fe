// The loading sequence against the real fluzz-server: every way out of the loading screen.
#include <gtest/gtest.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QTest>

#include "client_test_env.h"
#include "notifier/log_notifier.h"
#include "service/app_settings.h"
#include "service/conststring_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "support/await_task.h"
#include "utils/clock.h"
#include "utils/singleton.h"
#include "widgets/load/loading_view.h"
#include "widgets/load/loading_view_model.h"
#include "widgets/load/select_lang.h"
#include "widgets/login/login_view.h"
#include "widgets/share/dialog_content.h"
#include "widgets/share/navigator.h"

namespace fluzz::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A zip with the given (name, content) entries, written with libzip.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The archive is built on disk in a folder that vanishes when dir leaves scope, so its bytes are
  // read back before the return.
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("a.zip")).toStdString();
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    zip_source_t* src = nullptr;
    // A name ending in a slash becomes a folder entry, which has no data source, so the rest of
    // the loop body is skipped for it.
    if (name.back() == '/') {
      zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // libzip reads a buffer source only when the archive is closed, so each content needs a copy
    // that lives until then. The extra byte keeps the request above zero for empty content.
    void* copy = malloc(content.size() + 1);
    memcpy(copy, content.data(), content.size());
    // The last argument hands the copy to libzip, which releases it with free(). It must therefore
    // come from malloc, and nothing here may free it.
    src = zip_source_buffer(z, copy, content.size(), 1);
    zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  }
  // Closing is what writes the archive to disk; reading the path earlier would find none of the
  // entries.
  zip_close(z);
  return server::testing::readFile(path);
}

// What the screen was asked to do.
struct Recorder {
  QStringList dialogs;
  bool closedWindow = false;
  // Empty means the program was not asked to end, so comparing with 0 also fails when exitProcess
  // was not called.
  std::optional<int> exitCode;
  // Has three states: empty when no navigation happened, true for the language choice, false for
  // the other route. EXPECT_FALSE on it tests only for emptiness, so a route is checked by
  // comparing with true or false.
  std::optional<bool> toLanguageChoice;
  std::vector<QUrl> feeds;
};

// Runs LoadingViewModel against a real server process, with recorded callbacks in place of a
// screen. A test calls start() once to prepare server, settings and texts, then runLoading() for
// each program start it wants to play. Stored preferences and the app folder carry over between
// those runs, which is how a second run acts as a later start; only the model and the recorder are
// renewed.
class LoadingFlowTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // The loading screen stays at least 2 s; a clock that has moved on keeps the tests short.
    clock = std::make_shared<ManualClock>();
    // Installed before a test builds its model, so that the model's display time is measured on
    // this clock.
    Clock::install(clock);
  }
  void TearDown() override {
    // The model goes first, while the clock it was built under is still installed. Removing the
    // clock afterwards keeps it from reaching the next test.
    model.reset();
    Clock::install(nullptr);
    ClientTest::TearDown();
  }

  // The server with its settings edited, the settings loaded from it and the given texts.
  void start(const std::function<void(json&)>& edit = {}, json texts = json::array()) {
    server = std::make_unique<server::testing::ServerProcess>();
    // The server's own settings serve as the base, so a test changes only the fields it is about.
    auto [status, document] = server->get("/settings.json");
    ASSERT_EQ(status, 200);
    // A reference into document: the edits below, including those of the test's callback, end up
    // in the text that is dumped to the file.
    json& fields = document["Public"][0];
    // Equal to the version runLoading() gives the model, so no update is due unless edit raises
    // it.
    fields["ClientVersion"] = "0.1.0";
    fields["AddressablePath"] = server->url() + "/addressable/";
    // This is the folder name in archivePath() and in the request paths the tests count, for
    // example /addressable/7/spine.zip. Change them together.
    fields["AddressableVer"] = "7";
    // Runs after the defaults so that a test can override them; an empty function counts as false
    // and is skipped.
    if (edit) edit(fields);
    server::testing::writeFile(fs::path(appDir().toStdString()) / "appsettings.json", document.dump());
    // Besides a folder entry and two nested files, the archive holds a name that climbs out of the
    // target folder, so that a test can check nothing is written there.
    server::testing::writeFile(archivePath(), makeZip({{"spine/", ""},
                                                       {"spine/Character/a/a.json", "{\"skeleton\":{}}"},
                                                       {"spine/Face/b/b.atlas.txt", "page"},
                                                       {"../outside.txt", "no"}}));
    awaitTask(Singleton::getInstance<SettingService>().initialize());
    // Added to whatever the test passes, so the text table has at least one entry even when a test
    // names none.
    texts.push_back({{"id", "Hello"}, {"en", "Hello"}, {"zh_tw", "你好"}});
    Singleton::getInstance<ConststringService>().initData(texts);
  }

  fs::path archivePath() const { return server->dir() / "content" / "addressable" / "7" / "spine.zip"; }
  QString spineDir() const { return appDir() + QStringLiteral("/spine"); }

  // Plays the part of the screen: the callbacks only write into seen. They capture the fixture,
  // which outlives the model because TearDown() destroys the model first.
  LoadingViewModel::Delegate delegate() {
    LoadingViewModel::Delegate d;
    // A coroutine because the model awaits the dialog. It has nothing to wait for itself, so the
    // flow continues as if the user had confirmed immediately.
    d.showLoadError = [this](QString message) -> QCoro::Task<> {
      seen.dialogs << message;  // confirmed at once
      co_return;
    };
    d.closeWindow = [this] { seen.closedWindow = true; };
    d.exitProcess = [this](int code) { seen.exitCode = code; };
    d.navigate = [this](bool toLanguage) { seen.toLanguageChoice = toLanguage; };
    d.checkForUpdates = [this](QUrl feed) { seen.feeds.push_back(feed); };
    return d;
  }

  // Runs one loading screen to its end.
  void runLoading() {
    // Cleared for each run, so expectations after a second or third run see only what that run
    // did.
    seen = {};
    model = std::make_unique<LoadingViewModel>(delegate(), appDir(), QStringLiteral("0.1.0"));
    // Moved on only after the model exists, so that the step counts as time the loading screen has
    // been shown.
    clock->advanceMs(LoadingViewModel::kDisplayStepMs);
    // The limit covers real server traffic and unpacking. On a timeout the loading message tells
    // at which step the flow stopped.
    ASSERT_TRUE(waitUntil([&] { return model->isFinished(); }, 20000))
        << model->loadingMessage().toStdString();
  }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<LoadingViewModel> model;
  Recorder seen;
};

TEST_F(LoadingFlowTest, MaintenanceShowsItsTextAndEndsTheProgram) {
  start([](json& f) { f["Status"] = 0; },
        json::array({{{"id", "ServerMaintainAnnouncement"}, {"en", "Down"}, {"zh_tw", "維修中"}}}));
  runLoading();
  // The zh_tw text is the one expected here, although the entry has an English text too.
  EXPECT_EQ(seen.dialogs, QStringList{QStringLiteral("維修中")});
  EXPECT_EQ(seen.exitCode, 0);
  EXPECT_FALSE(seen.toLanguageChoice);
  // Maintenance ends the flow before the pets are fetched, so the server must not have seen a
  // request for the archive.
  EXPECT_EQ(countRequests(*server, "/addressable/7/spine.zip"), 0);
}

TEST_F(LoadingFlowTest, NoAccountServerOrNoTextsClosesTheWindowAfterTheNetworkDialog) {
  start([](json& f) {
    f["accountServerUrl"] = "";
    f["gameServerUrl"] = "http://127.0.0.1:9";
  });
  runLoading();
  EXPECT_EQ(seen.dialogs, QStringList{LoadingViewModel::networkErrorMessage()});
  EXPECT_TRUE(seen.closedWindow);
  // This way out closes the window and leaves the exit code unset, unlike maintenance and an
  // obsolete version, which end the process with 0.
  EXPECT_FALSE(seen.exitCode);
}

TEST_F(LoadingFlowTest, AnAnnouncementIsShownAndTheFlowGoesOn) {
  start({}, json::array({{{"id", "NormalAnnouncementTitle"}, {"en", "News"}, {"zh_tw", "公告"}},
                         {{"id", "NormalAnnouncement"}, {"en", "New pets"}, {"zh_tw", "新寵物"}}}));
  runLoading();
  // Title and body share one dialog, joined by a line break and a space.
  EXPECT_EQ(seen.dialogs, QStringList{QStringLiteral("公告\n 新寵物")});
  EXPECT_EQ(seen.toLanguageChoice, true);
}

// The server names 1.0.0 while the running program is 0.1.0, so the first part already decides (1
// against 0). The feed is asked for once, and the process ends instead of going on to a next
// screen.
TEST_F(LoadingFlowTest, ANewerProgramAsksForTheUpdateAndEndsAfterTheObsoleteDialog) {
  start([](json& f) { f["ClientVersion"] = "1.0.0"; },
        json::array({{{"id", "ClientVersionObsoleteAnnouncement"}, {"en", "Update"}, {"zh_tw", "請更新"}}}));
  runLoading();
  // Stops the test on a wrong count, because the next line reads element 0.
  ASSERT_EQ(seen.feeds.size(), 1u);
  EXPECT_EQ(seen.feeds[0], QUrl(QString::fromStdString(server->url() + "/appcast.xml")));
  EXPECT_EQ(seen.dialogs, QStringList{QStringLiteral("請更新")});
  EXPECT_EQ(seen.exitCode, 0);
  EXPECT_FALSE(seen.toLanguageChoice);
}

// Three starts on one server. The request count is a running total, so it goes 1, 1, 2: first
// fetch, nothing to do, then a fetch because the folder is missing.
TEST_F(LoadingFlowTest, TheArchiveIsFetchedOnceAndAgainOnlyWhenNewerOrMissing) {
  start();
  runLoading();
  EXPECT_TRUE(seen.dialogs.isEmpty()) << seen.dialogs.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(seen.toLanguageChoice, true);
  EXPECT_EQ(countRequests(*server, "/addressable/7/spine.zip"), 1);
  EXPECT_TRUE(QFile::exists(spineDir() + QStringLiteral("/Character/a/a.json")));
  EXPECT_TRUE(QFile::exists(spineDir() + QStringLiteral("/Face/b/b.atlas.txt")));
  // The downloaded archive itself must not stay behind in the app folder once it is unpacked.
  EXPECT_FALSE(QFile::exists(appDir() + QStringLiteral("/spine.zip")));
  // Resolves to the parent of the app folder, where the entry with the climbing name would have
  // landed.
  EXPECT_FALSE(QFile::exists(QDir(appDir()).absoluteFilePath(QStringLiteral("../outside.txt"))));
  // The version is stored after a successful unpack; the second run relies on it to skip the
  // download.
  EXPECT_EQ(awaitTask(Singleton::getInstance<SharedPreferencesService>().getString(
                QStringLiteral("addressableVer"))),
            QStringLiteral("7"));

  runLoading();  // same version, folder present: no download
  EXPECT_EQ(countRequests(*server, "/addressable/7/spine.zip"), 1);
  EXPECT_EQ(model->loadingMessage(), QStringLiteral("開始載入遊戲..."));

  // The stored version stays 7, so the missing folder alone has to cause the next fetch. If the
  // removal failed, the run would rightly download nothing, hence the assertion.
  ASSERT_TRUE(QDir(spineDir()).removeRecursively());
  runLoading();  // the folder went: fetched again
  EXPECT_EQ(countRequests(*server, "/addressable/7/spine.zip"), 2);
  EXPECT_TRUE(QFile::exists(spineDir() + QStringLiteral("/Character/a/a.json")));
}

TEST_F(LoadingFlowTest, AFailedDownloadShowsTheErrorAndKeepsTheLastGoodPets) {
  start();
  runLoading();
  ASSERT_TRUE(QFile::exists(spineDir() + QStringLiteral("/Character/a/a.json")));
  // A newer archive that is not a zip: the old folder stays, the version is not stored.
  Singleton::getInstance<SharedPreferencesService>().setString(QStringLiteral("addressableVer"),
                                                               QStringLiteral("6"));
  // Replaces the file under version 7. With 6 stored above, the run sees a newer version and has
  // to download it.
  server::testing::writeFile(archivePath(), "this is not a zip archive");
  runLoading();
  EXPECT_EQ(seen.dialogs, QStringList{LoadingViewModel::networkErrorMessage()});
  EXPECT_TRUE(seen.closedWindow);
  EXPECT_FALSE(seen.toLanguageChoice);
  EXPECT_EQ(model->loadingMessage(), QStringLiteral("下載和解壓縮過程中出現錯誤"));
  // A broken archive must not cost the user the pets already unpacked.
  EXPECT_TRUE(QFile::exists(spineDir() + QStringLiteral("/Character/a/a.json")));
  // Still 6 and not 7: storing the new version after a failure would make later starts believe the
  // pets are up to date.
  EXPECT_EQ(awaitTask(Singleton::getInstance<SharedPreferencesService>().getString(
                QStringLiteral("addressableVer"))),
            QStringLiteral("6"));

  // Not there at all (404): the same dialog.
  fs::remove(archivePath());
  // With the folder gone the run has to ask for the archive whatever version is stored, and the
  // server no longer has it.
  ASSERT_TRUE(QDir(spineDir()).removeRecursively());
  runLoading();
  EXPECT_EQ(seen.dialogs, QStringList{LoadingViewModel::networkErrorMessage()});
  EXPECT_TRUE(seen.closedWindow);
}

TEST_F(LoadingFlowTest, TheChosenLanguageIsStoredAndLaterStartsGoToTheSignIn) {
  start();
  for (const auto& [value, code] : {std::pair{1, "en"}, std::pair{2, "zhTw"}}) {
    SCOPED_TRACE(code);
    // Clears the language left by the previous round; otherwise the second round would go straight
    // to the sign-in.
    Singleton::getInstance<AppSettings>().setLang(QString());
    runLoading();
    EXPECT_EQ(seen.toLanguageChoice, true);
    Navigator navigator;
    navigator.resize(800, 700);
    navigator.show();
    auto* choice = new SelectLang;
    navigator.replace(choice, 0);
    // Selecting changes only the name shown. It is confirm() that stores the language and moves
    // the navigator on.
    choice->select(value);
    EXPECT_EQ(choice->shownName(), SelectLang::nameFor(value));
    choice->confirm();
    EXPECT_NE(qobject_cast<LoginView*>(navigator.current()), nullptr);
    EXPECT_EQ(Singleton::getInstance<AppSettings>().lang(), QString::fromLatin1(code));
    // The setting is written in the background, so the preferences must be idle before the stored
    // value is read back.
    awaitTask(Singleton::getInstance<SharedPreferencesService>().whenIdle());
    EXPECT_EQ(awaitTask(Singleton::getInstance<SharedPreferencesService>().getString(QStringLiteral("lang"))),
              QString::fromLatin1(code));
    runLoading();
    // Compared with false on purpose: an empty value, meaning no navigation at all, would not
    // pass.
    EXPECT_EQ(seen.toLanguageChoice, false);
  }
}

// The real screen: the error dialog comes up over the loading screen, which stays.
TEST_F(LoadingFlowTest, TheErrorDialogShowsOverTheLoadingScreen) {
  start();
  // The settings still name this archive, so the download fails and brings up the error dialog.
  fs::remove(archivePath());
  Navigator navigator;
  navigator.resize(800, 700);
  navigator.show();
  // The real view brings its own model; the fixture's model and recorder play no part in this
  // test.
  auto* loading = new LoadingView;
  navigator.replace(loading, 0);
  clock->advanceMs(LoadingViewModel::kDisplayStepMs);
  ASSERT_TRUE(waitUntil([&] { return !navigator.dialogs().empty(); }, 20000));
  EXPECT_EQ(navigator.current(), loading);
  auto* content = navigator.dialogs().front()->findChild<DialogContent*>();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->messageText(), LoadingViewModel::networkErrorMessage());
  EXPECT_EQ(loading->statusText(), QStringLiteral("下載和解壓縮過程中出現錯誤"));
}

// Records where a widget is repainted.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* w) { w->installEventFilter(this); }
  // Sum of the repainted areas in the watched widget's coordinates, the same ones its direct
  // children's geometry uses, so the two can be subtracted.
  QRegion painted;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
      ++paints;
    }
    // Lets the event travel on to the widget; returning true would swallow it and nothing would be
    // drawn.
    return false;
  }
};

TEST_F(LoadingFlowTest, AnimatingScreensRepaintOnlyWhatMovesAndStillOnesNothing) {
  start();  // the clock stands still: the loading screen stays its 2 s
  Navigator navigator;
  navigator.resize(800, 700);
  navigator.show();
  auto* loading = new LoadingView;
  navigator.replace(loading, 0);
  // Lets the first full paint pass before recording starts, since it covers the whole widget and
  // would hide what the animation repaints.
  QTest::qWait(100);
  PaintRecorder loadingPaints(loading);
  QTest::qWait(500);
  // Without a single paint the area check below would hold trivially and prove nothing.
  ASSERT_GT(loadingPaints.paints, 0);
  // The film and the activity bar move; the status line changes with the steps.
  QRegion moving;
  // Direct children only, because their geometry is given in the loading view's coordinates; a
  // deeper widget's geometry is relative to its own parent.
  for (QWidget* child : loading->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    moving += child->geometry();
    // The right-aligned status line changes width with its text: its whole row may repaint.
    if (qobject_cast<QLabel*>(child)) moving += QRect(0, child->y(), loading->width(), child->height());
  }
  // What remains after taking away the moving parts must be empty, so a repaint of the still
  // background fails the test.
  EXPECT_TRUE((loadingPaints.painted - moving).isEmpty())
      << "painted outside the moving parts: " << (loadingPaints.painted - moving).boundingRect().width();

  auto* language = new SelectLang;
  navigator.replace(language, 0);
  QTest::qWait(100);
  PaintRecorder still(language);
  QTest::qWait(400);
  EXPECT_EQ(still.paints, 0);
}

TEST(LoadingRules, VersionComparison) {
  const struct {
    const char *current, *latest;
    // The cases fix three rules. Parts compare as numbers, so 1.10 is newer than 1.9; a missing
    // part counts as 0, so 2.1 equals 2.1.0; the first part that differs decides, so 3 is not
    // behind 2.9.
    bool newer;
  } cases[] = {{"2", "2.0.1", true}, {"3", "2.9", false}, {"2.1", "2.1.0", false}, {"1.9", "1.10", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " vs " + c.latest);
    EXPECT_EQ(
        LoadingViewModel::shouldUpdateVersions(QString::fromLatin1(c.current), QString::fromLatin1(c.latest)),
        c.newer);
  }
  EXPECT_THROW(LoadingViewModel::shouldUpdateVersions(QStringLiteral("2.a"), QStringLiteral("2")),
               std::invalid_argument);
}

TEST(LoadingRules, MinimumDisplayEndsAtTheNextWholeTwoSeconds) {
  const struct {
    // The minimum is the elapsed time rounded up to whole steps of 2000 ms, and at least one step.
    // 5300 gives 6000 with 700 left, exactly 2000 stays 2000 with 0 left, and 0 still gives 2000.
    qint64 elapsedMs, remainingMs, minimumMs;
  } cases[] = {{5300, 700, 6000}, {400, 1600, 2000}, {2000, 0, 2000}, {0, 2000, 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    auto clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    LoadingViewModel model({}, QString(), QStringLiteral("0.1.0"));
    clock->advanceMs(c.elapsedMs);
    EXPECT_EQ(model.remainingDisplayMs(), c.remainingMs);
    EXPECT_EQ(model.minimumDisplayMs(), c.minimumMs);
    // No fixture cleans up here, so each case removes its own clock.
    Clock::install(nullptr);
  }
}

}  // namespace
}  // namespace fluzz::test
