#pragma once

// A world with generated pets, a manual clock and seeded randomness, stepped by hand.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_state.h"
#include "my_game/dev_content.h"
#include "my_game/my_game_view.h"
#include "my_game/my_game_view_model.h"
#include "notifier/screen_notify.h"
#include "service/all_services.h"
#include "service/fluzz_info_service.h"
#include "service/game_parameter_service.h"
#include "utils/clock.h"
#include "utils/frame_scheduler.h"
#include "utils/random.h"

namespace fluzz::test {

class GameTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  static void SetUpTestSuite() {
    static QTemporaryDir dir;
    qputenv("FLUZZ_APP_DIR", dir.path().toUtf8());
    DevContent::install(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    DevContent::startLocalAchievements();
    catalogParams() = AllServices::instance().gameParams.get().params();
  }
  static GameParameter& catalogParams() {
    static GameParameter params;
    return params;
  }

  void SetUp() override {
    clock = std::make_shared<ManualClock>();
    Clock::install(clock);
    Random::installSeed(7);
    FrameScheduler::instance().clear();
    AllServices::instance().gameParams.get().setParams(catalogParams());
  }
  void TearDown() override {
    view.reset();
    viewModel.reset();
    FrameScheduler::instance().clear();
    Clock::install(nullptr);
    Random::installSeed(std::nullopt);
  }

  // A world for a screen of the given size in logical pixels.
  void makeWorld(QSizeF screenSize = {1920, 1080}) {
    viewModel = std::make_unique<MyGameViewModel>(screen);
    view = std::make_unique<MyGameView>(*viewModel);
    screen.updateRect(screenSize);
    view->updateScreenSize();
  }

  // Drops the world, with the end-of-frame work it left, and makes a new one (one per case of a
  // table).
  void remakeWorld(QSizeF screenSize = {1920, 1080}) {
    view.reset();
    viewModel.reset();
    FrameScheduler::instance().clear();
    makeWorld(screenSize);
  }

  static const FluzzInfo& info(const QString& id) {
    const FluzzInfo* found = AllServices::instance().fluzzInfo.get().find(id);
    if (!found) throw std::runtime_error("no pet " + id.toStdString());
    return *found;
  }

  // A pet placed by hand at `position` (world units), loaded and mounted.
  std::shared_ptr<Fluzz> addPetAt(const QString& id, b2Vec2 position, bool isFake = false) {
    auto pet = Fluzz::create(viewModel->actionCount(), info(id), isFake, position);
    viewModel->game().addFluzz(pet);
    view->processLifecycle();
    return pet;
  }

  // Frames of dt seconds; the clock moves with them.
  void step(int frames, double dt = kFrame) {
    for (int i = 0; i < frames; ++i) {
      clock->advanceMs(static_cast<qint64>(dt * 1000));
      view->tick(dt);
      QCoreApplication::processEvents();
    }
  }
  // Steps until `done` or `maxSeconds` of game time; returns whether `done` came true.
  template <typename Pred>
  bool stepUntil(Pred done, double maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds / kFrame); ++i) {
      if (done()) return true;
      step(1);
    }
    return done();
  }

  std::shared_ptr<ManualClock> clock;
  ScreenNotify screen;
  std::unique_ptr<MyGameViewModel> viewModel;
  std::unique_ptr<MyGameView> view;
};

// FNV-1a over raw bytes: a world hash that changes with any bit of a position or a velocity.
struct ByteHash {
  uint64_t value = 1469598103934665603ull;
  void mix(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      value ^= bytes[i];
      value *= 1099511628211ull;
    }
  }
};

inline const char* stateName(const Fluzz& pet) {
  return pet.currentState() ? stateKindName(pet.currentState()->kind()) : "(none)";
}

}  // namespace fluzz::test
