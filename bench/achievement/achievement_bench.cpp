// One achievement trigger as the pets raise it: counter update, reached check against a
// catalog-sized definition list, HS256 signing of the whole condition and the queued
// preference write. Report: the median of the repetitions.
//
// BM_TriggerAchievement is the cost on the caller's path (goal: at most 50 µs per trigger).
// Timed: the triggers, each with its signing and its set into the preferences (value stored in
// memory, key queued, the turn's write posted). Not timed: every 256 triggers the event loop
// runs once with the timing paused, which does the one coalesced rewrite of the file and its
// backup; without it the queue would grow without bound.
//
// BM_TriggerWithWrite/N is the whole cost, nothing left out: N triggers in one event-loop
// turn, then that turn's rewrite and backup, all timed; per_trigger is the total over N.
// N = 1 is a trigger alone in its turn, the common case while pets act one at a time: its
// rewrite is not saved, only moved off the trigger to the next turn.
// BM_SignCondition isolates the signing.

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

void setPerTrigger(benchmark::State& state, int64_t triggers) {
  state.SetItemsProcessed(triggers);
  // Seconds per trigger (printed with an SI prefix: "u" is microseconds).
  state.counters["per_trigger"] = benchmark::Counter(
      static_cast<double>(triggers), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
      QCoreApplication::processEvents();  // the coalesced rewrite of these 256 sets
      state.ResumeTiming();
    }
  }
  setPerTrigger(state, state.iterations() * 2);
  prefs.flush();
}
BENCHMARK(BM_TriggerAchievement)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_TriggerWithWrite(benchmark::State& state) {
  auto& service = prepared();
  auto& prefs = fluzz::Singleton::getInstance<fluzz::SharedPreferencesService>();
  const auto perTurn = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int t = 0; t < perTurn; ++t) service.triggerAchievement(GameAchievementType::feed);
    QCoreApplication::processEvents();  // the next turn: one rewrite with its backup
    if (prefs.pendingWrites() != 0) state.SkipWithError("the turn did not write the queued sets");
  }
  setPerTrigger(state, state.iterations() * perTurn);
}
BENCHMARK(BM_TriggerWithWrite)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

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
