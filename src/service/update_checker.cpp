/*
 * Fetches an RSS update feed and works out whether it lists a release newer than the running
 * version. check() downloads the body under a time and a size limit, parseAppcast() turns it into
 * items, and evaluate() picks the highest version and compares it. The parser drops items whose
 * version can't be compared, and evaluate() relies on that when it ranks them. No state outlives a
 * call; check() turns the parser's exceptions into a failed result.
 */
#include "service/update_checker.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>
#include <memory>
#include <stdexcept>

#include "utils/version_compare.h"

namespace fluzz {

namespace {
// Compared as plain text, never fetched. Matching the namespace instead of the prefix accepts
// feeds that bind it to another prefix.
constexpr auto kSparkleNs = "http://www.andymatuschak.org/xml-namespaces/sparkle";

// Asks compareVersions() itself, so what passes here is what evaluate() can compare later; the "0"
// is just a valid partner.
bool isNumericVersion(const QString& v) {
  try {
    compareVersions(v, QStringLiteral("0"));
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

// Only web addresses are offered to the browser.
QUrl webAddress(const QString& text, const QUrl& base) {
  // Resolving an empty reference would return the base, offering the feed's own address as a page.
  if (text.trimmed().isEmpty()) return {};
  const QUrl url = base.resolved(QUrl(text.trimmed()));
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QUrl();
}
}  // namespace

QUrl UpdateCheckResult::pageToOpen() const {
  if (!latest) return {};
  // An address that webAddress() turned down is an empty QUrl, so the package takes over, and the
  // result is empty if that was turned down too.
  return latest->pageUrl.isValid() && !latest->pageUrl.isEmpty() ? latest->pageUrl : latest->downloadUrl;
}

std::vector<AppcastItem> UpdateChecker::parseAppcast(const QByteArray& xml, const QUrl& feedUrl) {
  QXmlStreamReader reader(xml);
  std::vector<AppcastItem> items;
  bool sawRss = false;
  // Engaged only between an item's start and end tags, which keeps the channel's own title and
  // link out.
  std::optional<AppcastItem> item;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      const bool sparkle = reader.namespaceUri() == QLatin1String(kSparkleNs);
      if (!sawRss) {
        if (name != QLatin1String("rss")) throw std::runtime_error("update feed: not an RSS document");
        sawRss = true;
      } else if (name == QLatin1String("item") && !sparkle) {
        item.emplace();
      } else if (item) {
        if (name == QLatin1String("enclosure")) {
          const auto attrs = reader.attributes();
          item->downloadUrl = webAddress(attrs.value(QLatin1String("url")).toString(), feedUrl);
          const QString v = attrs.value(QLatin1String(kSparkleNs), QLatin1String("version")).toString();
          // The attribute only fills a gap, while the element below overwrites: with 200 here and
          // 201 in the element, 201 wins in either order.
          if (item->version.isEmpty()) item->version = v;
          const QString shortV =
              attrs.value(QLatin1String(kSparkleNs), QLatin1String("shortVersionString")).toString();
          if (item->displayVersion.isEmpty()) item->displayVersion = shortV;
        } else if (sparkle && name == QLatin1String("version")) {
          item->version = reader.readElementText().trimmed();
        } else if (sparkle && name == QLatin1String("shortVersionString")) {
          item->displayVersion = reader.readElementText().trimmed();
        } else if (!sparkle && name == QLatin1String("title")) {
          item->title = reader.readElementText().trimmed();
        } else if (!sparkle && name == QLatin1String("description")) {
          // Markup in the text must be escaped or in CDATA: a child element makes
          // readElementText() raise a reader error, which ends the loop and fails the whole feed.
          item->description = reader.readElementText().trimmed();
        } else if (!sparkle && name == QLatin1String("link")) {
          item->pageUrl = webAddress(reader.readElementText(), feedUrl);
        }
      }
    } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && item) {
      // Done at the end tag, since the version may come after any other child.
      if (item->displayVersion.isEmpty()) item->displayVersion = item->version;
      if (!item->version.isEmpty() && isNumericVersion(item->version)) items.push_back(std::move(*item));
      item.reset();
    }
  }
  // atEnd() is also true after an error, so malformed or truncated XML lands here and the items
  // already collected are discarded.
  if (reader.hasError()) {
    throw std::runtime_error("update feed: " + reader.errorString().toStdString());
  }
  if (!sawRss) throw std::runtime_error("update feed: not an RSS document");
  return items;
}

UpdateCheckResult UpdateChecker::evaluate(const std::vector<AppcastItem>& items,
                                          const QString& currentVersion) {
  UpdateCheckResult result;
  const AppcastItem* newest = nullptr;
  for (const AppcastItem& item : items) {
    // Feed order doesn't matter; among equal versions the first listed stays.
    if (!newest || compareVersions(item.version, newest->version) > 0) newest = &item;
  }
  if (!newest) {
    // With no usable item, latest stays empty and pageToOpen() gives nothing.
    result.status = UpdateCheckResult::Status::upToDate;
    return result;
  }
  // Set before the comparison, so a failed result still carries the release.
  result.latest = *newest;
  try {
    result.status = compareVersions(currentVersion, newest->version) < 0
                        ? UpdateCheckResult::Status::updateAvailable
                        : UpdateCheckResult::Status::upToDate;
  } catch (const std::invalid_argument& e) {
    // Reached when currentVersion itself isn't numeric.
    result.status = UpdateCheckResult::Status::failed;
    result.error = QString::fromUtf8(e.what());
  }
  return result;
}

QCoro::Task<UpdateCheckResult> UpdateChecker::check(QUrl feedUrl, QString currentVersion) {
  // Starts out as Status::failed, so the early exits only fill in the error.
  UpdateCheckResult failed;
  const QString scheme = feedUrl.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    failed.error = QStringLiteral("update feed address is not a web address: ") + feedUrl.toString();
    co_return failed;
  }
  QNetworkAccessManager client;
  QNetworkRequest request(feedUrl);
  request.setTransferTimeout(kTimeoutMs);
  std::unique_ptr<QNetworkReply> reply(client.get(request));
  QByteArray body;
  bool tooLarge = false;
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
    body += reply->readAll();
    // Counts bytes actually received, whatever length the server announced: 1048576 passes, one
    // more aborts.
    if (body.size() > kMaxFeedBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();
  if (!tooLarge) body += reply->readAll();
  // Comes before the network error test, since abort() sets an error of its own that would hide
  // the cause.
  if (tooLarge) {
    failed.error = QStringLiteral("update feed is larger than %1 bytes").arg(kMaxFeedBytes);
    co_return failed;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Both tests are needed: a transfer can break off after a 200, and a 204 is no network error.
  if (reply->error() != QNetworkReply::NoError || status != 200) {
    failed.error = QStringLiteral("update feed: ") +
                   (status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString());
    co_return failed;
  }
  try {
    // The reply's address, not feedUrl, is the base: after a redirect, relative links belong to
    // the final location.
    co_return evaluate(parseAppcast(body, reply->url()), currentVersion);
  } catch (const std::exception& e) {
    failed.error = QString::fromUtf8(e.what());
    co_return failed;
  }
}

}  // namespace fluzz
