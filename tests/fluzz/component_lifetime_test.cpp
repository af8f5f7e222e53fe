// Components whose loading is suspended while their parent, or the whole game, goes away: they
// must never join the dead parent (run under the sanitizers, a use after free is a failure).
#include <gtest/gtest.h>

#include <QCoroTask>
#include <memory>

#include "my_game/component.h"
#include "my_game/game.h"
#include "utils/completer.h"

namespace fluzz {
namespace {

// A component whose loading waits for the test.
class SlowComponent : public Component {
 public:
  explicit SlowComponent(Completer& gate) : _gate(gate) {}
  bool mounted = false;

 protected:
  QCoro::Task<> onLoad() override { co_await _gate.future(); }
  void onMount() override { mounted = true; }

 private:
  Completer& _gate;
};

class Holder : public Component {};

TEST(ComponentLifetimeTest, ALoadThatOutlivesItsGameOrItsParentNeverJoins) {
  // The game goes while a child of it loads.
  {
    Completer gate;
    auto game = std::make_unique<Game>(b2Vec2(0, 10));
    auto child = std::make_shared<SlowComponent>(gate);
    game->add(child);
    game->processLifecycle();  // the load starts and waits
    game.reset();
    EXPECT_EQ(child->parent(), nullptr);
    gate.complete();
    EXPECT_FALSE(child->mounted);
  }
  // A parent on the game is removed (and goes) while its own child loads.
  {
    Completer gate;
    Game game(b2Vec2(0, 10));
    auto holder = std::make_shared<Holder>();
    game.add(holder);
    game.processLifecycle();
    ASSERT_TRUE(holder->isMounted());
    auto child = std::make_shared<SlowComponent>(gate);
    holder->add(child);
    game.processLifecycle();  // the child's load starts and waits
    game.remove(holder.get());
    game.processLifecycle();
    holder.reset();  // the last reference: the holder is gone
    EXPECT_EQ(child->parent(), nullptr);
    gate.complete();
    EXPECT_FALSE(child->mounted);
    EXPECT_TRUE(game.children().empty());
  }
}

}  // namespace
}  // namespace fluzz
