// hive_reader.dll under Wine: values are written with `wine reg add` into a fresh prefix, then
// a Windows probe loads the DLL by file name and calls its export, as the application does.
// The prefix is made once per run (booting it takes several seconds); every case reuses it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace fs = std::filesystem;
using fluzz::test::ProcessResult;
using fluzz::test::runProcess;

namespace {

const char* const kDataKey = "Software\\FluzzTest\\LegacyData";

std::string hexOf(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::vector<unsigned char> patternBytes(size_t count, unsigned seed) {
  std::vector<unsigned char> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>((i * 31 + seed) % 251);
  return bytes;
}

// One JSON text with its terminating byte, the way the earlier edition stored its data.
std::vector<unsigned char> jsonValue() {
  std::string text = R"({"tutorialIsDone":true})";
  std::vector<unsigned char> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

class WinePrefix : public ::testing::Environment {
 public:
  void SetUp() override {
    char dirName[] = "/tmp/fluzz-wine-XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    _dir = dirName;
    setenv("WINEPREFIX", dirName, 1);
    setenv("WINEDEBUG", "-all", 1);
    // No Gecko or Mono installer prompts, and no window on whatever display the caller has.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    ProcessResult boot = runProcess({"wineboot", "-i"});
    ASSERT_EQ(boot.exitCode, 0) << boot.err;
    // Keep one server for the whole run instead of one per probe; should the run be killed
    // before tear-down, it still goes away 30 s after its last client.
    runProcess({"wineserver", "-p30"});

    writeBinary(kDataKey, "Hundred", patternBytes(100, 7));
    writeBinary(kDataKey, "FiveThousand", patternBytes(5000, 3));
    writeBinary(kDataKey, "Exact4096", patternBytes(4096, 11));
    writeBinary(kDataKey, "Empty", {});
    writeBinary(kDataKey, "Json", jsonValue());
  }

  void TearDown() override {
    runProcess({"wineserver", "-k"});
    runProcess({"wineserver", "-w"});
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }

 private:
  static void writeBinary(const std::string& key, const std::string& name,
                          const std::vector<unsigned char>& bytes) {
    std::vector<std::string> args{"wine", "reg", "add", "HKCU\\" + key, "/v", name, "/t", "REG_BINARY"};
    if (!bytes.empty()) {
      args.push_back("/d");
      args.push_back(hexOf(bytes));
    }
    args.push_back("/f");
    ProcessResult added = runProcess(args);
    ASSERT_EQ(added.exitCode, 0) << "reg add " << name << ": " << added.out << added.err;
  }

  fs::path _dir;
};

struct ReadCase {
  const char* label;
  const char* subKey;
  const char* valueName;
  unsigned capacity;
  std::string expectedStdout;  // exactly what the library writes
  std::vector<unsigned char> expectedData;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.label;
}

class HiveReaderWine : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HiveReaderWine, CopiesValueBytesAndReportsResultCode) {
  const ReadCase& c = GetParam();
  ProcessResult probe = runProcess(
      {"wine", "hive_probe.exe", c.subKey, c.valueName, std::to_string(c.capacity)}, FLUZZ_BIN_DIR);
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  EXPECT_EQ(probe.out, c.expectedStdout);
  EXPECT_EQ(probe.err,
            "size=" + std::to_string(c.expectedData.size()) + " data=" + hexOf(c.expectedData) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiveReaderWine,
    ::testing::Values(
        ReadCase{"value_of_100_bytes", kDataKey, "Hundred", 4096, "0\r\n", patternBytes(100, 7)},
        ReadCase{"missing_key", "Software\\FluzzTest\\NoSuchKey", "Hundred", 4096, "", {}},
        ReadCase{"missing_value", kDataKey, "NoSuchValue", 4096, "2\r\n", {}},
        ReadCase{"value_larger_than_capacity", kDataKey, "FiveThousand", 4096, "234\r\n", {}},
        ReadCase{"empty_value", kDataKey, "Empty", 4096, "0\r\n", {}},
        ReadCase{"value_filling_capacity_exactly", kDataKey, "Exact4096", 4096, "0\r\n",
                 patternBytes(4096, 11)},
        ReadCase{"one_byte_short", kDataKey, "Exact4096", 4095, "234\r\n", {}},
        ReadCase{"large_value_with_room", kDataKey, "FiveThousand", 8192, "0\r\n", patternBytes(5000, 3)},
        ReadCase{"json_text_with_terminator", kDataKey, "Json", 4096, "0\r\n", jsonValue()}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new WinePrefix);
  return RUN_ALL_TESTS();
}
