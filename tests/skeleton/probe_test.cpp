/*
 * Runs the skeleton_probe executable as a child process and checks what comes out: exit code, one
 * JSON object per stdout line, stderr text and a rendered PNG. Each test extends the fixture's
 * base() arguments and passes them to runProbe, which waits for the process and collects its
 * output. In a build without the probe, SetUp skips the test before its body runs, so the empty
 * result of runProbe is not asserted on.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

using test::dataPath;

struct ProbeRun {
  // Stays −1 when no process ran, which differs from the 0, 1 and 2 the tests expect.
  int exitCode = -1;
  std::vector<std::string> lines;
  std::string errors;
};

ProbeRun runProbe(const QStringList& args) {
#ifndef FLUZZ_HAVE_SKELETON_PROBE
  (void)args;
  return {};
#else
  QProcess p;
  p.start(QString(FLUZZ_BIN_DIR) + "/skeleton_probe", args);
  // In milliseconds. EXPECT rather than ASSERT, because a fatal assertion can't be used in a
  // function that returns a value.
  EXPECT_TRUE(p.waitForFinished(30000));
  ProbeRun r;
  r.exitCode = p.exitCode();
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    // Splitting after the final newline leaves an empty piece; dropping it keeps lines.size()
    // equal to the number of records.
    if (!line.isEmpty()) r.lines.push_back(line.toStdString());
  }
  r.errors = p.readAllStandardError().toStdString();
  return r;
#endif
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef FLUZZ_HAVE_SKELETON_PROBE
    GTEST_SKIP() << "skeleton_probe is not built";
#endif
  }
  QStringList base() const {
    return {"--atlas", QString::fromStdString(dataPath("pose.atlas.txt")), "--json",
            QString::fromStdString(dataPath("pose.json"))};
  }
};

// One line per bone and time; "wave" moves root by 100 per second and turns arm 30° → 90°.
TEST_F(ProbeTest, PrintsBoneTransformsPerTime) {
  // Deleted with its contents at the end of the scope, so the image has to be loaded before then.
  QTemporaryDir dir;
  const QString png = dir.filePath("frame.png");
  const ProbeRun r = runProbe(base() << "--animation"
                                     << "wave"
                                     << "--times"
                                     << "0,0.5,2"
                                     << "--render" << png);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  ASSERT_EQ(r.lines.size(), 6u);
  struct Expected {
    const char* bone;
    float time, x, y, a, c;
  };
  // Ordered by time, then bone. At 0.5 s arm is at 50 + 20 = 70 and halfway from 30° to 90°: a =
  // cos 60° = 0.5, c = sin 60° = 0.866.
  const Expected expected[] = {
      {"root", 0, 0, 0, 1, 0},     {"arm", 0, 20, 10, 0.8660254f, 0.5f},
      {"root", 0.5f, 50, 0, 1, 0}, {"arm", 0.5f, 70, 10, 0.5f, 0.8660254f},
      {"root", 2, 100, 0, 1, 0},   {"arm", 2, 120, 10, 0, 1},  // played once: holds the end
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(r.lines[i]);
    const auto j = nlohmann::json::parse(r.lines[i]);
    EXPECT_EQ(j["bone"], expected[i].bone);
    EXPECT_NEAR(j["time"].get<float>(), expected[i].time, 1e-6);
    EXPECT_NEAR(j["x"].get<float>(), expected[i].x, 1e-4);
    EXPECT_NEAR(j["y"].get<float>(), expected[i].y, 1e-4);
    EXPECT_NEAR(j["a"].get<float>(), expected[i].a, 1e-5);
    EXPECT_NEAR(j["c"].get<float>(), expected[i].c, 1e-5);
    // Without scale or shear the matrix is a pure rotation, so b = −c and d = a.
    EXPECT_NEAR(j["b"].get<float>(), -expected[i].c, 1e-5);
    EXPECT_NEAR(j["d"].get<float>(), expected[i].a, 1e-5);
  }
  const QImage frame(png);
  ASSERT_FALSE(frame.isNull());
  // The pose at the last time, framed with 4 px margins: x 76..124 (tag to arm), y -18..38.
  EXPECT_EQ(frame.width(), 48 + 8);
  EXPECT_EQ(frame.height(), 56 + 8);
}

// Exit code 1 goes with a name the data lacks, 2 with a malformed argument.
TEST_F(ProbeTest, BadInputAndUsage) {
  ProbeRun r = runProbe(base() << "--animation"
                               << "nope"
                               << "--times"
                               << "0");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("no animation named 'nope'"), std::string::npos) << r.errors;
  r = runProbe(base() << "--animation"
                      << "wave"
                      << "--skin"
                      << "gold"
                      << "--times"
                      << "0");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("no skin named 'gold'"), std::string::npos) << r.errors;
  r = runProbe(base() << "--animation"
                      << "wave"
                      << "--times"
                      << "0,x");
  EXPECT_EQ(r.exitCode, 2);
  // The valid time 0 before the bad "x" must not produce output either.
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace
}  // namespace fluzz::skeleton
