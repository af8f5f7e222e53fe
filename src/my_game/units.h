#pragma once

// World units: x to the right, y downwards, origin at the window's top-left corner; one world
// unit is 10 logical pixels. Distances reported in metres use 0.000265 m per pixel.

#include <box2d/box2d.h>
#include <QPointF>
#include <cmath>

namespace fluzz {

struct OffsetEx {
  // Window offset (logical pixels) → world vector.
  static b2Vec2 toGamePoint(QPointF offset) {
    return {static_cast<float>(offset.x() / 10.0), static_cast<float>(offset.y() / 10.0)};
  }
};

struct Vector2Ex {
  // World vector → window offset (logical pixels).
  static QPointF toWindowPoint(b2Vec2 v) { return {v.x * 10.0, v.y * 10.0}; }
};

// Straight-line distance from a start point, in metres.
class PixelToMeterUtil {
 public:
  static constexpr double kMetersPerPixel = 2.65e-4;
  explicit PixelToMeterUtil(b2Vec2 startPoint) : _startPoint(startPoint) {}
  double getMeter(b2Vec2 point) const {
    const double dx = point.x - _startPoint.x, dy = point.y - _startPoint.y;
    return std::sqrt(dx * dx + dy * dy) * 10.0 * kMetersPerPixel;
  }
  b2Vec2 startPoint() const { return _startPoint; }

 private:
  b2Vec2 _startPoint;
};

}  // namespace fluzz
