/*
 * Exercises small services that report errors, defer work, draw random numbers and tell the time.
 * Error paths are observed through captured log lines, deferred work by running an event loop or a
 * frame by hand. Random seeds and the clock are installed process-wide, so those tests replace
 * them again before they end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

#include "support/log_capture.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/error_record.h"
#include "utils/frame_scheduler.h"
#include "utils/random.h"

using namespace fluzz;

TEST(RecordError, LogsUnderErrorRecordAndNeverThrows) {
  test::LogCapture log;
  recordError(std::runtime_error("disk full"), QStringLiteral("at line 3"));
  recordError(QStringLiteral("plain text"));
  // An int is no std::exception and has no what() to log, so the text falls back to "unknown
  // error".
  recordError(std::make_exception_ptr(42));
  ASSERT_EQ(log.lines().size(), 3);
  EXPECT_EQ(log.lines()[0], QStringLiteral("ErrorRecord|錯誤: disk full\nat line 3"));
  EXPECT_EQ(log.lines()[1], QStringLiteral("ErrorRecord|錯誤: plain text"));
  EXPECT_EQ(log.lines()[2], QStringLiteral("ErrorRecord|錯誤: unknown error"));
}

TEST(FireAndForget, EscapedErrorsReachThePlatformHandlerAfterSuspension) {
  test::LogCapture log;
  bool finished = false;
  // The flag is a parameter, not a capture: the temporary lambda is destroyed at the end of this
  // statement while the coroutine is still suspended, and its captures would go with it.
  // Parameters live in the coroutine's own frame.
  fireAndForget([](bool& done) -> QCoro::Task<> {
    co_await nextTurn();
    done = true;
    throw std::runtime_error("lost socket");
  }(finished));
  EXPECT_FALSE(finished);  // it really waited for the next turn
  QEventLoop loop;
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(log.contains(QStringLiteral("ErrorHandler"), QStringLiteral("平台錯誤 lost socket")));
}

TEST(FrameScheduler, CallbacksRunOnceAndThoseQueuedDuringARunWaitForTheNextFrame) {
  FrameScheduler scheduler;
  std::string order;
  scheduler.addPostFrameCallback([&] {
    order += 'a';
    scheduler.addPostFrameCallback([&] { order += 'c'; });
  });
  scheduler.addPostFrameCallback([&] { order += 'b'; });
  scheduler.runPostFrameCallbacks();
  EXPECT_EQ(order, "ab");
  scheduler.runPostFrameCallbacks();
  // The second of these runs finds nothing queued; a callback that stayed registered would make
  // the order longer than "abc".
  scheduler.runPostFrameCallbacks();
  EXPECT_EQ(order, "abc");
}

TEST(Random, SeededRunsRepeatAndUnseededGeneratorsDiffer) {
  auto draw = [] {
    std::vector<int> v;
    // Every number comes from a new Random, so the comparison covers how successive generators are
    // seeded, not just the sequence of one.
    for (int i = 0; i < 8; ++i) v.push_back(Random().nextInt(1000000));
    return v;
  };
  Random::installSeed(7);
  auto first = draw();
  Random::installSeed(7);
  EXPECT_EQ(draw(), first);
  Random::installSeed(std::nullopt);
  EXPECT_NE(draw(), draw());
  Random r;
  for (int i = 0; i < 1000; ++i) {
    int x = r.nextInt(3);
    ASSERT_TRUE(x >= 0 && x < 3);
    double d = r.nextDouble();
    ASSERT_TRUE(d >= 0.0 && d < 1.0);
  }
}

TEST(Clock, ManualClockReplacesNow) {
  auto manual = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
  Clock::install(manual);
  // The half second must survive: 8:00:00 plus 1.5 s is 8:00:01.500.
  manual->advanceSeconds(1.5);
  EXPECT_EQ(Clock::instance().now(), QDateTime(QDate(2026, 3, 1), QTime(8, 0, 1, 500)));
  Clock::install(nullptr);
  EXPECT_GT(Clock::instance().now().date().year(), 2020);
}
