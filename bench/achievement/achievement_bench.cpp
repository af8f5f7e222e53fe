// One achievement trigger as the pets raise it: counter update, reached check against a
// catalog-sized definition list, HS256 signing of the whole condition and the queued
// preference write. The preferences queue is drained between batches (outside the timing).
// Report: the median of the repetitions (goal: at most 50 µs per trigger). BM_SignCondition
// isolates the signing; the rest of a trigger is the preference write the store starts at once.

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "service/game_achievement_service.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace {

using fluzz::GameAchievementService;
using fluzz::GameAchievementType;

void quietHandler(QtMsgType, const QMessageLogContext&, const QString&) {}

GameAchievementService& prepared() {
  auto& service = fluzz::Singleton::getInstance<GameAchievementService>();
  if (service.store().condition()) return service;
  auto& defs = service.store().definitions();
  // About the size of the shipped catalog: 13 counted types × 5 thresholds.
  int id = 1;
  for (int type = 0; type < 13; ++type) {
    for (int step = 1; step <= 5; ++step) {
      fluzz::GameAchievement a;
      a.type = static_cast<GameAchievementType>(type);
      a.id = id++;
      a.unlockNumber = step * 1000;
      defs.push_back(a);
    }
  }
  service.store().condition() = fluzz::GameAchievementCondition::fresh(defs.size());
  fluzz::Account account = fluzz::Account::empty();
  account.id = QStringLiteral("bench-user");
  service.setUser(account);
  return service;
}

void BM_TriggerAchievement(benchmark::State& state) {
  auto& service = prepared();
  auto& prefs = fluzz::Singleton::getInstance<fluzz::SharedPreferencesService>();
  int i = 0;
  for (auto _ : state) {
    service.triggerAchievement(GameAchievementType::walkDistance, 0.37);
    service.triggerAchievement(GameAchievementType::feed);
    i += 2;
    if (i % 256 == 0) {
      state.PauseTiming();
      QCoro::waitFor(prefs.whenIdle());
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
  // Seconds per trigger (printed with an SI prefix: "u" is microseconds).
  state.counters["per_trigger"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  QCoro::waitFor(prefs.whenIdle());
}
BENCHMARK(BM_TriggerAchievement)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The signing share of a trigger: the whole condition (94 counters, 65 marks) as an HS256 token.
void BM_SignCondition(benchmark::State& state) {
  auto& service = prepared();
  const auto& condition = *service.store().condition();
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.store().sign(condition));
  }
}
BENCHMARK(BM_SignCondition)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  qputenv("FLUZZ_APP_DIR", dir.path().toUtf8());
  qInstallMessageHandler(quietHandler);  // the per-trigger console line would dominate
  QCoro::waitFor(fluzz::Singleton::getInstance<fluzz::SharedPreferencesService>().initialize());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
