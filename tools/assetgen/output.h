#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace assetgen {

using Json = nlohmann::ordered_json;

// Where one run writes: `bin` receives assets/ and sounds/ (bundled next to the executable),
// `content` the static tree the back end serves.
struct OutputRoots {
  QString bin;
  QString content;
};

// Writes bytes to a file, creating parent folders. Throws std::runtime_error on failure.
void writeBytes(const QString& path, const QByteArray& bytes);
void writeText(const QString& path, const std::string& text);
// Compact JSON for machine documents, indented when `pretty`.
void writeJson(const QString& path, const Json& doc, bool pretty = false);
// PNG with straight alpha; fully transparent pixels carry the colour of their nearest opaque
// neighbour so that bilinear filtering of straight-alpha data shows no dark fringe.
QByteArray pngBytes(const QImage& image);
void writePng(const QString& path, const QImage& image);

// A fresh transparent ARGB32 canvas.
QImage newCanvas(int width, int height);
// Spreads the colour of visible pixels into neighbouring fully transparent ones (alpha stays 0).
void bleedColours(QImage& image, int passes = 3);

// Rounds to 2 decimals and gives an integer JSON number when the value is whole, so the
// documents stay small and identical between runs.
Json num(double value);

}  // namespace assetgen
