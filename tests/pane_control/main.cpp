// Entry point of the window-control tests: a QGuiApplication on the private Xvfb when X is
// available, offscreen otherwise (then only the X cases skip).
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "x_test_display.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();

  const bool x = fluzz::test::XTestDisplay::start();
  if (x) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("X window tests skipped: %s\n", qPrintable(fluzz::test::XTestDisplay::skipReason()));
  }
  int rc = 0;
  {
    QGuiApplication app(argc, argv);
    rc = RUN_ALL_TESTS();
  }
  fluzz::test::XTestDisplay::stop();
  return rc;
}
