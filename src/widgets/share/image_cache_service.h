#pragma once

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QStringList>
#include <vector>

namespace fluzz {

// Warms the picture cache with the logo pictures and the frames of the larger frame animations,
// so they show without a stall the first time. The cache is filled as the screens read it
// (cachedPixmap): with the pictures at twice the resolution where a screen is dense. Each group loads frame
// after frame, the groups side by side; pictures are decoded on pool threads. Nobody waits for it.
class ImageCacheService {
 public:
  // The groups, in order: logos, the loading film, the two draw markers, the spinner and the
  // emblem's two sequences.
  static std::vector<QStringList> groups();

  // Completes when every group is loaded. Pictures that cannot be loaded are counted in
  // `failures()` and skipped.
  static QCoro::Task<> setup();
  static int failures();
  // Reads one picture file; safe on any thread.
  static QImage decode(QString path);
};

}  // namespace fluzz
