// A player's whole journey with the real program against the real server, as the player lives
// it: the first run from the logo to the sign-in, the sixteen steps of the tutorial and the real
// collection; a second run that signs in with the stored token, brings the pets back, earns a
// ticket by playing, spends it on a merge and finds the new pet in the book and in the server's
// database; then a sign-in from somewhere else, which ends the run. A picture of the display is
// kept at each stage (build/test-artifacts/journey-*.png).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <filesystem>
#include <optional>

#include "journey.h"
#include "server_fixture.h"
#include "x_test_display.h"

namespace fluzz::test {
namespace {

namespace fs = std::filesystem;

// Places on the 1920 × 1080 display, read off the screens: the 800 × 700 start window in the
// middle, the first-step panel, the open book's cells, tabs and buttons, the reveal's shutter.
constexpr QPoint kLanguageConfirm(960, 617);
constexpr QPoint kPanelConfirm(960, 710);
constexpr QPoint kFirstCell(653, 418);
constexpr QPoint kSecondCell(763, 418);
constexpr QPoint kSettingsTab(545, 472);
constexpr QPoint kInstructions(1055, 534);
constexpr QPoint kInstructionsClose(1663, 109);
constexpr QPoint kRecycleAll(1022, 778);
constexpr QPoint kBookClose(1397, 251);
constexpr QPoint kRevealShutter(928, 614);
// The settings page's box of the second monitor, and the confirm icon of its question.
constexpr QPoint kSecondMonitorBox(873, 596);
constexpr QPoint kMonitorConfirm(890, 614);
// The confirm icon of the notice that the account was signed in elsewhere.
constexpr QPoint kSignOutConfirm(960, 614);
// Where the closed book can be (it moves up and down with the draw animation above it).
constexpr QRect kClosedBookArea(880, 380, 160, 320);
// A row always on the closed book's cover: the book keeps its middle at the display's, with the
// draw animation above it or without.
constexpr int kClosedBookRow = 560;
// The tutorial's hint cards and their guide, around the middle of the display.
constexpr QRect kTutorialHints(560, 200, 1000, 760);
// The achievement badge in the lower right corner, and the tray host in the upper left.
constexpr QRect kBadgeArea(1700, 860, 220, 220);
constexpr QRect kTrayArea(0, 0, 80, 40);

// The open book's next-spread arrow.
constexpr QPoint kNextSpread(1334, 701);
constexpr QPoint kPreviousSpread(586, 701);

// Where the cell of the `index`-th pet of the book is: nine cells a page in rows of three, two
// pages a spread.
QPoint cellAt(int index) {
  const int within = index % 18;
  const int i = within % 9;
  static constexpr int kColumns[2][3] = {{653, 763, 873}, {1050, 1159, 1269}};
  static constexpr int kRows[3] = {418, 530, 640};
  return {kColumns[within >= 9][i % 3], kRows[i / 3]};
}

// The box around what is drawn in `area` of a screenshot.
QRect inkBounds(const QString& screenshot, const QRect& area) {
  QImage image(screenshot);
  QRect box;
  if (image.isNull()) return box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) box |= QRect(x, y, 1, 1);
  return box;
}

// Where to tap the closed book on a screenshot: across its cover on kClosedBookRow (a null point
// when nothing is drawn there). The ink of the whole area would take in a pet standing just below
// the book, and the tap would land on the pet.
QPoint closedBookTap(const QString& screenshot) {
  const QRect row =
      inkBounds(screenshot, QRect(kClosedBookArea.left(), kClosedBookRow, kClosedBookArea.width(), 1));
  return row.isEmpty() ? QPoint() : QPoint(row.center().x(), kClosedBookRow);
}

// Mean brightness (0–255) of a square around `centre`: a pet drawn in colour, or a silhouette.
double brightness(const QString& screenshot, QPoint centre, int half = 30) {
  QImage image(screenshot);
  double sum = 0;
  int n = 0;
  for (int y = centre.y() - half; y <= centre.y() + half; ++y)
    for (int x = centre.x() - half; x <= centre.x() + half; ++x, ++n) sum += qGray(image.pixel(x, y));
  return n ? sum / n : 0;
}

// One answer of the server's database.
std::optional<std::string> queryText(const fs::path& db, const std::string& sql, const std::string& arg) {
  sqlite3* handle = nullptr;
  std::optional<std::string> answer;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(handle);
  return answer;
}

bool execute(const fs::path& db, const std::string& sql, const std::string& arg) {
  sqlite3* handle = nullptr;
  bool done = false;
  if (sqlite3_open(db.c_str(), &handle) == SQLITE_OK) {
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
      done = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(handle) == 1;
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(handle);
  return done;
}

// The play-time periods of the served catalog, in minutes, and its count interval.
struct PlayTimes {
  int first = 0, second = 0, interval = 0;
};
PlayTimes servedPlayTimes(const fs::path& content) {
  PlayTimes t;
  QFile times(QString::fromStdString((content / "tables/1.0.0/Game_Time.json").string()));
  QFile params(QString::fromStdString((content / "tables/1.0.0/Game_Parameter.json").string()));
  if (!times.open(QIODevice::ReadOnly) || !params.open(QIODevice::ReadOnly)) return t;
  const QJsonArray periods = QJsonDocument::fromJson(times.readAll()).array();
  if (periods.size() >= 2) {
    t.first = periods[0].toObject()[QStringLiteral("GameTime")].toInt();
    t.second = periods[1].toObject()[QStringLiteral("GameTime")].toInt();
  }
  const QJsonArray p = QJsonDocument::fromJson(params.readAll()).array();
  if (!p.isEmpty()) t.interval = p[0].toObject()[QStringLiteral("countGameTimeInterval")].toInt();
  return t;
}

class WholeJourney : public DesktopJourney {
 protected:
  void SetUp() override {
    DesktopJourney::SetUp();
    if (IsSkipped()) return;
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsSet("FLUZZ_NO_SECRET_SERVICE"))
      GTEST_SKIP() << "no keyring for the stored sign-in: "
                   << qEnvironmentVariable("FLUZZ_NO_SECRET_SERVICE").toStdString();
  }

  void step(int n, int ms = 15000) {
    ASSERT_TRUE(waitFor(QStringLiteral("tutorial step %1\n").arg(n), ms)) << "no tutorial step " << n << "\n"
                                                                          << outputTail().toStdString();
  }

  // Where to tap the closed book on a fresh picture of the display.
  QPoint closedBook(const QString& name) { return closedBookTap(screenshot(name)); }

  // Opens the closed book and returns the picture of the open one ("" when it would not open).
  // A pet passing over the book takes the click meant for it; the click is then tried again.
  QString openTheBook(const QString& name) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const QPoint book = closedBook(QStringLiteral("%1-closed-%2").arg(name).arg(attempt));
      if (!book.isNull()) {
        clickAt(book);
        QThread::msleep(1500);
        const QString open = screenshot(name);
        if (inkIn(open, QRect(960 - 300, 540 - 200, 600, 400), kBlack) > 0.95) return open;
      }
      QThread::msleep(1500);
    }
    return {};
  }

  // The brightness of every cell of the open book's two spreads; `first` is the picture of its
  // first spread, on which the book is left. Pets walk over the open book, so the cells are read
  // with none on the desktop.
  std::vector<double> bookCells(const QString& first, const QString& name) {
    std::vector<double> cells;
    clickAt(kNextSpread);
    QThread::msleep(800);
    const QString second = screenshot(name + QStringLiteral("-2"));
    for (const QString& spread : {first, second})
      for (int i = 0; i < 18; ++i) cells.push_back(brightness(spread, cellAt(i)));
    clickAt(kPreviousSpread);
    QThread::msleep(800);
    return cells;
  }

  // The pets on a fresh picture, away from the book, the badge, the tray and `hints`; lowest
  // first.
  std::vector<QRect> pets(const QString& name, const QRect& hints = {}) {
    auto found = shapesIn(screenshot(name), kBlack, {kClosedBookArea, kBadgeArea, kTrayArea, hints}, 80);
    std::sort(found.begin(), found.end(),
              [](const QRect& a, const QRect& b) { return a.bottom() > b.bottom(); });
    return found;
  }

  // Drags one pet onto another until `line` shows (a merge); two pets standing on each other
  // are first taken apart. A pet busy with something else (asleep, eating) is no partner for a
  // merge, so the next attempt takes the other one.
  bool mergeTwoPets(const QString& name, const QString& line, const QRect& hints = {}) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const auto found = pets(QStringLiteral("%1-%2").arg(name).arg(attempt), hints);
      if (found.size() >= 2) {
        const bool swap = attempt % 2 == 1;
        drag(found[swap ? 1 : 0].center(), found[swap ? 0 : 1].center());
      } else if (found.size() == 1) {
        // One on the other: the upper one goes aside.
        const QRect stack = found[0];
        const QPoint upper(stack.center().x(), stack.top() + stack.width() / 3);
        drag(upper, upper + QPoint(stack.center().x() < 960 ? 500 : -500, 0));
        QThread::msleep(2500);
        continue;
      }
      if (waitFor(line, 6000)) return true;
    }
    return false;
  }
};

TEST_F(WholeJourney, FirstRunTutorialThenTheStoredSignInADrawAndASignInElsewhere) {
  // The server reads the generated catalog too, so both sides count play time alike.
  server::testing::ServerProcess server({"--content", generatedContent().string()});
  const std::string email = "noa@example.org";
  const std::string key = server.addAccount(email);
  ASSERT_FALSE(key.empty());
  startTray();

  // First run: the logo, the loading screen unpacking the archive, the language choice.
  const QString settings = QString::fromStdString(server.url()) + QStringLiteral("/settings.json");
  start(settings);
  ASSERT_TRUE(waitFor(QStringLiteral("LogoView first frame"), 20000)) << outputTail().toStdString();
  screenshot(QStringLiteral("journey-01-logo"));
  ASSERT_TRUE(waitFor(QStringLiteral("開始下載資料"), 20000)) << outputTail().toStdString();
  screenshot(QStringLiteral("journey-02-loading-archive"));
  ASSERT_TRUE(waitFor(QStringLiteral("開始選擇語系"), 40000)) << outputTail().toStdString();
  QThread::msleep(800);
  screenshot(QStringLiteral("journey-03-language"));
  clickAt(kLanguageConfirm);

  // Sign-in with the new account.
  ASSERT_TRUE(waitFor(QStringLiteral("未找到登入令牌"), 20000)) << outputTail().toStdString();
  QThread::msleep(600);
  ASSERT_TRUE(signInThroughForm(email, key, QStringLiteral("journey-04-sign-in")))
      << outputTail().toStdString();

  // The tutorial, step by step.
  step(1);
  QThread::msleep(1200);
  const QString first = screenshot(QStringLiteral("journey-05-tutorial-welcome"));
  EXPECT_GT(inkIn(first, QRect(960 - 90, 540 - 200, 180, 200), kBlack), 0.9) << "the first panel";
  clickAt(kPanelConfirm);
  step(2);
  QThread::msleep(800);
  const QPoint book = closedBook(QStringLiteral("journey-06-tutorial-book-hint"));
  ASSERT_FALSE(book.isNull()) << "no closed book in the middle";
  clickAt(book);
  step(3);
  QThread::msleep(1200);
  screenshot(QStringLiteral("journey-07-tutorial-open-book"));
  clickAt(kFirstCell);
  step(4);
  QThread::msleep(1000);
  clickAt(kFirstCell);
  step(5);
  QThread::msleep(2500);  // both pets land
  ASSERT_TRUE(mergeTwoPets(QStringLiteral("journey-08-tutorial-pets"), QStringLiteral("tutorial step 7\n"),
                           kTutorialHints))
      << outputTail().toStdString();
  ASSERT_TRUE(waitFor(QStringLiteral("unlockFluzzID:fluzz_002"), 5000)) << outputTail().toStdString();
  QThread::msleep(4000);  // the camera flashes and shows the pet
  const QString reveal = screenshot(QStringLiteral("journey-09-tutorial-reveal"));
  EXPECT_GT(inkIn(reveal, QRect(760 + 100, 340 + 150, 200, 150), kBlack), 0.5) << "the camera in the middle";
  clickAt(kRevealShutter);
  step(8);
  QThread::msleep(2000);
  const QPoint bookAgain = closedBook(QStringLiteral("journey-10-tutorial-book-again"));
  ASSERT_FALSE(bookAgain.isNull());
  clickAt(bookAgain);
  step(9);
  QThread::msleep(1200);
  const QString sample = screenshot(QStringLiteral("journey-11-tutorial-recycle"));
  EXPECT_GT(brightness(sample, kSecondCell), brightness(sample, QPoint(873, 418)) + 40)
      << "the sample pet of the demonstration merge shows in colour, the next cell as a silhouette";
  clickAt(kRecycleAll);
  step(10);
  step(11, 6000);
  clickAt(kSettingsTab);
  step(12);
  QThread::msleep(800);
  screenshot(QStringLiteral("journey-12-tutorial-settings"));
  step(14, 10000);
  clickAt(kInstructions);
  step(15);
  QThread::msleep(1200);
  screenshot(QStringLiteral("journey-13-tutorial-instructions"));
  clickAt(kInstructionsClose);
  step(16);
  QThread::msleep(1000);
  screenshot(QStringLiteral("journey-14-tutorial-last-step"));
  clickAt(kPanelConfirm);
  ASSERT_TRUE(waitFor(QStringLiteral("tutorial completed"), 10000)) << outputTail().toStdString();
  QThread::msleep(2500);

  // The real collection: the starter pet owned, the sample of the demonstration not. The
  // tutorial's end took its pets off the desktop, so the cells are read here for the draw below.
  const QString collection = openTheBook(QStringLiteral("journey-16-collection"));
  ASSERT_FALSE(collection.isEmpty()) << "the book did not open";
  EXPECT_GT(brightness(collection, kFirstCell), brightness(collection, kSecondCell) + 40)
      << "the starter pet in colour, the rest as silhouettes";
  const std::vector<double> before = bookCells(collection, QStringLiteral("journey-16-collection"));
  // Two of the owned pet onto the desktop, the book closed, and the program quit from the tray.
  clickAt(kFirstCell);
  QThread::msleep(700);
  clickAt(kFirstCell);
  QThread::msleep(700);
  clickAt(kBookClose);
  QThread::msleep(2500);
  EXPECT_GE(pets(QStringLiteral("journey-17-first-run-pets")).size(), 1u);
  pickTrayEntry(2);
  ASSERT_TRUE(process.waitForFinished(10000)) << "the program did not end from the tray";
  EXPECT_EQ(process.exitCode(), 0);
  {
    QFile prefs(appDir.filePath(QStringLiteral("shared_preferences.json")));
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(prefs.readAll()).object();
    EXPECT_EQ(stored[QStringLiteral("fluzzpf.fluzzIds")].toString(),
              QStringLiteral(R"(["fluzz_001","fluzz_001"])"))
        << "the pets on the desktop at the end are kept for the next start";
    EXPECT_TRUE(stored[QStringLiteral("fluzzpf.completedTutorial")].toBool());
  }

  // Between the runs the player has played a minute short of a ticket, and time has passed:
  // the next count the program sends earns the ticket, by the server's own rule.
  const fs::path db = server.db();
  const auto accountId = queryText(db, "SELECT id FROM accounts WHERE email = ?1", email);
  ASSERT_TRUE(accountId);
  const PlayTimes times = servedPlayTimes(generatedContent());
  ASSERT_GT(times.first, 1);
  ASSERT_GT(times.interval, 0);
  ASSERT_TRUE(execute(db,
                      "UPDATE game_state SET accumulate_minutes = last_incr_gacha + " +
                          std::to_string(times.first - 1) + " WHERE account_id = ?1",
                      *accountId));
  // So many minutes that the count after the ticket lands again on the interval (the sign-out
  // below is noticed at that count).
  const int passed = times.second % times.interval ? times.second % times.interval : times.interval;
  server.advanceMinutes(passed);

  // Second run: the stored token goes straight to the home screen, and the pets come back.
  output.clear();
  QElapsedTimer launch;
  launch.start();
  start(settings);
  ASSERT_TRUE(waitFor(QStringLiteral("desktop layer ready"), 40000)) << outputTail().toStdString();
  const qint64 toHome = launch.elapsed();
  EXPECT_FALSE(output.contains(QStringLiteral("未找到登入令牌"))) << "the stored sign-in was not used";
  EXPECT_FALSE(output.contains(QStringLiteral("tutorial step"))) << "the tutorial came back";
  RecordProperty("launch_to_home_ms", static_cast<int>(toHome));
  std::printf("second run: launch to the home screen in %lld ms\n", static_cast<long long>(toHome));
  QThread::msleep(3500);
  const auto restored = pets(QStringLiteral("journey-18-second-run-restored"));
  ASSERT_FALSE(restored.empty()) << "the pets of the first run are not back";

  // The first minute's count earns the ticket; the book shows the draw at hand.
  ASSERT_TRUE(waitFor(QStringLiteral("gachaCount 1"), 75000)) << outputTail().toStdString();
  EXPECT_EQ(queryText(db, "SELECT gacha_count FROM game_state WHERE account_id = ?1", *accountId), "1");
  QThread::msleep(500);
  screenshot(QStringLiteral("journey-19-ticket"));

  // The merge spends it: the server draws a pet the player did not own.
  ASSERT_TRUE(mergeTwoPets(QStringLiteral("journey-20-pets"), QStringLiteral("unlockFluzzID:")))
      << outputTail().toStdString();
  const QRegularExpressionMatch drawn =
      QRegularExpression(QStringLiteral("unlockFluzzID:(fluzz_\\d+)")).match(output);
  ASSERT_TRUE(drawn.hasMatch());
  const std::string newPet = drawn.captured(1).toStdString();
  std::printf("the draw gave %s\n", newPet.c_str());
  ASSERT_NE(newPet, "fluzz_001");
  QThread::msleep(4000);
  screenshot(QStringLiteral("journey-21-draw-reveal"));
  EXPECT_EQ(
      queryText(db,
                "SELECT collect_id FROM collection WHERE account_id = ?1 AND collect_id = '" + newPet + "'",
                *accountId),
      newPet)
      << "the drawn pet is not in the server's collection";
  EXPECT_EQ(queryText(db, "SELECT gacha_count FROM game_state WHERE account_id = ?1", *accountId), "0");
  clickAt(kRevealShutter);
  QThread::msleep(2500);

  // In the book the new pet is owned: one cell, and only one, went from silhouette to colour.
  // (The book orders its cells by state and number, so the cell is found by the change.)
  // The pets go back into the book first, as they were when the cells were read before.
  ASSERT_FALSE(openTheBook(QStringLiteral("journey-22-book-after-draw-0")).isEmpty())
      << "the book did not open" << outputTail().toStdString();
  clickAt(kRecycleAll);
  QThread::msleep(3000);
  const std::vector<double> after = bookCells(screenshot(QStringLiteral("journey-22-book-after-draw-1")),
                                              QStringLiteral("journey-22-book-after-draw"));
  clickAt(kBookClose);
  QThread::msleep(2000);
  std::vector<int> coloured;
  for (int i = 0; i < 36; ++i)
    if (after[i] > before[i] + 40) coloured.push_back(i);
  EXPECT_EQ(coloured.size(), 1u) << newPet << " in colour where its silhouette was, and nothing else changed";

  // A sign-in from another device: at the program's next count it shows the notice and ends.
  server.login(email, key);
  ASSERT_TRUE(waitFor(QStringLiteral("logoutHandler"), 75000)) << outputTail().toStdString();
  QThread::msleep(1000);
  const QString notice = screenshot(QStringLiteral("journey-24-signed-in-elsewhere"));
  EXPECT_GT(inkIn(notice, QRect(960 - 250, 540 - 150, 500, 250), kBlack), 0.9) << "the notice in the middle";
  clickAt(kSignOutConfirm);
  ASSERT_TRUE(process.waitForFinished(10000)) << "the program did not end after the notice";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
}

// The layer on a machine with two monitors side by side (a private X server whose RandR monitors
// the test adds and removes): moved to the right one from the settings page, and brought back
// to the first when the right one goes away.
class TwoMonitorJourney : public DesktopJourney {
 protected:
  void SetUp() override {
    DesktopJourney::SetUp();
    if (IsSkipped()) return;
    if (!XTestDisplay::start()) GTEST_SKIP() << XTestDisplay::skipReason().toStdString();
    display = qEnvironmentVariable("DISPLAY");
  }
  void TearDown() override {
    DesktopJourney::TearDown();
    XTestDisplay::stop();
  }
  // The layer window's place on the display, as the window system has it.
  QRect layerGeometry() {
    const QString id = fluzzWindows().value(0);
    const QString out = run(QStringLiteral("xdotool"),
                            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, display);
    QRect r;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
      const int v = line.section(QLatin1Char('='), 1).toInt();
      if (line.startsWith(QLatin1String("X="))) r.moveLeft(v);
      if (line.startsWith(QLatin1String("Y="))) r.moveTop(v);
      if (line.startsWith(QLatin1String("WIDTH="))) r.setWidth(v);
      if (line.startsWith(QLatin1String("HEIGHT="))) r.setHeight(v);
    }
    return r;
  }
  bool layerReaches(const QRect& where, int ms = 8000) {
    for (int waited = 0; waited < ms; waited += 200) {
      if (layerGeometry() == where) return true;
      waitForOutput([](const QString&) { return false; }, 200);
    }
    return layerGeometry() == where;
  }
};

TEST_F(TwoMonitorJourney, TheRightMonitorTakesTheLayerAndItsRemovalBringsItBack) {
  const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
  server::testing::ServerProcess server({"--content", generatedContent().string()});
  const std::string email = "ivo@example.org";
  const std::string key = server.addAccount(email);
  {
    // A player past the tutorial with two pets on the desktop at the end of the last run.
    QFile prefs(appDir.filePath(QStringLiteral("shared_preferences.json")));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"fluzzpf.completedTutorial":true,"fluzzpf.lang":"en",)"
                R"("fluzzpf.fluzzIds":"[\"fluzz_001\",\"fluzz_001\"]"})");
  }
  start(QString::fromStdString(server.url()) + QStringLiteral("/settings.json"));
  ASSERT_TRUE(waitForOutput(
      [](const QString& out) {
        return out.contains(QStringLiteral("開始選擇語系")) || out.contains(QStringLiteral("未找到登入令牌"));
      },
      40000))
      << outputTail().toStdString();
  if (!output.contains(QStringLiteral("未找到登入令牌"))) {
    QThread::msleep(800);
    clickAt(kLanguageConfirm);
    ASSERT_TRUE(waitFor(QStringLiteral("未找到登入令牌"), 20000)) << outputTail().toStdString();
  }
  QThread::msleep(600);
  ASSERT_TRUE(signInThroughForm(email, key, QStringLiteral("monitors-00-sign-in")))
      << outputTail().toStdString();
  ASSERT_TRUE(layerReaches(left)) << "the layer covers the first monitor";
  QThread::msleep(2500);
  const QString first = screenshot(QStringLiteral("monitors-01-left"));
  EXPECT_GT(inkIn(first, QRect(960 - 40, 540 - 40, 80, 80), kBlack), 0.5)
      << "the book in the first monitor's middle";
  EXPECT_FALSE(shapesIn(first, kBlack, {kClosedBookArea}, 80).empty()) << "the pets of the last run";

  // The settings page, the second monitor's box, and the confirmation.
  const QPoint book = closedBookTap(first);
  ASSERT_FALSE(book.isNull()) << "no closed book";
  clickAt(book);
  QThread::msleep(1500);
  clickAt(kSettingsTab);
  QThread::msleep(1000);
  screenshot(QStringLiteral("monitors-02-settings"));
  clickAt(kSecondMonitorBox);
  QThread::msleep(1000);
  screenshot(QStringLiteral("monitors-03-confirm"));
  clickAt(kMonitorConfirm);
  ASSERT_TRUE(layerReaches(right)) << "the layer did not move to the right monitor";
  QThread::msleep(1500);
  const QString moved = screenshot(QStringLiteral("monitors-04-right"));
  EXPECT_GT(inkIn(moved, QRect(1920 + 640 - 40, 512 - 40, 80, 80), kBlack), 0.5)
      << "the book in the right monitor's middle";
  EXPECT_TRUE(shapesIn(moved, kBlack, {QRect(1920 + 640 - 80, 512 - 160, 160, 320)}, 40).empty())
      << "the desktop is emptied: no pet on either monitor";

  // The right monitor goes away: back to the first one, the book in its middle.
  XTestDisplay::deleteMonitor("RIGHT");
  ASSERT_TRUE(layerReaches(left)) << "the layer did not come back to the first monitor";
  QThread::msleep(1500);
  const QString back = screenshot(QStringLiteral("monitors-05-back-left"));
  EXPECT_GT(inkIn(back, QRect(960 - 40, 540 - 40, 80, 80), kBlack), 0.5)
      << "the book in the first monitor's middle";
}

}  // namespace
}  // namespace fluzz::test
