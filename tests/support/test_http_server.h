#pragma once

// A real HTTP server on 127.0.0.1 for tests, on its own thread (cpp-httplib). Handlers run on
// the server's worker threads: they must not touch Qt objects; keep them to plain data.
// Link the test with cpp-httplib (pkg-config "cpp-httplib").

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fluzz::test {

class TestHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0;  // wait before answering (time-out tests)
  };

  TestHttpServer() {
    _server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    _port = _server.bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("TestHttpServer: cannot bind 127.0.0.1");
    // One request per connection: a kept-alive client connection would hold the server's
    // shutdown until its read time-out.
    _server.set_keep_alive_max_count(1);
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so wait for it before handing out the server.
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TestHttpServer() {
    _stopping = true;
    _server.stop();
    if (_thread.joinable()) _thread.join();
  }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Answers GET `path` with `reply` from now on (unknown paths answer 404).
  void set(const std::string& path, Reply reply) {
    std::lock_guard lock(_mutex);
    _routes[path] = std::move(reply);
  }
  void setJson(const std::string& path, std::string body, int status = 200) {
    set(path, Reply{status, std::move(body)});
  }

  std::string url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }
  int port() const { return _port; }

  // Every request path in arrival order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
  }
  void clearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    Reply reply{404, "{\"error\":\"not found\"}"};
    {
      std::lock_guard lock(_mutex);
      _requests.push_back(req.path);
      if (auto it = _routes.find(req.path); it != _routes.end()) reply = it->second;
    }
    // Sleep in small steps so a stopping server does not wait for a long delay.
    for (int waited = 0; waited < reply.delayMs && !_stopping; waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
  }

  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  mutable std::mutex _mutex;
  std::map<std::string, Reply> _routes;
  std::vector<std::string> _requests;
};

}  // namespace fluzz::test
