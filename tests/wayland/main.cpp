// Entry point of the Wayland layer tests: a QGuiApplication on the private weston desktop when
// weston runs here, offscreen otherwise (then the cases say why and skip, or fail in CI).
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "weston_session.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();

  if (fluzz::test::WestonSession::start()) {
    setenv("QT_QPA_PLATFORM", "wayland", 1);
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("Wayland tests cannot run: %s\n", qPrintable(fluzz::test::WestonSession::skipReason()));
  }
  int rc = 0;
  {
    QGuiApplication app(argc, argv);
    rc = RUN_ALL_TESTS();
  }
  fluzz::test::WestonSession::stop();
  return rc;
}
