#include "widgets/share/image_cache_service.h"

#include <qcoro/qcorofuture.h>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

#include "utils/log.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"

namespace fluzz {

namespace {
std::atomic<int> g_failures{0};

// One decoding thread: the warm-up runs beside start-up without taking every core from it.
QThreadPool* decoderPool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;  // lives for the process, like the cache it fills
    p->setMaxThreadCount(1);
    p->setExpiryTimeout(2000);
    return p;
  }();
  return pool;
}

QCoro::Task<> warmGroup(QStringList group) {
  for (const QString& asset : group) {
    // The picture the screens will draw: at twice the resolution on dense screens.
    const PixmapSource source = pixmapSource(asset);
    QPixmap cached;
    if (QPixmapCache::find(source.key, &cached)) continue;
    // Decoded on a pool thread (QImage may be used off the main thread); only the cheap
    // conversion to a pixmap and the cache insert happen on the main thread, so the start-up
    // screens and network replies are not held up by the decoding.
    QImage image;
    for (const QString& file : source.files) {
      // The future is named: GCC 12 destroys a lambda temporary inside a co_await expression twice.
      QFuture<QImage> decoding = QtConcurrent::run(decoderPool(), &ImageCacheService::decode, file);
      image = co_await decoding;
      if (!image.isNull()) break;
    }
    if (image.isNull()) {
      ++g_failures;
      logNamed(QStringLiteral("ImageCacheService"), QStringLiteral("missing picture: ") + asset);
      continue;
    }
    // A device pixel ratio of 2 comes with an "@2x" file's name.
    if (!QPixmapCache::find(source.key, &cached)) QPixmapCache::insert(source.key, QPixmap::fromImage(image));
  }
}
}  // namespace

std::vector<QStringList> ImageCacheService::groups() {
  return {
      {QStringLiteral("assets/images/logo_Install_tanse.png"),
       QStringLiteral("assets/images/logo_Install_vela.png"),
       QStringLiteral("assets/images/logo_Install_mossy.png"),
       QStringLiteral("assets/images/logo_Install_orbit.png")},
      loadingFilmFrames(),
      BigGachaAnimation::frames(),
      SmallGachaAnimation::frames(),
      RequestLoading::frames(),
      numberedFrames(QStringLiteral("assets/images/exf_emblem/exf_emblem_get_start_"), 0, 8, 2),
      numberedFrames(QStringLiteral("assets/images/exf_emblem/exf_emblem_get_stand_"), 0, 12, 2),
  };
}

QCoro::Task<> ImageCacheService::setup() {
  // Room for every warmed frame and the screens' own pictures (the default is 10 MiB).
  QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 64 * 1024));
  std::vector<QCoro::Task<>> running;
  for (QStringList& group : groups()) running.push_back(warmGroup(std::move(group)));
  for (auto& task : running) co_await std::move(task);
}

QImage ImageCacheService::decode(QString path) {
  return QImageReader(path).read();
}

int ImageCacheService::failures() {
  return g_failures;
}

}  // namespace fluzz
