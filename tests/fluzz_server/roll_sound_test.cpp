// The roll's sound loops for as long as the pet rolls and no longer: it stops when the roll
// state is left, and a roll left before its sound player existed stops that player the moment
// it arrives. Real SDL mixer on the dummy driver; the generated sound files.

#include <QFile>

#include "fluzz/state/idle_states.h"
#include "fluzz/state/move_states.h"
#include "pet_world_fixture.h"
#include "utils/asset_path.h"
#include "utils/async.h"

namespace fluzz::test {
namespace {

const QString kRollSound = QStringLiteral("sounds/effect_e011.wav");

// Playing time of a PCM WAV file in milliseconds (0 when it cannot be read).
qint64 wavDurationMs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = file.readAll();
  auto u32 = [&](qsizetype at) {
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
           quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
  };
  quint32 byteRate = 0;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const quint32 size = u32(at + 4);
    if (id == "fmt " && at + 20 <= bytes.size()) byteRate = u32(at + 16);
    if (id == "data") return byteRate ? qint64(size) * 1000 / byteRate : 0;
    at += 8 + size + (size & 1);
  }
  return 0;
}

// Records what an effect request yields.
struct Request {
  bool done = false;
  AudioPlayer* player = nullptr;
};
QCoro::Task<> record(QCoro::Task<AudioPlayer*> request, Request& into) {
  into.player = co_await std::move(request);
  into.done = true;
}

class RollSoundTest : public SoundWorldTest {
 protected:
  std::shared_ptr<Fluzz> idlePet() {
    auto pet = addPetAt(QStringLiteral("fluzz_002"), {50, 60});
    pet->setCurrentState(std::make_shared<IdleState>(*pet));
    step(1);
    return pet;
  }
  // Press, a few quick moves upwards, release: a fast upward throw.
  void throwUpwards(Fluzz& pet) {
    pet.currentState()->pointerDown(pet, {50, 60});
    pet.currentState()->pointerMove(pet, {50, 59.5f});
    for (float y = 59; y >= 56; y -= 1) {
      clock->advanceMs(16);
      pet.currentState()->pointerMove(pet, {50, y});
    }
    pet.currentState()->pointerUp(pet);
  }
  // Players whose last start was a looping one, sounding or not.
  static int playersSetToLoop() {
    int n = 0;
    for (const auto& player : audio().effectPool().soundEffectBuffer())
      if (player->releaseMode() == ReleaseMode::loop) ++n;
    return n;
  }
};

TEST_F(RollSoundTest, TheRollSoundLoopsUntilThePetStopsRising) {
  const qint64 soundMs = wavDurationMs(assetPath(kRollSound));
  ASSERT_GT(soundMs, 0) << assetPath(kRollSound).toStdString();
  ASSERT_LT(soundMs, 3000);
  makeWorld();
  auto pet = idlePet();
  throwUpwards(*pet);
  ASSERT_EQ(pet->currentState()->kind(), StateKind::roll) << stateName(*pet);
  auto roll = std::static_pointer_cast<RollState>(pet->currentState());

  // The game stands still while the sound is loaded (its clock moves only with frames).
  ASSERT_TRUE(waitUntil([&] { return roll->player() != nullptr; }));
  AudioPlayer* player = roll->player();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->releaseMode(), ReleaseMode::loop);
  // Past the end of the sound it starts over.
  waitUntil([] { return false; }, int(soundMs) + 300);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(loopingPlayers(), 1);

  ASSERT_TRUE(stepUntil([&] { return pet->currentState()->kind() != StateKind::roll; }, 8))
      << stateName(*pet);
  EXPECT_EQ(pet->currentState()->kind(), StateKind::air) << stateName(*pet);
  // (The airborne state's own sound may already reuse the freed player, once.)
  EXPECT_EQ(loopingPlayers(), 0);
  EXPECT_EQ(roll->player(), nullptr);
}

TEST_F(RollSoundTest, ARollLeftBeforeItsSoundArrivesStopsItOnArrival) {
  makeWorld();
  auto pet = idlePet();
  // A request ahead in the effect queue that has to go to the disk (and fails there) keeps the
  // roll's request waiting, however quickly the roll sound itself would be ready.
  Request ahead;
  fireAndForget(
      record(audio().effectPool().playSoundEffect(QStringLiteral("sounds/not_bundled.wav")), ahead));
  ASSERT_FALSE(ahead.done);

  throwUpwards(*pet);
  ASSERT_EQ(pet->currentState()->kind(), StateKind::roll) << stateName(*pet);
  auto roll = std::static_pointer_cast<RollState>(pet->currentState());
  // Another rule takes the pet out of the roll before its sound exists.
  pet->setCurrentState(std::make_shared<IdleState>(*pet));

  // The roll's request is served once the one ahead has failed: its player is set up to loop
  // and started, and the roll, already left, stops it in the same turn.
  ASSERT_TRUE(waitUntil([] { return playersSetToLoop() == 1; }));
  EXPECT_TRUE(ahead.done);
  EXPECT_EQ(ahead.player, nullptr);
  EXPECT_EQ(loopingPlayers(), 0);
  EXPECT_EQ(roll->player(), nullptr);
  waitUntil([] { return false; }, 200);
  EXPECT_EQ(loopingPlayers(), 0);
  EXPECT_EQ(playersSetToLoop(), 1);
}

// A world that goes away (the screen changes, the player signs out) takes its rolling pets
// without any state exit; their sound must not loop on alone.
TEST_F(RollSoundTest, ARollingPetThatLeavesTheWorldTakesItsSoundAlong) {
  makeWorld();
  AudioPlayer* player = nullptr;
  {
    auto pet = idlePet();
    throwUpwards(*pet);
    ASSERT_EQ(pet->currentState()->kind(), StateKind::roll) << stateName(*pet);
    auto roll = std::static_pointer_cast<RollState>(pet->currentState());
    ASSERT_TRUE(waitUntil([&] { return roll->player() != nullptr; }));
    player = roll->player();
    ASSERT_TRUE(player->isPlaying());
  }
  view.reset();
  viewModel.reset();
  FrameScheduler::instance().clear();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(loopingPlayers(), 0);
}

}  // namespace
}  // namespace fluzz::test
