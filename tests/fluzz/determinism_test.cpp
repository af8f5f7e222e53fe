#include <set>

#include "game_fixture.h"

namespace fluzz::test {
namespace {

class DeterminismTest : public GameTest {
 protected:
  // A scripted minute of play: six pets on a 1000 × 800 world, 3600 frames of 1/60 s on the
  // manual clock with a seeded random source. Hashes every body's exact position and velocity
  // and every pet's state after each second.
  uint64_t playScriptedMinute(std::set<StateKind>& seen) {
    FrameScheduler::instance().clear();
    Random::installSeed(5);
    clock->set(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    makeWorld({1000, 800});
    ByteHash hash;
    const auto mix = [&hash](const void* data, size_t size) { hash.mix(data, size); };
    for (const char* id : {"fluzz_001", "fluzz_003", "fluzz_005", "fluzz_008", "fluzz_010", "fluzz_014"})
      viewModel->addFluzz(info(QString::fromLatin1(id)));
    for (int second = 0; second < 60; ++second) {
      step(60);
      for (const auto& pet : viewModel->fluzzs()) {
        if (!pet->currentState() || !pet->body()) continue;
        const StateKind kind = pet->currentState()->kind();
        seen.insert(kind);
        mix(&kind, sizeof kind);
        const b2Vec2 p = pet->body()->GetPosition(), v = pet->body()->GetLinearVelocity();
        mix(&p, sizeof p);
        mix(&v, sizeof v);
      }
    }
    view.reset();
    viewModel.reset();
    return hash.value;
  }
};

TEST_F(DeterminismTest, AScriptedMinuteOfPlayIsRepeatable) {
  std::set<StateKind> first, second;
  const uint64_t a = playScriptedMinute(first);
  const uint64_t b = playScriptedMinute(second);
  EXPECT_EQ(a, b);
  EXPECT_EQ(first, second);
  // The recorded run. It changes when the pets' behaviour, the world or the generated content
  // changes on purpose: check the new behaviour by hand (fluzz-sandbox), then record the new
  // value printed below.
  EXPECT_EQ(a, 17632791373644403719ull);
  // The pets lived in that minute: they idled and moved.
  EXPECT_TRUE(first.count(StateKind::idle));
  EXPECT_GE(first.size(), 3u);
  RecordProperty("hash", std::to_string(a));
  std::printf("scripted minute hash %llu, %zu kinds of state\n", static_cast<unsigned long long>(a),
              first.size());
}

}  // namespace
}  // namespace fluzz::test
