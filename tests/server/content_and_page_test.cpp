/*
 * Checks what the server hands to a game client or browser: the settings, the content files and
 * the achievement page. Content tests write or read files under the server's own directory and
 * compare them with the HTTP replies, including ranges, hidden names and memory use. Page tests
 * sign a set of counters with the helpers at the top, pass the token in the query and search the
 * returned HTML for progress cards or the error mark. The last test repeats this through a real
 * browser.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <fstream>
#include <future>

#include "server_fixture.h"

namespace fluzz::server::testing {
namespace {

// Signs like the game client does, written here on OpenSSL alone so that the server's own
// token code is not used to check itself.
std::string b64url(const std::string& in) {
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a NUL
  // that needs the extra byte. For 4 input bytes that is 8 + 1 = 9; the call returns 8, and
  // dropping two padding signs leaves 6.
  std::string out((in.size() + 2) / 3 * 4 + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  out.resize(static_cast<size_t>(n));
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

std::string hs256(const std::string& key, const std::string& data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
  // The result is the raw 32-byte MAC, built with an explicit length because it may contain zero
  // bytes.
  return std::string(reinterpret_cast<char*>(mac), len);
}

// The signature covers the encoded header and payload with the dot between them. The alg argument
// changes only the name in the header; the MAC is HMAC-SHA256 whatever it says.
std::string signToken(const json& payload, const std::string& key, const std::string& alg = "HS256") {
  std::string head = b64url(json{{"alg", alg}, {"typ", "JWT"}}.dump()) + "." + b64url(payload.dump());
  return head + "." + b64url(hs256(key, head));
}

// Builds the token payload: 94 counters, of which only 1 (feed) and 9 (walk) are set, and a flag
// for each of three thresholds, 10 and 50 for feed and 5 for walk. For example, condition(12, 2.9)
// gives the flags 1, 0, 0.
json condition(double feed, double walk) {
  std::vector<double> counters(94, 0);
  counters[1] = feed;
  counters[9] = walk;
  return {{"unlock_number", counters}, {"Get", {feed >= 10 ? 1 : 0, feed >= 50 ? 1 : 0, walk >= 5 ? 1 : 0}}};
}

TEST(ContentHost, SettingsAddressesComeFromTheServersOwnAddress) {
  ServerProcess server;
  auto [status, doc] = server.get("/settings.json");
  ASSERT_EQ(status, 200);
  const json& s = doc["Public"][0];
  const std::string& url = server.url();
  EXPECT_EQ(s["accountServerUrl"], url);
  EXPECT_EQ(s["gameServerUrl"], url);
  EXPECT_EQ(s["TablePath"], url + "/table");
  EXPECT_EQ(s["AddressablePath"], url + "/addressable");
  EXPECT_EQ(s["ArchieveUrl"], url + "/achievements");
  EXPECT_EQ(s["UpdateUrl"], url + "/appcast.xml");
  EXPECT_EQ(s["DownloadUrl"], "https://example.org/download");  // absolute addresses stay
  EXPECT_EQ(s["Status"], 1);

  // The catalog and archive addresses the client builds from it resolve on this server.
  auto c = server.client();
  // The client is already bound to the server, so the origin is cut off the address to leave a
  // path. TableVer is joined without a slash and has to bring its own.
  auto catalog = c.Get((s["TablePath"].get<std::string>().substr(url.size()) +
                        s["TableVer"].get<std::string>() + "/Fluzz_Info.json")
                           .c_str());
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->status, 200);
  EXPECT_EQ(catalog->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(json::parse(catalog->body).size(), 6u);
}

TEST(ContentHost, ValidatorsRangesAndTypes) {
  ServerProcess server;
  auto c = server.client();
  const std::string archive = readFile(server.dir() / "content" / "addressable" / "7" / "spine.zip");
  auto full = c.Get("/addressable/7/spine.zip");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 200);
  EXPECT_EQ(full->get_header_value("Content-Type"), "application/zip");
  EXPECT_EQ(full->body, archive);
  std::string etag = full->get_header_value("ETag");
  std::string modified = full->get_header_value("Last-Modified");
  EXPECT_FALSE(etag.empty());
  EXPECT_NE(modified.find("GMT"), std::string::npos);

  auto again = c.Get("/addressable/7/spine.zip", {{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  auto since = c.Get("/addressable/7/spine.zip", {{"If-Modified-Since", modified}});
  ASSERT_TRUE(since);
  EXPECT_EQ(since->status, 304);

  struct RangeCase {
    const char* range;
    int status;
    std::string body;
    std::string contentRange;  // empty: no such header
  };
  // The file has 70000 bytes, so its last position is 69999 and both ends of a range are
  // inclusive. A suffix of 10 starts at 70000 - 10 = 69990, and a suffix longer than the file
  // gives all of it, still as 206. A start at 70000 is one past the end and gets 416.
  const RangeCase ranges[] = {
      {"bytes=1000-1999", 206, archive.substr(1000, 1000), "bytes 1000-1999/70000"},
      {"bytes=69000-", 206, archive.substr(69000), "bytes 69000-69999/70000"},
      {"bytes=69990-99999", 206, archive.substr(69990), "bytes 69990-69999/70000"},  // clamped
      {"bytes=-10", 206, archive.substr(69990), "bytes 69990-69999/70000"},
      {"bytes=-100000", 206, archive, "bytes 0-69999/70000"},
      {"bytes=70000-", 416, "", "bytes */70000"},
      {"bytes=300000000-300000001", 416, "", "bytes */70000"},
      {"bytes=0-9,100-109", 200, archive, ""},  // several ranges: the whole file
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.range);
    auto part = c.Get("/addressable/7/spine.zip", {{"Range", r.range}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, r.status);
    if (r.status != 416) {
      EXPECT_EQ(part->body.size(), r.body.size());
      // Comparing inside EXPECT_TRUE keeps a failure from printing up to 70000 bytes of binary
      // data.
      EXPECT_TRUE(part->body == r.body);
    }
    EXPECT_EQ(part->get_header_value("Content-Range"), r.contentRange);
  }

  auto feed = c.Get("/appcast.xml");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->get_header_value("Content-Type"), "application/xml");
}

TEST(ContentHost, PathsCannotLeaveTheTree) {
  ServerProcess server;
  // The file lies beside the content directory, one level above what is served, so a path that
  // climbs out would really find it.
  writeFile(server.dir() / "secret.txt", "outside");
  auto c = server.client();
  for (const char* path : {"/../secret.txt", "/table/../../secret.txt", "/%2e%2e/secret.txt",
                           "/table/%2E%2E/../secret.txt", "/nothing/here.json", "/table"}) {
    SCOPED_TRACE(path);
    auto res = c.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body.find("outside"), std::string::npos);
  }
}

// Peak resident memory of a process, in bytes.
size_t peakResidentBytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // VmHWM is the peak resident size that Linux reports in kB. The label is 6 characters long;
  // stoul skips the blanks after it and stops before the unit. If the line or the process is
  // missing the result is 0.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

TEST(ContentHost, ALargeFileIsStreamedNotLoadedWhole) {
  ServerProcess server;
  constexpr size_t kSize = 256u << 20;
  const auto path = server.dir() / "content" / "addressable" / "7" / "big.zip";
  {
    std::ofstream create(path, std::ios::binary);
    create << "head";
  }
  std::filesystem::resize_file(path, kSize);  // sparse: no disk or page cache needed
  const size_t before = peakResidentBytes(server.pid());
  ASSERT_GT(before, 0u) << "no VmHWM for the server process";

  auto c = server.client();
  size_t received = 0;
  std::string head;
  // Receives the body piece by piece and keeps only the first 4 bytes, which may arrive in more
  // than one piece. Returning true lets the download go on.
  auto full = c.Get("/addressable/7/big.zip", [&](const char* data, size_t length) {
    if (head.size() < 4) head.append(data, std::min(length, 4 - head.size()));
    received += length;
    return true;
  });
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 200);
  EXPECT_EQ(received, kSize);
  EXPECT_EQ(head, "head");
  auto tail = c.Get("/addressable/7/big.zip", {{"Range", "bytes=-3"}});
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->status, 206);
  EXPECT_EQ(tail->body, std::string(3, '\0'));
  auto headers = c.Head("/addressable/7/big.zip");
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->get_header_value("Content-Length"), std::to_string(kSize));
  EXPECT_TRUE(headers->body.empty());

  // Reading the file whole would have raised the peak by at least its size.
  const size_t after = peakResidentBytes(server.pid());
  // The limit is 256 / 8 = 32 MiB. If the server had died, after would be 0 and the unsigned
  // difference would wrap to a huge value, so the check would fail then too.
  EXPECT_LT(after - before, kSize / 8) << "peak resident memory rose from " << before << " to " << after;
}

TEST(ContentHost, NamesStartingWithADotAreNotServed) {
  ServerProcess server;
  const auto content = server.dir() / "content";
  writeFile(content / ".hidden", "secret");
  writeFile(content / "table" / "3" / ".env", "secret");
  writeFile(content / "table" / ".git" / "config", "secret");
  // The link has a harmless name but leads into .git, so checking the requested path alone for
  // dots would not be enough.
  std::filesystem::create_directory_symlink(content / "table" / ".git", content / "repo");
  auto c = server.client();
  for (const char* path : {"/.hidden", "/%2Ehidden", "/./.hidden", "/table/../.hidden", "/table/3/.env",
                           "/table/.git/config", "/repo/config"}) {
    SCOPED_TRACE(path);
    auto res = c.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body.find("secret"), std::string::npos);
  }
  // Their neighbours are served as before.
  auto catalog = c.Get("/table/3/Fluzz_Info.json");
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->status, 200);
}

TEST(AchievementPage, AValidTokenShowsEveryAchievementWithItsProgress) {
  ServerProcess server;
  auto c = server.client();
  // Twelve feedings pass the threshold of 10 and are shown as 10 / 10, but count as 12 / 50 for
  // the next one; 2.9 metres are cut to 2, not rounded to 3.
  std::string token = signToken(condition(12, 2.9), kAchievementKey);
  auto res = c.Get(("/achievements?lang=tw&jwt=" + token).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
  const std::string& html = res->body;
  EXPECT_NE(html.find("點心時間"), std::string::npos);  // the title's catalog text in Chinese
  EXPECT_NE(html.find("10 / 10"), std::string::npos);   // reached, shown at its threshold
  EXPECT_NE(html.find("12 / 50"), std::string::npos);
  EXPECT_NE(html.find("2 / 5"), std::string::npos);  // distances shown in whole metres
  EXPECT_NE(html.find("Gourmet &lt;b&gt;chef&lt;/b&gt;"), std::string::npos);  // escaped, never markup
  EXPECT_EQ(html.find("<b>chef"), std::string::npos);
  EXPECT_NE(html.find("data-id=\"1\""), std::string::npos);
  size_t reachedMarks = 0;
  // The increment moves past the start of the last match, without which find would return the same
  // place for ever. One card is expected, as only the threshold of 10 is reached.
  for (size_t pos = 0; (pos = html.find("class=\"card reached\"", pos)) != std::string::npos; ++pos)
    ++reachedMarks;
  EXPECT_EQ(reachedMarks, 1u);

  auto english = c.Get(("/achievements?lang=en&jwt=" + token).c_str());
  ASSERT_TRUE(english);
  EXPECT_NE(english->body.find("Snack time"), std::string::npos);
  // The token travels in the query only; the log keeps the path.
  EXPECT_EQ(server.log().find(token.substr(token.rfind('.') + 1)), std::string::npos);
}

TEST(AchievementPage, TamperedOrMissingTokensShowTheErrorPage) {
  ServerProcess server;
  std::string good = signToken(condition(3, 0), kAchievementKey);
  std::string head = good.substr(0, good.find('.'));
  std::string signature = good.substr(good.rfind('.') + 1);
  struct Case {
    const char* name;
    std::string query;
    int status;
  };
  // The first row changes the counters but keeps the old signature, and the second is signed
  // consistently with a different key. The HS512 row has the right key and a correct HMAC-SHA256,
  // so only the algorithm named in its header can get it refused. A missing or empty token is a
  // bad request, 400, not a failed check.
  const std::vector<Case> cases = {
      {"raised counter, old signature",
       "jwt=" + head + "." + b64url(condition(60, 0).dump()) + "." + signature, 401},
      {"other key", "jwt=" + signToken(condition(60, 0), "guessed-key"), 401},
      {"alg none",
       "jwt=" + b64url(json{{"alg", "none"}}.dump()) + "." + b64url(condition(60, 0).dump()) + ".", 401},
      {"HS512 header", "jwt=" + signToken(condition(60, 0), kAchievementKey, "HS512"), 401},
      {"not a token", "jwt=hello", 401},
      {"no token", "lang=tw", 400},
      {"empty token", "lang=tw&jwt=", 400},
  };
  auto c = server.client();
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    auto res = c.Get(("/achievements?" + cs.query).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, cs.status);
    EXPECT_NE(res->body.find("id=\"error\""), std::string::npos);
    // The closing quote is left out so that the search finds plain and reached cards alike.
    EXPECT_EQ(res->body.find("class=\"card"), std::string::npos);
  }
}

TEST(AchievementPage, WithoutAConfiguredKeyNothingIsTrusted) {
  ServerProcess server({"--achievement-key", ""});
  auto c = server.client();
  auto res = c.Get(("/achievements?jwt=" + signToken(condition(12, 0), "")).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  EXPECT_NE(res->body.find("id=\"error\""), std::string::npos);
}

// The page as a real browser builds it: a headless Chromium loads a valid and a tampered
// address side by side and dumps the resulting document. Skipped where Chromium is missing.
TEST(AchievementPage, HeadlessBrowserShowsProgressOrTheErrorPage) {
  if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
  ServerProcess server;
  std::string good = signToken(condition(12, 0), kAchievementKey);
  // The last part starts at the final dot, so the old signature comes with its separator and only
  // the payload differs.
  std::string tampered =
      good.substr(0, good.find('.')) + "." + b64url(condition(99, 0).dump()) + good.substr(good.rfind('.'));
  // Each run gets its own profile directory because two Chromium instances cannot share one. The
  // timeout command ends a hanging browser after 45 seconds with a non-zero exit code.
  auto browse = [&](const std::string& token, const std::string& profile) {
    return runCommand("timeout", {"45", "/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                  "--no-first-run", "--user-data-dir=" + (server.dir() / profile).string(),
                                  "--dump-dom", server.url() + "/achievements?lang=en&jwt=" + token});
  };
  auto valid = std::async(std::launch::async, browse, good, "profile-a");
  auto bad = std::async(std::launch::async, browse, tampered, "profile-b");
  CommandResult shown = valid.get();
  CommandResult refused = bad.get();
  ASSERT_EQ(shown.exitCode, 0);
  EXPECT_NE(shown.out.find("Snack time"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("10 / 10"), std::string::npos);
  EXPECT_NE(shown.out.find("card reached"), std::string::npos);
  ASSERT_EQ(refused.exitCode, 0);
  EXPECT_NE(refused.out.find("id=\"error\""), std::string::npos) << refused.out;
  EXPECT_EQ(refused.out.find("Snack time"), std::string::npos);
}

}  // namespace
}  // namespace fluzz::server::testing
