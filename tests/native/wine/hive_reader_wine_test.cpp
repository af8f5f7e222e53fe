// hive_reader.dll under Wine: values are written with `wine reg add` into the run's fresh
// prefix, then a Windows probe loads the DLL by file name and calls its export, as the
// application does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "wine_prefix.h"

namespace fs = std::filesystem;
using fluzz::test::hexOf;
using fluzz::test::ProcessResult;
using fluzz::test::runProcess;

namespace {

const char* const kDataKey = "Software\\FluzzTest\\LegacyData";

// Deterministic, so a case rebuilds the stored bytes from the same count and seed. With seed 7 the
// values start 7, 38, 69, and at i = 8 the sum 255 wraps to 4. As 251 is prime, the sequence
// repeats only after 251 bytes.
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

// One call of the probe. An empty expectedData also stands for "size=0", which covers failed reads
// as well as a stored value without data.
struct ReadCase {
  const char* label;
  const char* subKey;
  const char* valueName;
  unsigned capacity;
  std::string expectedStdout;  // exactly what the library writes
  std::vector<unsigned char> expectedData;
};

// googletest picks this up by argument type and prints the label instead of the struct's raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.label;
}

class HiveReaderWine : public ::testing::TestWithParam<ReadCase> {
 protected:
  // Runs once before the first case, when the global environment has already set WINEPREFIX, so
  // the cases share these values and only read them.
  static void SetUpTestSuite() {
    writeBinary(kDataKey, "Hundred", patternBytes(100, 7));
    writeBinary(kDataKey, "FiveThousand", patternBytes(5000, 3));
    writeBinary(kDataKey, "Exact4096", patternBytes(4096, 11));
    writeBinary(kDataKey, "Empty", {});
    writeBinary(kDataKey, "Json", jsonValue());
  }

  static void writeBinary(const std::string& key, const std::string& name,
                          const std::vector<unsigned char>& bytes) {
    std::vector<std::string> args{"wine", "reg", "add", "HKCU\\" + key, "/v", name, "/t", "REG_BINARY"};
    // Without /d the value is created with no data, which the empty_value case relies on.
    if (!bytes.empty()) {
      args.push_back("/d");
      args.push_back(hexOf(bytes));
    }
    // /f overwrites without asking; the child's standard input is /dev/null, so no prompt could be
    // answered.
    args.push_back("/f");
    ProcessResult added = runProcess(args);
    ASSERT_EQ(added.exitCode, 0) << "reg add " << name << ": " << added.out << added.err;
  }
};

TEST_P(HiveReaderWine, CopiesValueBytesAndReportsResultCode) {
  const ReadCase& c = GetParam();
  ProcessResult probe = runProcess(
      {"wine", "hive_probe.exe", c.subKey, c.valueName, std::to_string(c.capacity)}, FLUZZ_BIN_DIR);
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  EXPECT_EQ(probe.out, c.expectedStdout);
  // The size comes from the library, since the probe presets it to the capacity. The Hundred case
  // starts "size=100 data=0726"; an " OVERRUN" suffix from the probe would break the equality.
  EXPECT_EQ(probe.err,
            "size=" + std::to_string(c.expectedData.size()) + " data=" + hexOf(c.expectedData) + "\r\n");
}

// Exact4096 pins the boundary: capacity 4096 returns all bytes, 4095 returns none and reports size
// 0. A missing key prints nothing, unlike a missing value, which prints a code.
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
