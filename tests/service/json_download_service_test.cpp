// The shared JSON downloader against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include "support/await_task.h"

#include "service/json_download_service.h"
#include "support/log_capture.h"
#include "support/test_http_server.h"
#include "utils/json_utils.h"

namespace fluzz {
namespace {

using test::TestHttpServer;

// Exercises the downloader through its process-wide instance, with a local server answering each
// request. A 200 answer with valid JSON gives a document, another success status gives an empty
// result, and an error status, a bad body, a timeout, an oversized body or a refused connection
// throws NetworkError. Log lines tell these causes apart. Because the instance outlives each test,
// the fixture sets its timeout before and after every one; a test that changes another setting
// must restore it itself.
class JsonDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override { JsonDownloadService::instance().setTimeoutMs(10000); }
  // TearDown also runs after a failed assertion, so a shortened timeout cannot reach a later test.
  void TearDown() override { JsonDownloadService::instance().setTimeoutMs(10000); }

  QString url(const std::string& path) { return QString::fromStdString(server.url(path)); }
  // Each test gets a new fixture and so a new server; two tests can therefore use /big.json with
  // different bodies.
  TestHttpServer server;
};

TEST_F(JsonDownloadTest, OkAnswerGivesTheDecodedDocument) {
  server.setJson("/tables/v1/conststring.json", R"([{"id":"a","en":"A","zh_tw":"甲"}])");
  test::LogCapture log;
  auto doc =
      test::awaitTask(JsonDownloadService::instance().downloadJson(url("/tables/v1/conststring.json")));
  ASSERT_TRUE(doc.has_value());
  ASSERT_TRUE(doc->is_array());
  EXPECT_EQ((*doc)[0]["zh_tw"], "甲");
  EXPECT_TRUE(log.contains("JsonDownloadService", "下載請求: GET /tables/v1/conststring.json"));
  EXPECT_TRUE(log.contains("JsonDownloadService", "下載響應: 200 OK"));
}

TEST_F(JsonDownloadTest, ErrorStatusFailsAndSetsTheStartScreenMessage) {
  auto& service = JsonDownloadService::instance();
  int notified = 0;
  auto sub = service.addListener([&] { ++notified; });
  test::LogCapture log;
  // No answer was registered for this path, so the server replies 404.
  EXPECT_THROW(test::awaitTask(service.downloadJson(url("/tables/v1/Fluzz_Name.json"))), NetworkError);
  // The message keeps only the last part of the path, not the whole address.
  EXPECT_EQ(service.message(), QStringLiteral("下載錯誤: Fluzz_Name.json"));
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(log.contains("JsonDownloadService", "接收到無效的狀態碼: 404"));
  EXPECT_TRUE(log.contains("JsonDownloadService", "下載 JSON 文件時出錯: "));
  // The convenience form turns every failure into "no document".
  EXPECT_FALSE(test::awaitTask(JsonUtils::downloadJson(url("/tables/v1/Fluzz_Name.json"))).has_value());
}

TEST_F(JsonDownloadTest, OtherSuccessStatusGivesNothing) {
  // The body is valid JSON, so the status alone decides that there is no document.
  server.setJson("/accepted.json", "[]", 202);
  test::LogCapture log;
  auto doc = test::awaitTask(JsonDownloadService::instance().downloadJson(url("/accepted.json")));
  EXPECT_FALSE(doc.has_value());
  EXPECT_TRUE(log.contains("JsonDownloadService", "下載 JSON 文件失敗。錯誤碼: 202"));
}

TEST_F(JsonDownloadTest, GarbageBodyFails) {
  // The text breaks off inside an object, so the request succeeds and the parsing fails.
  server.setJson("/garbage.json", "[{\"id\": \"a\", ");
  test::LogCapture log;
  EXPECT_THROW(test::awaitTask(JsonDownloadService::instance().downloadJson(url("/garbage.json"))),
               NetworkError);
  EXPECT_TRUE(log.contains("JsonDownloadService", "意外錯誤: "));
  EXPECT_FALSE(test::awaitTask(JsonUtils::downloadJson(url("/garbage.json"))).has_value());
}

TEST_F(JsonDownloadTest, SilentServerTimesOutWhileReceiving) {
  server.set("/slow.json", {200, "[]", "application/json", 3000});
  JsonDownloadService::instance().setTimeoutMs(300);
  test::LogCapture log;
  QElapsedTimer timer;
  timer.start();
  EXPECT_THROW(test::awaitTask(JsonDownloadService::instance().downloadJson(url("/slow.json"))),
               NetworkError);
  // The bound lies between the 300 ms limit and the 3000 ms given for the server's answer, so
  // passing means the client gave up by itself.
  EXPECT_LT(timer.elapsed(), 2500);
  EXPECT_TRUE(log.contains("JsonDownloadService", "接收超時異常"));
}

TEST_F(JsonDownloadTest, ADocumentOverTheSizeLimitIsRefused) {
  // One bracket, 5000 spaces and one bracket make 5002 bytes of valid JSON, well over the limit of
  // 1000 set next.
  server.set("/big.json", {200, "[" + std::string(5000, ' ') + "]", "application/json"});
  JsonDownloadService::instance().setMaxDocumentBytes(1000);
  test::LogCapture log;
  EXPECT_THROW(test::awaitTask(JsonDownloadService::instance().downloadJson(url("/big.json"))), NetworkError);
  // EXPECT_THROW lets the test go on after a failure, so this reset is still reached.
  JsonDownloadService::instance().setMaxDocumentBytes(JsonDownloadService::kMaxDocumentBytes);
  EXPECT_TRUE(log.contains("JsonDownloadService", "文件超過 1000 bytes"));
  // The same body now loads, which leaves size as the only reason for the refusal.
  EXPECT_TRUE(test::awaitTask(JsonDownloadService::instance().downloadJson(url("/big.json"))).has_value());
}

TEST_F(JsonDownloadTest, RefusedConnectionFails) {
  std::string closed;
  {
    TestHttpServer gone;
    // The address is copied out because the server is destroyed at the end of this block, leaving
    // nothing to answer there.
    closed = gone.url("/settings.json");
  }
  test::LogCapture log;
  EXPECT_THROW(test::awaitTask(JsonDownloadService::instance().downloadJson(QString::fromStdString(closed))),
               NetworkError);
  EXPECT_TRUE(log.contains("JsonDownloadService", "下載 JSON 文件時出錯: "));
}

TEST_F(JsonDownloadTest, ProgressReportsFractions) {
  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += "\"item-" + std::to_string(i) + "\",";
  // Each item ends with a comma, so a last element must close the array: 20000 items and "end"
  // give the 20001 checked below, in about 249 KB.
  big += "\"end\"]";
  server.setJson("/big.json", big);
  std::vector<double> seen;
  auto doc = test::awaitTask(
      JsonDownloadService::instance().downloadJson(url("/big.json"), [&](double f) { seen.push_back(f); }));
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->size(), 20001u);
  ASSERT_FALSE(seen.empty());
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  for (double f : seen) {
    EXPECT_GE(f, 0.0);
    EXPECT_LE(f, 1.0);
  }
}

}  // namespace
}  // namespace fluzz
