#include "widgets/share/image_cache_service.h"

#include <QPixmapCache>
#include <atomic>

#include "utils/async.h"
#include "utils/log.h"
#include "widgets/share/image_painting.h"

namespace fluzz {

namespace {
std::atomic<int> g_failures{0};

QStringList numbered(const QString& prefix, int first, int last, int digits) {
  QStringList names;
  for (int i = first; i <= last; ++i) {
    names << prefix + QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0')) + QStringLiteral(".png");
  }
  return names;
}

QCoro::Task<> warmGroup(QStringList group) {
  for (const QString& asset : group) {
    co_await nextTurn();
    if (!warmPixmap(asset)) {
      ++g_failures;
      logNamed(QStringLiteral("ImageCacheService"), QStringLiteral("missing picture: ") + asset);
    }
  }
}
}  // namespace

std::vector<QStringList> ImageCacheService::groups() {
  return {
      {QStringLiteral("assets/images/logo_Install_tanse.png"),
       QStringLiteral("assets/images/logo_Install_vela.png"),
       QStringLiteral("assets/images/logo_Install_mossy.png"),
       QStringLiteral("assets/images/logo_Install_orbit.png")},
      numbered(QStringLiteral("assets/images/fluzz_loading/game_loading"), 1, 51, 4),
      numbered(QStringLiteral("assets/images/big_gacha/efx_fluzz_get_03_start_"), 0, 7, 2),
      numbered(QStringLiteral("assets/images/small_gacha/icon_fluzz_get_03_"), 0, 8, 1),
      numbered(QStringLiteral("assets/images/efx_loading_"), 0, 7, 1),
      numbered(QStringLiteral("assets/images/exf_emblem/exf_emblem_get_start_"), 0, 8, 2),
      numbered(QStringLiteral("assets/images/exf_emblem/exf_emblem_get_stand_"), 0, 12, 2),
  };
}

QCoro::Task<> ImageCacheService::setup() {
  // Room for every warmed frame and the screens' own pictures (the default is 10 MiB).
  QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 64 * 1024));
  std::vector<QCoro::Task<>> running;
  for (QStringList& group : groups()) running.push_back(warmGroup(std::move(group)));
  for (auto& task : running) co_await std::move(task);
}

int ImageCacheService::failures() {
  return g_failures;
}

}  // namespace fluzz
