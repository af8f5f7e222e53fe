#pragma once

// The generated catalog (pets, unlock sets) and skeleton archive in place, the display list
// built from them with no server collection: every released pet is `unknown`, the free
// "fluzz_031" is owned, "fluzz_032"/"fluzz_033" are `none`. Only 19 pets have name records
// (the free pet, then "fluzz_001" to "fluzz_018" in display order), so the book holds 19 cells:
// the page model makes no cell for a pet without a name. A manual clock and the app settings
// with the tutorial completed.

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "fluzz/game_fixture.h"
#include "service/app_settings.h"
#include "service/fluzz_collection_service.h"
#include "service/fluzz_name_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "utils/singleton.h"

namespace fluzz::test {

inline nlohmann::json contentTable(const char* name) {
  QFile file(QStringLiteral(FLUZZ_BIN_DIR "/../content/tables/1.0.0/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing table ") + name);
  return nlohmann::json::parse(file.readAll().toStdString());
}

class CollectionTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    GameTest::SetUpTestSuite();
    auto& services = AllServices::instance();
    static bool loaded = false;  // the catalog services only ever add
    if (loaded) return;
    loaded = true;
    nlohmann::json named = nlohmann::json::array();
    for (const auto& e : contentTable("Fluzz_Name.json")) {
      const std::string id = e["collectID"].get<std::string>();
      if (id == "fluzz_031" || id <= "fluzz_018") named.push_back(e);
    }
    services.fluzzName.get().initData(named);
    services.upgradeSet.get().initData(contentTable("Fluzz_UpgradeSet.json"));
  }

  void SetUp() override {
    GameTest::SetUp();
    settings().setCompletedTutorial(true);
    collection().updateShowCollects();
  }
  void TearDown() override {
    settings().setTutorialStep(1);
    GameTest::TearDown();
  }

  static AppSettings& settings() { return Singleton::getInstance<AppSettings>(); }
  static FluzzCollectionService& collection() { return AllServices::instance().collection.get(); }
  static FluzzInfoService& infos() { return AllServices::instance().fluzzInfo.get(); }

  // Runs the event loop until `done`, at most `ms`.
  template <typename Pred>
  static bool spinUntil(Pred done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  }

  static QImage render(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
  }
};

}  // namespace fluzz::test
