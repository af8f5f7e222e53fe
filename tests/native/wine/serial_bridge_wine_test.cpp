// The Windows build of serial_bridge under Wine. This machine has no Windows build of the Mono
// runtime, so what runs here is the bridge's own side: its undecorated stdcall exports, the
// length lines, and the failure contract when the conversion library or the runtime is
// missing. The conversions themselves are covered by the Linux build, which shares the code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "wine_prefix.h"

namespace fs = std::filesystem;
using fluzz::test::ProcessResult;
using fluzz::test::runProcess;
using fluzz::test::windowsPath;

namespace {

struct BridgeCase {
  const char* label;
  bool withConversionLibrary;  // PackHelper.dll next to the bridge (but still no runtime)
  const char* exportName;
  const char* lengthOverride;  // null: the input's own length (3)
  std::string expectedOut;
};

void PrintTo(const BridgeCase& c, std::ostream* os) {
  *os << c.label;
}

class SerialBridgeWine : public ::testing::TestWithParam<BridgeCase> {
 protected:
  void SetUp() override {
    char dirName[] = "/tmp/fluzz-winbridge-XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    _dir = dirName;
    fs::copy_file(fs::path(FLUZZ_BIN_DIR) / "serial_bridge.dll", _dir / "serial_bridge.dll");
    if (GetParam().withConversionLibrary) {
      fs::copy_file(fs::path(FLUZZ_BIN_DIR) / "PackHelper.dll", _dir / "PackHelper.dll");
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }
  fs::path _dir;
};

TEST_P(SerialBridgeWine, FailsWithNullOutputAndTheFixedLines) {
  const BridgeCase& c = GetParam();
  std::vector<std::string> args{"wine", "bridge_probe.exe", windowsPath(_dir / "serial_bridge.dll"),
                                c.exportName, "010203"};
  if (c.lengthOverride != nullptr) args.push_back(c.lengthOverride);
  ProcessResult probe = runProcess(args, FLUZZ_BIN_DIR);
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  EXPECT_EQ(probe.out, c.expectedOut);
  EXPECT_EQ(probe.err, "An exception occurred: \r\nresult=-1 out=null\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialBridgeWine,
    ::testing::Values(BridgeCase{"serialize_without_conversion_library", false, "Serialize", nullptr, ""},
                      BridgeCase{"deserialize_without_conversion_library", false, "Deserialize", nullptr,
                                 "Length of input bytes (C++): 3\r\n"},
                      BridgeCase{"serialize_without_runtime", true, "Serialize", nullptr, ""},
                      BridgeCase{"deserialize_without_runtime", true, "Deserialize", nullptr,
                                 "Length of input bytes (C++): 3\r\n"},
                      BridgeCase{"negative_length", true, "Deserialize", "-4",
                                 "Length of input bytes (C++): -4\r\n"}),
    [](const ::testing::TestParamInfo<BridgeCase>& info) { return std::string(info.param.label); });

}  // namespace
