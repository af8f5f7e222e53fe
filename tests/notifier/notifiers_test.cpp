/*
 * Checks when the notifiers call their listeners and what state a listener sees at that moment,
 * then how ErrorMixin turns results into messages and how sleep texts become handler calls.
 * Listeners are lambdas that count calls or record values, so a silent change shows up as a
 * missing entry. LogoutNotify, GameConfigNotify and LogNotifier are reached through instance() and
 * outlive a single test, so expectations on them must allow for state left by earlier code.
 */
#include <gtest/gtest.h>

#include "minix/desktop_sleep_minix.h"
#include "notifier/collision_notify.h"
#include "notifier/count_down_notify.h"
#include "notifier/game_config_notify.h"
#include "notifier/log_notifier.h"
#include "notifier/logout_notify.h"
#include "notifier/screen_notify.h"
#include "notifier/tool_tip_notifier.h"
#include "utils/error_mixin.h"

using namespace fluzz;

TEST(CountDownNotify, IncrementTickIsSilentUntilTheNextChange) {
  CountDownNotify n;
  std::vector<std::pair<int, int>> seen;
  // Records the values seen during the call, not after it, so the order of notifications can be
  // checked too.
  auto s = n.addListener([&] { seen.emplace_back(n.tick(), n.countDownMin()); });
  n.incrementTick();
  n.incrementTick();
  EXPECT_TRUE(seen.empty());
  // This first notification already carries both silent increments, giving {2, 5}; resetTick then
  // notifies with {0, 5}.
  n.setCountDownMin(5);
  n.resetTick();
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 5}, {0, 5}}));
}

TEST(LogoutNotify, TrueIsAPulseAndFalseIsSilent) {
  LogoutNotify& n = LogoutNotify::instance();
  std::vector<bool> duringNotification;
  // Samples the flag inside the notification, the only time it reads true.
  auto s = n.addListener([&] { duringNotification.push_back(n.logout()); });
  n.setLogout(true);
  EXPECT_FALSE(n.logout());  // read after the notification: already back to false
  // Adds no entry: three setLogout calls leave two recorded values, both true.
  n.setLogout(false);
  n.setLogout(true);  // a later sign-out raises a new pulse
  EXPECT_EQ(duringNotification, (std::vector<bool>{true, true}));
}

TEST(SharedNotifiers, ChangesAndInitialStates) {
  ToolTipNotifier tip;
  EXPECT_FALSE(tip.visible());
  int tipCalls = 0;
  auto t = tip.addListener([&] { ++tipCalls; });
  tip.showToolTip(QStringLiteral("Mochi"), {12, 30});
  EXPECT_TRUE(tip.visible());
  EXPECT_EQ(tip.position(), QPointF(12, 30));
  tip.hideToolTip();
  EXPECT_EQ(tip.text(), QString());
  EXPECT_EQ(tip.position(), QPointF(0, 0));
  // One call for showing and one for hiding, although hiding resets both text and position.
  EXPECT_EQ(tipCalls, 2);

  CollisionNotify collision;
  int collisionCalls = 0;
  auto c = collision.addListener([&] { ++collisionCalls; });
  collision.onCollision(true);
  // Drops the flag without calling listeners, so the count stays at the 1 from onCollision.
  collision.clearSilently();
  EXPECT_FALSE(collision.flag());
  EXPECT_EQ(collisionCalls, 1);

  ScreenNotify screen;
  screen.updateRect({1920, 1080});
  EXPECT_EQ(screen.rect(), QRectF(0, 0, 1920, 1080));

  const auto& config = GameConfigNotify::instance();
  EXPECT_DOUBLE_EQ(config.spineScale(), 0.03);
  EXPECT_EQ(config.closeBookSize(), QSizeF(111, 144));

  LogNotifier& log = LogNotifier::instance();
  // The log is shared by the whole process and may already hold lines, so only the growth of 3 is
  // checked.
  qsizetype before = log.lines().size();
  for (int i = 0; i < 3; ++i) log.log(QStringLiteral("line %1").arg(i));
  EXPECT_EQ(log.lines().size(), before + 3);
  EXPECT_EQ(log.lines().last(), QStringLiteral("line 2"));
}

namespace {
// The smallest result handleError accepts here: an empty outer optional means success, and the
// inner one carries the code.
struct FakeResult {
  struct Error {
    std::optional<int> errorCode;
  };
  std::optional<Error> error;
};

// Counts errorChanged calls, the hook through which ErrorMixin reports a change.
struct Model : ErrorMixin {
  int notified = 0;
  void errorChanged() override { ++notified; }
};
}  // namespace

TEST(ErrorMixin, TableLookupUnknownCodesAndReset) {
  const ErrorMixin::ErrorTable table{{10002, QStringLiteral("AccountNotExist")}};
  struct Case {
    const char* name;
    FakeResult result;
    std::optional<QString> message;
    std::optional<int> code;
  };
  // An unknown code keeps its number but has no message (nullopt), whereas success gives an empty
  // QString and no code.
  const std::vector<Case> cases = {
      {"known code", {FakeResult::Error{10002}}, QStringLiteral("AccountNotExist"), 10002},
      {"unknown code", {FakeResult::Error{500}}, std::nullopt, 500},
      {"no error", {std::nullopt}, QString(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.handleError(c.result, table);
    EXPECT_EQ(m.errorMessage(), c.message);
    EXPECT_EQ(m.errorCode(), c.code);
    // Checked before resetError, and expected for the success case too: handling a result without
    // an error still notifies once.
    EXPECT_EQ(m.notified, 1);
    EXPECT_EQ(m.hasError(), c.result.error.has_value());
    m.resetError();
    EXPECT_FALSE(m.hasError());
    EXPECT_FALSE(m.errorCode());
  }
}

TEST(DesktopSleep, TextsMapToStatesInOrder) {
  // "woke after sleep" contains both words and must give sleep, which fixes the precedence between
  // them.
  const std::vector<std::pair<QString, DesktopSleepState>> cases = {
      {QStringLiteral("system woke up"), DesktopSleepState::wokeUp},
      {QStringLiteral("sleep"), DesktopSleepState::sleep},
      {QStringLiteral("woke after sleep"), DesktopSleepState::sleep},
      {QStringLiteral("terminate"), DesktopSleepState::terminate},
      {QStringLiteral("hello"), DesktopSleepState::nothing},
  };
  for (const auto& [text, state] : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(desktopSleepStateFromText(text), state);
  }
  DesktopSleepMinix minix;
  int sleeps = 0, wakes = 0;
  minix.setWindowStateHandler([&] { ++sleeps; }, [&] { ++wakes; });
  // Of the four inputs only the first and last reach a handler; "terminate" and a missing text
  // call neither, hence one wake and one sleep.
  minix.onWindowsSleep(QStringLiteral("system woke up"));
  minix.onWindowsSleep(QStringLiteral("terminate"));
  minix.onWindowsSleep(std::nullopt);
  minix.onWindowsSleep(QStringLiteral("going to sleep"));
  EXPECT_EQ(sleeps, 1);
  EXPECT_EQ(wakes, 1);
}
