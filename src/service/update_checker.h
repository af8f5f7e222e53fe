#pragma once

// The update facility: reads the update feed (an appcast: RSS items with a version, release
// notes, a page and a package address), finds the newest release and tells whether it is newer
// than the running program. It only reports: it never downloads or runs a package; the user
// decides in the browser.

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace fluzz {

struct AppcastItem {
  QString version;         // machine version ("sparkle:version"), compared numerically
  QString displayVersion;  // "sparkle:shortVersionString", or the version
  QString title;
  QString description;
  QUrl pageUrl;      // the item's <link>: where the release can be read about and downloaded
  QUrl downloadUrl;  // the enclosure's address
};

struct UpdateCheckResult {
  enum class Status { updateAvailable, upToDate, failed };
  Status status = Status::failed;
  std::optional<AppcastItem> latest;  // the newest release the feed lists
  QString error;                      // why the check failed

  // The address to offer the user: the release page, else the feed's package, else nothing.
  QUrl pageToOpen() const;
};

class UpdateChecker {
 public:
  // Longest wait for the feed, and the largest feed read.
  static constexpr int kTimeoutMs = 10000;
  static constexpr qint64 kMaxFeedBytes = 1024 * 1024;

  // The items of a feed, relative addresses resolved against `feedUrl`; items whose version is
  // missing or not numeric are left out. Throws std::runtime_error for a document that is not
  // an RSS feed.
  static std::vector<AppcastItem> parseAppcast(const QByteArray& xml, const QUrl& feedUrl);
  // The newest item and how it compares with `currentVersion`. Never throws.
  static UpdateCheckResult evaluate(const std::vector<AppcastItem>& items, const QString& currentVersion);
  // Downloads the feed and evaluates it. Never throws: failures are in the result.
  static QCoro::Task<UpdateCheckResult> check(QUrl feedUrl, QString currentVersion);
};

}  // namespace fluzz
