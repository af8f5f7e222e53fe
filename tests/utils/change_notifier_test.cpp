/*
 * Checks when listeners run relative to the life of their subscription, for plain notifiers, value
 * notifiers and typed event streams. Each listener appends to a string, list or counter, so one
 * comparison proves both the order and the number of calls. Subscriptions are kept in variables
 * because losing one ends the listening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "utils/broadcast.h"
#include "utils/change_notifier.h"

using namespace fluzz;

namespace {
struct Counter : ChangeNotifier {
  void fire() { notifyListeners(); }
};
}  // namespace

TEST(ChangeNotifier, ListenersRunInRegistrationOrderAndStopWhenTheSubscriptionEnds) {
  Counter n;
  std::string calls;
  auto a = n.addListener([&] { calls += 'a'; });
  {
    auto b = n.addListener([&] { calls += 'b'; });
    auto c = n.addListener([&] { calls += 'c'; });
    n.fire();
  }
  // The block's end dropped b and c, so this round adds only "a" to "abc".
  n.fire();
  EXPECT_EQ(calls, "abca");
  EXPECT_TRUE(n.hasListeners());
  a.cancel();
  EXPECT_FALSE(n.hasListeners());
}

TEST(ChangeNotifier, RemovalAndAdditionDuringANotification) {
  Counter n;
  std::string calls;
  Subscription second, late;
  // The first listener removes the second (not yet called) and adds a third.
  auto first = n.addListener([&] {
    calls += '1';
    second.cancel();
    // Without the check, each round would replace the third listener. Here round one gives "1" and
    // round two "13", together "113".
    if (!late.active()) late = n.addListener([&] { calls += '3'; });
  });
  second = n.addListener([&] { calls += '2'; });
  n.fire();
  EXPECT_EQ(calls, "1");  // the removed listener is skipped; the added one waits for the next round
  n.fire();
  EXPECT_EQ(calls, "113");
}

TEST(ChangeNotifier, ListenerMayRemoveItselfOrDestroyTheNotifier) {
  auto n = std::make_unique<Counter>();
  int selfCalls = 0, after = 0;
  Subscription self;
  // Declared before it is assigned so that the lambda can reach its own subscription by reference.
  self = n->addListener([&] {
    ++selfCalls;
    self.cancel();
  });
  auto killer = n->addListener([&] { n.reset(); });
  auto never = n->addListener([&] { ++after; });
  n->fire();
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(after, 0);  // the notifier died before reaching it
  EXPECT_FALSE(n);
  killer.cancel();  // cancelling after the notifier is gone is harmless
}

TEST(ValueNotifier, NotifiesOnlyOnRealChangesAndPulsesReset) {
  ValueNotifier<int> v(1);
  std::vector<int> seen;
  auto s = v.addListener([&] { seen.push_back(v.value()); });
  v.setValue(1);
  v.setValue(2);
  v.setValue(2);
  // The listener reads 9 during the pulse, and the return to 0 adds no entry. Setting 1 at the
  // start and 2 again added none either, hence {2, 9}.
  v.pulse(9, 0);
  EXPECT_EQ(seen, (std::vector<int>{2, 9}));
  EXPECT_EQ(v.value(), 0);
}

TEST(Broadcast, SubscribersSeeEventsOnlyWhileSubscribed) {
  Broadcast<int> stream;
  std::vector<int> got;
  {
    auto s = stream.listen([&](const int& e) { got.push_back(e); });
    stream.add(1);
    stream.add(2);
  }
  stream.add(3);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
}
