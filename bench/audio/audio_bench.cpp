// Starting a cached effect: from the call to the player sounding, with the sound decoded by an
// earlier start. Each measured start begins with every player idle.
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "service/audio_service.h"
#include "sound_files.h"
#include "utils/frame_scheduler.h"

namespace {

fluzz::AudioService* gAudio = nullptr;

void BM_StartCachedEffect(benchmark::State& state) {
  auto& audio = *gAudio;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto task = audio.playOpenBookUI();
    const auto end = std::chrono::steady_clock::now();
    if (!task.isReady() || Mix_Playing(-1) != 1) {
      state.SkipWithError("the cached effect did not start at once");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    Mix_HaltChannel(-1);
  }
  if (!micros.empty()) {
    std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
  }
}
BENCHMARK(BM_StartCachedEffect)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("sounds"));
  fluzz::test::writeToneWav(dir.filePath(QStringLiteral("sounds/effect_e001.wav")), 300);
  qputenv("FLUZZ_ASSET_DIR", dir.path().toUtf8());

  fluzz::AudioService audio;
  fluzz::FrameScheduler::instance().runPostFrameCallbacks();
  if (!audio.isInitialized()) return 1;
  // The first start decodes the file; the measured ones reuse it.
  if (!QCoro::waitFor(audio.playOpenBookUI())) return 1;
  Mix_HaltChannel(-1);
  gAudio = &audio;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
