// serial_bridge on Linux: the exports host the real PackHelper.dll (built with mcs, next to
// the library in the bin folder) in Mono, in this process; cases that need a bridge without
// its conversion library run it in a probe process from a folder of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "serial_bridge.h"
#include "support/run_process.h"

namespace fs = std::filesystem;
using fluzz::test::ProcessResult;
using fluzz::test::readWholeFile;
using fluzz::test::runProcess;

namespace {

using ConvertFn = int32_t (*)(const uint8_t*, int32_t, uint8_t**);

// Redirects the process's standard output and standard error (the file descriptors, so C
// and managed writes alike are caught) for the life of the object. With `merged` both go to
// one file, which keeps their relative order.
class OutputCapture {
 public:
  explicit OutputCapture(bool merged) {
    std::fflush(stdout);
    std::fflush(stderr);
    _savedOut = dup(STDOUT_FILENO);
    _savedErr = dup(STDERR_FILENO);
    int outFd = mkstemp(_outName);
    int errFd = merged ? outFd : mkstemp(_errName);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    close(outFd);
    if (!merged) close(errFd);
    _merged = merged;
  }
  ~OutputCapture() {
    finish();
    std::remove(_outName);
    if (!_merged) std::remove(_errName);
  }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Restores the descriptors; what was written is then in out() and err().
  void finish() {
    if (_savedOut < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(_savedOut, STDOUT_FILENO);
    dup2(_savedErr, STDERR_FILENO);
    close(_savedOut);
    close(_savedErr);
    _savedOut = _savedErr = -1;
    _out = readWholeFile(_outName);
    if (!_merged) _err = readWholeFile(_errName);
  }
  const std::string& out() const { return _out; }  // both streams when merged
  const std::string& err() const { return _err; }

 private:
  char _outName[32] = "/tmp/fluzz-cap-out-XXXXXX";
  char _errName[32] = "/tmp/fluzz-cap-err-XXXXXX";
  int _savedOut = -1;
  int _savedErr = -1;
  bool _merged = false;
  std::string _out;
  std::string _err;
};

struct CallResult {
  int32_t size = 0;
  std::vector<uint8_t> bytes;
  bool outNull = false;
  std::string out;
  std::string err;
};

// Calls one export with captured output and takes over (and frees) the block it returns.
CallResult call(ConvertFn convert, const std::vector<uint8_t>& input, int32_t length) {
  CallResult result;
  uint8_t sentinel = 0;
  uint8_t* block = &sentinel;  // a failure must overwrite it with null
  {
    OutputCapture capture(false);
    result.size = convert(input.empty() ? nullptr : input.data(), length, &block);
    capture.finish();
    result.out = capture.out();
    result.err = capture.err();
  }
  result.outNull = block == nullptr;
  if (result.size >= 0 && block != nullptr && block != &sentinel) {
    result.bytes.assign(block, block + result.size);
    std::free(block);
  }
  return result;
}

CallResult call(ConvertFn convert, const std::vector<uint8_t>& input) {
  return call(convert, input, static_cast<int32_t>(input.size()));
}

std::string lengthLine(const char* which, long long n) {
  return std::string("Length of ") + which + " bytes (C++): " + std::to_string(n) + "\n";
}

std::vector<uint8_t> pattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  return bytes;
}

class RoundTrip : public ::testing::TestWithParam<size_t> {};

TEST_P(RoundTrip, DeserializeGivesBackWhatSerializeTook) {
  const std::vector<uint8_t> original = pattern(GetParam());

  CallResult packed = call(Serialize, original);
  ASSERT_GT(packed.size, static_cast<int32_t>(original.size())) << packed.err;
  EXPECT_FALSE(packed.outNull);
  EXPECT_EQ(packed.out, "") << "Serialize never writes to standard output";
  EXPECT_EQ(packed.err, "");

  CallResult unpacked = call(Deserialize, packed.bytes);
  ASSERT_EQ(unpacked.size, static_cast<int32_t>(original.size())) << unpacked.err;
  EXPECT_EQ(unpacked.bytes, original);
  EXPECT_FALSE(unpacked.outNull);
  EXPECT_EQ(unpacked.out, lengthLine("input", packed.size) + lengthLine("output", unpacked.size));
  EXPECT_EQ(unpacked.err, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, ::testing::Values(1, 300, 256 * 1024));

TEST(SerialBridge, EmptyInputReachesTheConversionLibrary) {
  // An empty array is a valid object to serialize: the stream is not empty and gives an empty
  // array back, in a real block of its own.
  CallResult packed = call(Serialize, {});
  ASSERT_GT(packed.size, 0) << packed.err;
  uint8_t* block = nullptr;
  int32_t size = 0;
  {
    OutputCapture capture(false);
    size = Deserialize(packed.bytes.data(), packed.size, &block);
  }
  EXPECT_EQ(size, 0);
  ASSERT_NE(block, nullptr);
  std::free(block);

  // Zero bytes are no serialized stream, so the conversion library throws.
  CallResult unpacked = call(Deserialize, {});
  EXPECT_EQ(unpacked.size, -1);
  EXPECT_TRUE(unpacked.outNull);
  EXPECT_EQ(unpacked.out, lengthLine("input", 0));
  EXPECT_EQ(unpacked.err, "An exception occurred: \n");
}

TEST(SerialBridge, FailingDeserializeWritesInputLengthBeforeTheErrorLine) {
  const std::vector<uint8_t> garbage{'n', 'o', 'p', 'e', '!'};
  uint8_t sentinel = 0;
  uint8_t* block = &sentinel;
  int32_t size = 0;
  OutputCapture capture(true);
  size = Deserialize(garbage.data(), static_cast<int32_t>(garbage.size()), &block);
  capture.finish();
  EXPECT_EQ(size, -1);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(capture.out(), lengthLine("input", 5) + "An exception occurred: \n");
}

struct NegativeCase {
  const char* name;
  ConvertFn convert;
  std::string expectedOut;
};

void PrintTo(const NegativeCase& c, std::ostream* os) {
  *os << c.name;
}

class NegativeLength : public ::testing::TestWithParam<NegativeCase> {};

TEST_P(NegativeLength, FailsWithoutReadingOrAllocating) {
  const std::vector<uint8_t> input = pattern(16);
  CallResult result = call(GetParam().convert, input, -4);
  EXPECT_EQ(result.size, -1);
  EXPECT_TRUE(result.outNull);
  EXPECT_EQ(result.out, GetParam().expectedOut);
  EXPECT_EQ(result.err, "An exception occurred: \n");
}

INSTANTIATE_TEST_SUITE_P(Exports, NegativeLength,
                         ::testing::Values(NegativeCase{"Serialize", Serialize, ""},
                                           NegativeCase{"Deserialize", Deserialize,
                                                        "Length of input bytes (C++): -4\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialBridge, MissingOutputCellIsAFailure) {
  const std::vector<uint8_t> input = pattern(8);
  OutputCapture capture(false);
  int32_t size = Serialize(input.data(), static_cast<int32_t>(input.size()), nullptr);
  capture.finish();
  EXPECT_EQ(size, -1);
  EXPECT_EQ(capture.err(), "An exception occurred: \n");
}

TEST(SerialBridge, WorksFromAThreadTheRuntimeHasNotSeen) {
  const std::vector<uint8_t> original = pattern(1000);
  CallResult packed;
  CallResult unpacked;
  std::thread worker([&] {
    packed = call(Serialize, original);
    unpacked = call(Deserialize, packed.bytes);
  });
  worker.join();
  ASSERT_GT(packed.size, 0) << packed.err;
  EXPECT_EQ(unpacked.bytes, original) << unpacked.err;
  // And the calling thread still works after the other one left.
  EXPECT_EQ(call(Deserialize, packed.bytes).bytes, original);
}

// A copy of the bridge in a folder of its own, run in a probe process.
class IsolatedBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    char dirName[] = "/tmp/fluzz-bridge-XXXXXX";
    ASSERT_NE(mkdtemp(dirName), nullptr);
    _dir = dirName;
    fs::copy_file(FLUZZ_SERIAL_BRIDGE_PATH, _dir / "libserial_bridge.so");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }
  ProcessResult probe(const char* exportName, const char* hex) {
    return runProcess({FLUZZ_BRIDGE_PROBE_PATH, (_dir / "libserial_bridge.so").string(), exportName, hex});
  }
  fs::path _dir;
};

TEST_F(IsolatedBridge, MissingConversionLibraryFailsBothExports) {
  ProcessResult serialized = probe("Serialize", "010203");
  ASSERT_EQ(serialized.exitCode, 0) << serialized.err;
  EXPECT_EQ(serialized.out, "");
  EXPECT_EQ(serialized.err, "An exception occurred: \nresult=-1 out=null\n");

  ProcessResult deserialized = probe("Deserialize", "010203");
  ASSERT_EQ(deserialized.exitCode, 0) << deserialized.err;
  EXPECT_EQ(deserialized.out, lengthLine("input", 3));
  EXPECT_EQ(deserialized.err, "An exception occurred: \nresult=-1 out=null\n");
}

TEST_F(IsolatedBridge, ConversionLibraryThatIsNoAssemblyFails) {
  {
    std::ofstream broken(_dir / "PackHelper.dll", std::ios::binary);
    broken << "MZ but not really an assembly";
  }
  ProcessResult serialized = probe("Serialize", "010203");
  ASSERT_EQ(serialized.exitCode, 0) << serialized.err;
  EXPECT_EQ(serialized.out, "");
  EXPECT_EQ(serialized.err, "An exception occurred: \nresult=-1 out=null\n");
}

TEST_F(IsolatedBridge, ConversionLibraryNextToTheBridgeIsUsed) {
  fs::copy_file(fs::path(FLUZZ_BIN_DIR) / "PackHelper.dll", _dir / "PackHelper.dll");
  ProcessResult serialized = probe("Serialize", "010203");
  ASSERT_EQ(serialized.exitCode, 0) << serialized.err;
  EXPECT_EQ(serialized.out, "");
  // Nothing but the probe's own line: a positive size and a block.
  ASSERT_EQ(serialized.err.rfind("result=", 0), 0u) << serialized.err;
  EXPECT_GT(std::stoi(serialized.err.substr(7)), 3) << serialized.err;
  EXPECT_TRUE(serialized.err.ends_with(" out=block\n")) << serialized.err;
}

}  // namespace
