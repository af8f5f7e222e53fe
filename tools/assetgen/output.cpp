/*
 * Carries the generator's results from memory to disk. JSON becomes text, and text and encoded
 * pictures become byte arrays that end in one writer, so folder creation and failure reporting sit
 * in a single place. Pictures are drawn on premultiplied canvases and turned into straight alpha
 * before encoding, and transparent pixels take colour from their neighbours on the way. Failures
 * leave as std::runtime_error, which main prints before it returns 1.
 */
#include "output.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cmath>
#include <stdexcept>

namespace assetgen {

// A folder that cannot be created is not reported by itself; it shows up as the failed open below.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
  if (file.write(bytes) != bytes.size()) {
    throw std::runtime_error("short write " + path.toStdString());
  }
}

void writeText(const QString& path, const std::string& text) {
  writeBytes(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void writeJson(const QString& path, const Json& doc, bool pretty) {
  writeText(path, doc.dump(pretty ? 2 : -1, ' ', false) + "\n");
}

QImage newCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Each pass widens the coloured rim by one pixel, so the default of 3 reaches three pixels out.
void bleedColours(QImage& image, int passes) {
  if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  // Pixels with alpha 0 whose rgb was never set; neighbours with alpha > 0 or already filled
  // lend their colour. Averaging keeps soft transitions.
  std::vector<uint8_t> filled(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) filled[static_cast<size_t>(y) * w + x] = qAlpha(row[x]) > 0 ? 1 : 0;
  }
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<std::pair<int, QRgb>> updates;
    for (int y = 0; y < h; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        if (filled[static_cast<size_t>(y) * w + x]) continue;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const int yy = y + dy;
          if (yy < 0 || yy >= h) continue;
          const QRgb* nrow = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= w || (dx == 0 && dy == 0)) continue;
            if (!filled[static_cast<size_t>(yy) * w + xx]) continue;
            r += qRed(nrow[xx]);
            g += qGreen(nrow[xx]);
            b += qBlue(nrow[xx]);
            ++n;
          }
        }
        if (n > 0) updates.emplace_back(y * w + x, qRgba(r / n, g / n, b / n, 0));
        (void)row;
      }
    }
    // Colours are applied after the scan, so a pass reads only what existed before it and scan
    // order cannot smear them.
    if (updates.empty()) break;
    for (const auto& [index, colour] : updates) {
      reinterpret_cast<QRgb*>(image.scanLine(index / w))[index % w] = colour;
      filled[static_cast<size_t>(index)] = 1;
    }
  }
}

// Premultiplied pixels with alpha 0 hold no colour, so the conversion must come before the bleed.
QByteArray pngBytes(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  bleedColours(image);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // Qt maps 0..100 onto the zlib levels; 70 is level 6.
  writer.setCompression(70);
  if (!writer.write(image)) throw std::runtime_error("png encode failed");
  return bytes;
}

void writePng(const QString& path, const QImage& image) {
  writeBytes(path, pngBytes(image));
}

// 0.126 gives 0.13, 1.999 gives the integer 2. The 1e12 limit keeps the cast within long long.
Json num(double value) {
  const double r = std::round(value * 100.0) / 100.0;
  if (r == std::floor(r) && std::fabs(r) < 1e12) return Json(static_cast<long long>(r));
  return Json(r);
}

}  // namespace assetgen
