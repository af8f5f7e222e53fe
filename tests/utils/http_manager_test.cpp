/*
 * Runs the HTTP client against a real server on a local port and checks how each answer becomes a
 * result with data, an error and a msgCode. A test stores an answer for a path, waits for the
 * request coroutine, then compares the result and, for posts, what the server received. The server
 * handles requests on its own threads, so the answer table and the remembered request share one
 * mutex. The last tests cover URL placeholders and the codes that signal a logout.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <qcoro/qcorotask.h>
#include <QTcpServer>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "notifier/logout_notify.h"
#include "support/log_capture.h"
#include "utils/http/http_manager.h"

using namespace fluzz;
using Json = nlohmann::json;

namespace {

// A local server answering every GET and POST from a table of (status, body, content type),
// and remembering the last request's headers and body.
class Backend {
 public:
  struct Answer {
    int status;
    std::string body;
    std::string type = "application/json";
  };

  Backend() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(_mutex);
      // A missing header reads as an empty string, so nothing from an earlier request lingers in
      // these fields.
      _lastAuthorization = req.get_header_value("Authorization");
      _lastContentType = req.get_header_value("Content-Type");
      _lastBody = req.body;
      _lastPath = req.path;
      auto it = _answers.find(req.path);
      // Copies the answer out of the table; a path without an entry gets 404 with a JSON envelope.
      Answer a = it == _answers.end() ? Answer{404, "{\"error_code\":404}"} : it->second;
      res.status = a.status;
      // An empty body is left unset, so such an answer, like the 204 case, carries no content type
      // either.
      if (!a.body.empty()) res.set_content(a.body, a.type.c_str());
    };
    _server.Get(".*", handler);
    _server.Post(".*", handler);
    _port = _server.bind_to_any_port("127.0.0.1");
    // Binding came first, so the port is already known when the thread starts to listen.
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~Backend() {
    // Must precede the join: the thread returns from listening only once the server is stopped.
    _server.stop();
    _thread.join();
  }
  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(_mutex);
    _answers[path] = std::move(a);
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }
  // Returns a copy made under the lock, as a server thread may overwrite the field with the next
  // request.
  std::string lastAuthorization() {
    std::lock_guard lock(_mutex);
    return _lastAuthorization;
  }
  std::string lastBody() {
    std::lock_guard lock(_mutex);
    return _lastBody;
  }
  std::string lastContentType() {
    std::lock_guard lock(_mutex);
    return _lastContentType;
  }

 private:
  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
  std::mutex _mutex;
  std::map<std::string, Answer> _answers;
  std::string _lastAuthorization, _lastBody, _lastContentType, _lastPath;
};

// One answer and the result expected from it. Empty data means the request must fail; in that case
// an empty errorCode or message means the error itself lacks that field, not that there is no
// error.
struct Case {
  const char* name;
  Backend::Answer answer;
  bool withParser;
  std::optional<int> errorCode;
  std::optional<QString> message;
  QString msgCode;
  std::optional<Json> data;
};

}  // namespace

TEST(HttpManager, MapsEveryKindOfAnswer) {
  Backend backend;
  HttpManager http;
  http.init(backend.base());
  // Only the 200 answers show the parser's mark: {"a":1} becomes {"parsed":1}, while 202 keeps
  // {"a":3} as it came and 204 gives an empty JSON string, which still counts as data. Error
  // statuses take code and message from the envelope; plain text uses the status itself, 500, as
  // code and the body as message. An object without a code leaves errorCode empty but sets msgCode
  // to "-1". Exceptions while handling a 200 give -1 in both.
  const std::vector<Case> cases = {
      {"200 without msgCode", {200, R"({"a":1})"}, true, std::nullopt, std::nullopt, "", Json{{"parsed", 1}}},
      {"200 with msgCode",
       {200, R"({"msgCode":"0","a":2})"},
       true,
       std::nullopt,
       std::nullopt,
       "0",
       Json{{"parsed", 2}}},
      {"204 keeps the raw body even with a parser",
       {204, ""},
       true,
       std::nullopt,
       std::nullopt,
       "",
       Json("")},
      {"202 raw body", {202, R"({"a":3})"}, true, std::nullopt, std::nullopt, "", Json{{"a", 3}}},
      {"401 with envelope",
       {401, R"({"error_code":10006,"error_message":"x"})"},
       true,
       10006,
       QStringLiteral("x"),
       "10006",
       std::nullopt},
      {"400 envelope with message only",
       {400, R"({"error_code":10008,"message":"bad"})"},
       true,
       10008,
       QStringLiteral("bad"),
       "10008",
       std::nullopt},
      {"500 plain text",
       {500, "it broke", "text/plain"},
       true,
       500,
       QStringLiteral("it broke"),
       "500",
       std::nullopt},
      {"500 object without code",
       {500, R"({"oops":true})"},
       true,
       std::nullopt,
       std::nullopt,
       "-1",
       std::nullopt},
      {"parser throws", {200, R"([1,2])"}, true, -1, QStringLiteral("未知錯誤"), "-1", std::nullopt},
      {"msgCode not a text",
       {200, R"({"msgCode":5})"},
       true,
       -1,
       QStringLiteral("未知錯誤"),
       "-1",
       std::nullopt},
  };
  // at() throws when the body is an array, which is how [1,2] produces the "parser throws" case.
  HttpManager::JsonParse<Json> parser = [](const Json& body) { return Json{{"parsed", body.at("a")}}; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round reuses the path, so this replaces the previous round's answer before the request
    // goes out.
    backend.answer("/case", c.answer);
    // waitFor runs a nested event loop until the coroutine ends; failures come back inside the
    // result.
    HttpResult<Json> r =
        QCoro::waitFor(http.getAsync<Json>(QStringLiteral("/case"), c.withParser ? parser : nullptr));
    EXPECT_EQ(r.isFail(), !c.data.has_value());  // every failing case carries no data
    if (r.error) {
      EXPECT_EQ(r.error->errorCode, c.errorCode);
      EXPECT_EQ(r.error->message, c.message);
    }
    EXPECT_EQ(r.msgCode, c.msgCode);
    EXPECT_EQ(r.data, c.data);
  }
}

TEST(HttpManager, PostsJsonWithHeadersAndLogsWithoutSecrets) {
  Backend backend;
  backend.answer("/login/appkey", {200, R"({"msgCode":"ok"})"});
  HttpManager http;
  http.init(backend.base());
  test::LogCapture log;
  HttpOptions options;
  options.headers[QStringLiteral("Authorization")] = QStringLiteral("Bearer secret-token");
  auto r = QCoro::waitFor(
      http.postAsync<Json>(QStringLiteral("/login/appkey"), QByteArray(R"({"k":1})"), nullptr, options));
  EXPECT_FALSE(r.isFail());
  EXPECT_EQ(r.msgCode, QStringLiteral("ok"));
  EXPECT_EQ(backend.lastAuthorization(), "Bearer secret-token");
  EXPECT_EQ(backend.lastContentType(), "application/json");
  EXPECT_EQ(backend.lastBody(), R"({"k":1})");
  EXPECT_TRUE(log.contains(QStringLiteral("default"), QStringLiteral("REQUEST[POST] => PATH: ") +
                                                          backend.base() + QStringLiteral(" /login/appkey")));
  EXPECT_TRUE(log.contains(QStringLiteral("default"), QStringLiteral("RESPONSE[200] => PATH: ")));
  // Looks at every captured line, because the token could slip into the request log as well as the
  // response log.
  for (const auto& line : log.lines())
    EXPECT_FALSE(line.contains(QStringLiteral("secret-token"))) << line.toStdString();
}

TEST(HttpManager, UnreachableServerIsATransportFailure) {
  // A port that was just free: nothing listens there.
  QTcpServer probe;
  // Without a port argument the system picks a free one.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  quint16 port = probe.serverPort();
  probe.close();
  HttpManager http;
  http.init(QStringLiteral("http://127.0.0.1:%1").arg(port));
  auto r = QCoro::waitFor(http.getAsync<Json>(QStringLiteral("/fzmates/user/info")));
  ASSERT_TRUE(r.isFail());
  // No HTTP status exists here, so the code is negative, and msgCode repeats it as text.
  EXPECT_EQ(r.error->errorCode, -3);
  EXPECT_EQ(r.msgCode, QStringLiteral("-3"));
  EXPECT_TRUE(r.error->message && !r.error->message->isEmpty());
}

TEST(HttpManager, RestfulUrlReplacesEveryPlaceholderOfGivenKeys) {
  // Both :id places become 7, while :other has no value in the map and stays as written.
  EXPECT_EQ(HttpManager::restfulUrl(QStringLiteral("/u/:id/x/:id/:other"),
                                    {{QStringLiteral("id"), QStringLiteral("7")}}),
            QStringLiteral("/u/7/x/7/:other"));
  EXPECT_EQ(HttpManager::restfulUrl(QStringLiteral("/u/:id"), {}), QStringLiteral("/u/:id"));
}

TEST(LogoutNotify, SignOutCodesRaiseThePulse) {
  // A single msgCode member is enough: the check takes any result type that has one.
  struct R {
    QString msgCode;
  };
  LogoutNotify& n = LogoutNotify::instance();
  int pulses = 0;
  // Counts only notifications during which logout() reads true, so a call made when the flag falls
  // back would add nothing. Two of the four codes raise it, hence 2.
  auto s = n.addListener([&] { pulses += n.logout() ? 1 : 0; });
  EXPECT_TRUE(n.checkResultIsLogout(R{QStringLiteral("10006")}));
  EXPECT_TRUE(n.checkResultIsLogout(R{QStringLiteral("10007")}));
  EXPECT_FALSE(n.checkResultIsLogout(R{QStringLiteral("10002")}));
  EXPECT_FALSE(n.checkResultIsLogout(R{QStringLiteral("-3")}));
  EXPECT_EQ(pulses, 2);
}
