#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server_fixture.h"

namespace fluzz::server::testing {
namespace {

std::string bannerKey(const std::string& banner) {
  const std::string label = "demo app key: ";
  size_t pos = banner.find(label);
  if (pos == std::string::npos) return {};
  pos += label.size();
  return banner.substr(pos, banner.find('\n', pos) - pos);
}

struct StartFailure {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // expected on standard error after "fluzz-server: "
};

// Every way start-up can fail ends the process at once with a non-zero status and a line that
// says why; none of them needs a signal, and none disturbs a server already running.
TEST(StartUp, FailuresArePrintedAndEndTheProcess) {
  ServerProcess running({}, {}, "demo");
  const std::string runningKey = bannerKey(running.banner());
  ASSERT_FALSE(runningKey.empty()) << running.banner();
  const std::string port = std::to_string(running.port());
  const std::string content = (running.dir() / "content").string();
  TempDir other;
  const std::string freshDb = (other.path() / "fresh.db").string();

  const std::vector<StartFailure> cases = {
      {"port in use",
       {"serve", "--port", port, "--db", freshDb, "--content", content},
       "cannot listen on 127.0.0.1:" + port + ": Address already in use"},
      {"port in use, demo on the same database",
       {"demo", "--port", port, "--db", running.db(), "--content", content},
       "cannot listen on 127.0.0.1:" + port + ": Address already in use"},
      {"address this machine does not have",
       {"serve", "--host", "192.0.2.1", "--port", "0", "--db", freshDb, "--content", content},
       "cannot listen on 192.0.2.1:0: Cannot assign requested address"},
      {"port out of range",
       {"serve", "--port", "70000", "--db", freshDb, "--content", content},
       "cannot listen on 127.0.0.1:70000"},
      {"port not a number",
       {"serve", "--port", "eighty", "--db", freshDb, "--content", content},
       "--port needs a whole number"},
      {"port beyond any integer",
       {"serve", "--port", "99999999999", "--db", freshDb, "--content", content},
       "--port needs a whole number"},
      {"database folder missing",
       {"serve", "--port", "0", "--db", (other.path() / "none" / "x.db").string(), "--content", content},
       "cannot open database"},
      {"database server unreachable, password in the address",
       {"serve", "--port", "0", "--db", "postgresql://fluzz:hunter2@127.0.0.1:1/fluzz?connect_timeout=5",
        "--content", content},
       "cannot open database postgresql://fluzz:***@127.0.0.1:1/fluzz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExitResult result = runServerUntilExit(c.args, std::chrono::seconds(15));
    EXPECT_TRUE(result.exited) << "still running; stdout: " << result.out;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("fluzz-server: " + c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("listening on"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("hunter2"), std::string::npos) << "a database password was printed";
  }

  // The running server still has its port and its demo key.
  EXPECT_EQ(running.get("/healthz").first, 200);
  EXPECT_FALSE(running.login("demo@fluzz.local", runningKey).empty());
}

TEST(StartUp, TheListenBacklogIsTheSystemsLargest) {
  std::ifstream limitFile("/proc/sys/net/core/somaxconn");
  int limit = 0;
  if (!(limitFile >> limit)) GTEST_SKIP() << "the system does not publish its backlog limit";
  ServerProcess server;
  // For a listening socket, ss shows the backlog in the Send-Q column.
  CommandResult listing;
  try {
    listing = runCommand("ss", {"-Hltn", "sport = :" + std::to_string(server.port())});
  } catch (const std::exception&) {
    GTEST_SKIP() << "ss is not available";
  }
  ASSERT_EQ(listing.exitCode, 0);
  std::istringstream row(listing.out);
  std::string state;
  int receiveQueue = -1;
  int backlog = -1;
  row >> state >> receiveQueue >> backlog;
  EXPECT_EQ(state, "LISTEN") << listing.out;
  EXPECT_EQ(backlog, limit) << listing.out;
}

}  // namespace
}  // namespace fluzz::server::testing
