// Preference writes of a realistic file (about fifty keys, one of them a 20 KB signed token).
// BM_QueuedWriteWithBackup: one set and the turn that writes it, i.e. the atomic file
// replacement (with its sync to the disk) and the backup with its validation and pruning.
// BM_SetsOfOneTurn/N: N sets in one turn and the one rewrite they share.
// BM_SetOnly: the caller's side of a set (value into memory, key queued); the rewrite of every
// 256 sets runs with the timing paused. Run with --benchmark_repetitions=N to get the median.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "service/shared_preferences_service.h"

namespace {

void fillRealisticPreferences(fluzz::SharedPreferencesService& prefs) {
  prefs.setString("lang", "zhTw");
  prefs.setBool("completedTutorial", true);
  for (const char* k : {"volume", "soundEffect", "langIndex", "screenIndex"}) prefs.setValue(k, 80);
  for (const char* k : {"windowLevelToNormal", "windowBehaviorToJoinAll", "autoOpenApp"})
    prefs.setBool(k, true);
  prefs.setString("fluzzIds", R"(["fluzz_001","fluzz_007","fluzz_012","fluzz_020"])");
  prefs.setString("addressableVer", "/v12");
  prefs.setStringList("u1001_showNewFluzzIds", {"fluzz_031", "fluzz_032"});
  // A signed achievement token of about 20 KB.
  QString token = QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.");
  while (token.size() < 20000) token += QStringLiteral("eyJjb3VudGVycyI6WzEsMiwzLDQsNSw2LDcsOF19");
  token += QStringLiteral(".c2lnbmF0dXJl");
  prefs.setString("achievements_u1001", token);
  for (int i = 0; i < 36; ++i)
    prefs.setString(QStringLiteral("extra_%1").arg(i), QStringLiteral("value-%1").arg(i));
}

// A preferences store in a scratch folder, filled like a player's and written out; whatever a
// benchmark leaves queued is written when it goes.
struct ScratchPreferences {
  QTemporaryDir dir;
  std::unique_ptr<fluzz::SharedPreferencesService> prefs;
  ScratchPreferences() {
    qputenv("FLUZZ_APP_DIR", dir.path().toUtf8());
    prefs = std::make_unique<fluzz::SharedPreferencesService>();
    QCoro::waitFor(prefs->initialize());
    fillRealisticPreferences(*prefs);
    QCoro::waitFor(prefs->whenIdle());
  }
  ~ScratchPreferences() {
    prefs.reset();
    qunsetenv("FLUZZ_APP_DIR");
  }
};

void BM_QueuedWriteWithBackup(benchmark::State& state) {
  ScratchPreferences scratch;
  fluzz::SharedPreferencesService& prefs = *scratch.prefs;
  int i = 0;
  for (auto _ : state) {
    prefs.setValue("volume", i++ % 101);
    QCoro::waitFor(prefs.whenIdle());
  }
}
BENCHMARK(BM_QueuedWriteWithBackup)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_SetsOfOneTurn(benchmark::State& state) {
  ScratchPreferences scratch;
  fluzz::SharedPreferencesService& prefs = *scratch.prefs;
  int i = 0;
  for (auto _ : state) {
    for (int64_t n = 0; n < state.range(0); ++n) prefs.setValue("volume", i++ % 101);
    QCoro::waitFor(prefs.whenIdle());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetsOfOneTurn)->Arg(16)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_SetOnly(benchmark::State& state) {
  ScratchPreferences scratch;
  fluzz::SharedPreferencesService& prefs = *scratch.prefs;
  int i = 0;
  for (auto _ : state) {
    prefs.setValue("volume", i++ % 101);
    if (i % 256 == 0) {
      state.PauseTiming();
      QCoro::waitFor(prefs.whenIdle());
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SetOnly)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_LOGGING_RULES", "*.info=false");
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
