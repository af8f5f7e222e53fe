// The update facility against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "service/update_checker.h"
#include "support/await_task.h"
#include "support/test_http_server.h"
#include "utils/version_compare.h"

namespace fluzz::test {
namespace {

// Makes a small appcast from pairs of version and link. An empty link leaves the element out
// altogether, which is how a release without a page is tested. The texts go in unescaped, so they
// must not contain markup characters.
std::string feed(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string xml =
      "<?xml version=\"1.0\"?><rss version=\"2.0\" "
      "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>Fluzz</title>";
  for (const auto& [version, link] : items) {
    xml += "<item><title>Version " + version + "</title><description>Notes " + version + "</description>";
    if (!link.empty()) xml += "<link>" + link + "</link>";
    xml += "<sparkle:version>" + version + "</sparkle:version></item>";
  }
  return xml + "</channel></rss>";
}

// Components are compared as numbers, so 1.10 is above 1.9, and the shorter version is filled up
// with zeros: 2.1 equals 2.1.0, and 2 is below 2.0.1. The result is exactly -1, 0 or 1.
TEST(CompareVersions, ComponentByComponentWithMissingOnesAsZero) {
  const struct {
    const char *a, *b;
    int order;
  } cases[] = {{"2", "2.0.1", -1}, {"3", "2.9", 1}, {"2.1", "2.1.0", 0}, {"1.10", "1.9", 1}, {"0", "0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
  }
  // One bad component spoils the whole version, and so does an empty one, as between the dots of
  // "1..2" or in the empty text.
  for (const char* bad : {"2.x", "1..2", "-1", "v2", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(compareVersions(QString::fromLatin1(bad), QStringLiteral("1")), std::invalid_argument);
  }
}

TEST(UpdateChecker, FindsTheNewestReleaseAndResolvesItsPageAgainstTheFeed) {
  TestHttpServer server;
  server.set("/update/appcast.xml",
             {200, feed({{"0.9.0", "old.html"}, {"1.2.0", "index.html"}, {"1.10.0", ""}, {"beta", "x.html"}}),
              "application/xml"});
  const QUrl url(QString::fromStdString(server.url("/update/appcast.xml")));
  const struct {
    const char* current;
    UpdateCheckResult::Status status;
  } cases[] = {{"0.1.0", UpdateCheckResult::Status::updateAvailable},
               {"1.10", UpdateCheckResult::Status::upToDate},
               {"2.0.0", UpdateCheckResult::Status::upToDate}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    const UpdateCheckResult result = awaitTask(UpdateChecker::check(url, QString::fromLatin1(c.current)));
    EXPECT_EQ(result.status, c.status) << result.error.toStdString();
    // The newest release is reported even when the program is up to date. Stopping here if there
    // is none keeps the lines below from reading an empty result.
    ASSERT_TRUE(result.latest);
    // 1.10.0 is newer than 1.2.0 (numbers, not text); "beta" is not a version and is left out.
    EXPECT_EQ(result.latest->version, QStringLiteral("1.10.0"));
    EXPECT_EQ(result.latest->description, QStringLiteral("Notes 1.10.0"));
  }
  // The feed's own address is the base for relative links: "index.html" beside /update/appcast.xml
  // becomes /update/index.html. The release with the script link stays in the list, but without a
  // page.
  const auto items = UpdateChecker::parseAppcast(
      QByteArray::fromStdString(feed({{"1.2.0", "index.html"}, {"1.3.0", "javascript:alert(1)"}})), url);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].pageUrl, QUrl(QString::fromStdString(server.url("/update/index.html"))));
  EXPECT_TRUE(items[1].pageUrl.isEmpty()) << "only web addresses are offered to the browser";
}

// check() turns each failure into a result with a status and a text, so its callers need no
// exception handling for these cases.
TEST(UpdateChecker, FailuresAreReportedNotThrown) {
  TestHttpServer server;
  server.set("/missing.xml", {404, "no", "text/plain"});
  server.set("/html.xml", {200, "<html><body>not a feed</body></html>", "text/html"});
  server.set("/broken.xml", {200, "<rss><channel><item>", "application/xml"});
  // Spaces alone would fail as XML too, so the status doesn't show which rule applied; the word
  // "larger" in the error does.
  server.set("/huge.xml", {200, std::string(UpdateChecker::kMaxFeedBytes + 1000, ' '), "application/xml"});
  for (const char* path : {"/missing.xml", "/html.xml", "/broken.xml", "/huge.xml"}) {
    SCOPED_TRACE(path);
    const auto result = awaitTask(
        UpdateChecker::check(QUrl(QString::fromStdString(server.url(path))), QStringLiteral("1.0")));
    EXPECT_EQ(result.status, UpdateCheckResult::Status::failed);
    EXPECT_FALSE(result.error.isEmpty());
    if (std::string(path) == "/huge.xml") {
      EXPECT_TRUE(result.error.contains(QStringLiteral("larger"))) << "size cap";
    }
  }
  // Expects that nothing listens on this port, so the connection itself fails. The next case is a
  // local file, which is refused as a source for the feed.
  const auto offline = awaitTask(UpdateChecker::check(QUrl(QStringLiteral("http://127.0.0.1:9/a.xml")), "1"));
  EXPECT_EQ(offline.status, UpdateCheckResult::Status::failed);
  const auto file = awaitTask(UpdateChecker::check(QUrl(QStringLiteral("file:///etc/passwd")), "1"));
  EXPECT_EQ(file.status, UpdateCheckResult::Status::failed);
}

}  // namespace
}  // namespace fluzz::test
