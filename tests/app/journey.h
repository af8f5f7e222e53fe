#pragma once

// What the whole-program journeys share: the generated content served by the real server, and
// how much of a screenshot's rectangle is drawn on.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <filesystem>

#include "server_fixture.h"

namespace fluzz::test {

// The generated content tree (tools/assetgen), laid over the server's own.
inline void serveGeneratedContent(const server::testing::ServerProcess& server) {
  namespace fs = std::filesystem;
  const fs::path generated = fs::path(FLUZZ_BIN_DIR) / ".." / "content";
  ASSERT_TRUE(fs::exists(generated / "settings.json")) << generated;
  fs::copy(generated, server.dir() / "content",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The share of a rectangle of the screenshot (every other pixel) that is not `background`;
// -1 when the picture cannot be read.
inline double inkIn(const QString& screenshot, const QRect& area, QRgb background) {
  QImage image(screenshot);
  if (image.isNull()) return -1;
  int ink = 0, all = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2) {
    for (int x = area.left(); x <= area.right(); x += 2) {
      ++all;
      if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++ink;
    }
  }
  return all ? double(ink) / all : 0;
}

}  // namespace fluzz::test
