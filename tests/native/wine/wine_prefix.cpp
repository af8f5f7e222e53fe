#include "wine_prefix.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/run_process.h"

namespace fluzz::test {

std::string hexOf(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::string windowsPath(const std::filesystem::path& path) {
  std::string text = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

namespace {

class WinePrefix : public ::testing::Environment {
 public:
  void SetUp() override {
    char dirName[] = "/tmp/fluzz-wine-XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    _dir = dirName;
    setenv("WINEPREFIX", dirName, 1);
    setenv("WINEDEBUG", "-all", 1);
    // No Gecko or Mono installer prompts, no menu entries written into the user's home, and
    // no window on whatever display the caller has.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    // One server for the boot and the whole run, started before anything else. A server that a
    // client starts quits as soon as its last client leaves (Debian's wineserver runs with -p0),
    // and once one runs, `wineserver -p30` only fails: each probe would then start a server of
    // its own and could meet the last one still quitting. Should the run be killed before
    // tear-down, this one goes away 30 s after its last client.
    ProcessResult server = runProcess({"wineserver", "-p30"});
    ASSERT_EQ(server.exitCode, 0) << "wineserver -p30: " << server.err;
    ProcessResult boot = runProcess({"wineboot", "-i"});
    ASSERT_EQ(boot.exitCode, 0) << boot.err;
  }

  void TearDown() override {
    runProcess({"wineserver", "-k"});
    runProcess({"wineserver", "-w"});
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
  }

 private:
  std::filesystem::path _dir;
};

}  // namespace
}  // namespace fluzz::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new fluzz::test::WinePrefix);
  return RUN_ALL_TESTS();
}
