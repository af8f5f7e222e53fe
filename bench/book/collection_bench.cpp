// Collection book benchmarks. Run from the build folder:
//   QT_QPA_PLATFORM=offscreen bin/fluzz_book_bench
// Targets: opening the book on a full spread paints first within 30 ms; a repaint of the page
// afterwards takes at most 1 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>

#include "my_game/dev_content.h"
#include "notifier/count_down_notify.h"
#include "notifier/screen_notify.h"
#include "service/all_services.h"
#include "service/app_settings.h"
#include "service/fluzz_collection_service.h"
#include "service/fluzz_name_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "widgets/open_book/fluzz_page/fluzz_page_view.h"
#include "widgets/open_book/open_book_view_model.h"

using namespace fluzz;

namespace {

nlohmann::json table(const char* name) {
  QFile file(QStringLiteral(FLUZZ_CONTENT_DIR "/tables/1.0.0/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing ") + name);
  return nlohmann::json::parse(file.readAll().toStdString());
}

struct Book {
  Book()
      : model(settings(), countDown, screen),
        image(FluzzPageView::kSize, QImage::Format_ARGB32_Premultiplied) {}
  static AppSettings& settings() {
    static AppSettings s;
    return s;
  }
  void paint() {
    image.fill(Qt::transparent);
    view->render(&image, {}, {}, QWidget::DrawChildren);
  }
  CountDownNotify countDown;
  ScreenNotify screen;
  OpenBookViewModel model;
  std::unique_ptr<FluzzPageView> view;
  QImage image;
};

// Cells, previews (skeleton files already parsed, as on every opening but the first) and the
// first paint of the spread.
void BM_OpenSpreadFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    Book book;
    book.view = std::make_unique<FluzzPageView>(book.model.fluzzPageViewModel(), book.model);
    book.paint();
    benchmark::DoNotOptimize(book.image.constBits());
    state.PauseTiming();
    book.view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSpreadFirstPaint)->Unit(benchmark::kMillisecond);

// The whole page painted again with nothing changed.
void BM_RepaintSpread(benchmark::State& state) {
  Book book;
  book.view = std::make_unique<FluzzPageView>(book.model.fluzzPageViewModel(), book.model);
  book.paint();
  for (auto _ : state) {
    book.paint();
    benchmark::DoNotOptimize(book.image.constBits());
  }
}
BENCHMARK(BM_RepaintSpread)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir scratch;
  qputenv("FLUZZ_APP_DIR", scratch.path().toUtf8());
  DevContent::install(QStringLiteral(FLUZZ_CONTENT_DIR));
  DevContent::startLocalAchievements();  // opens the preferences the settings write to
  auto& services = AllServices::instance();
  services.fluzzName.get().initData(table("Fluzz_Name.json"));
  services.upgradeSet.get().initData(table("Fluzz_UpgradeSet.json"));
  services.collection.get().updateShowCollects();
  Book::settings().setCompletedTutorial(true);
  {
    // Parse every skeleton file once, as the first opening of the book does.
    Book warm;
    warm.view = std::make_unique<FluzzPageView>(warm.model.fluzzPageViewModel(), warm.model);
    warm.paint();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
