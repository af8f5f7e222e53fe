#include "skeleton/painter_renderer.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QPaintDevice>
#include <QPolygonF>

#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

namespace {

constexpr int kMaxLevels = 6;
constexpr int kMinLevelSize = 8;

// The affine map taking source points s0, s1, s2 to d0, d1, d2; false when the source points
// are collinear.
bool affineFrom(const float* s0, const float* s1, const float* s2, const float* d0, const float* d1,
                const float* d2, QTransform& out) {
  const double sa = s1[0] - s0[0], sb = s2[0] - s0[0];
  const double sc = s1[1] - s0[1], sd = s2[1] - s0[1];
  const double det = sa * sd - sb * sc;
  if (std::fabs(det) < 1e-9) return false;
  const double ia = sd / det, ib = -sb / det, ic = -sc / det, id = sa / det;
  const double da = d1[0] - d0[0], db = d2[0] - d0[0];
  const double dc = d1[1] - d0[1], dd = d2[1] - d0[1];
  // A = D * S^-1
  const double a00 = da * ia + db * ic, a01 = da * ib + db * id;
  const double a10 = dc * ia + dd * ic, a11 = dc * ib + dd * id;
  const double tx = d0[0] - (a00 * s0[0] + a01 * s0[1]);
  const double ty = d0[1] - (a10 * s0[0] + a11 * s0[1]);
  out = QTransform(a00, a10, a01, a11, tx, ty);
  return true;
}

QPainter::CompositionMode compositionFor(BlendMode blend) {
  switch (blend) {
    case BlendMode::Additive:
      return QPainter::CompositionMode_Plus;
    case BlendMode::Multiply:
      return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen:
      return QPainter::CompositionMode_Screen;
    case BlendMode::Normal:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

// The coarsest mip level that still has at least one texel per device pixel.
int levelFor(const QTransform& pageToDevice, float pixelScale, int levels) {
  const double det =
      std::fabs(pageToDevice.m11() * pageToDevice.m22() - pageToDevice.m12() * pageToDevice.m21());
  const double devicePerTexel = std::sqrt(det) / pixelScale;
  if (devicePerTexel >= 1 || devicePerTexel <= 0) return 0;
  const int level = static_cast<int>(std::floor(std::log2(1 / devicePerTexel)));
  return std::clamp(level, 0, levels - 1);
}

}  // namespace

void AtlasTextures::addPage(const AtlasPage& page, QImage image) {
  if (page.pma) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  Page p;
  if (page.width > 0 && page.height > 0) {
    p.pixelScaleX = static_cast<float>(image.width()) / static_cast<float>(page.width);
    p.pixelScaleY = static_cast<float>(image.height()) / static_cast<float>(page.height);
  }
  p.levels.push_back(image);
  while (static_cast<int>(p.levels.size()) < kMaxLevels) {
    const QImage& prev = p.levels.back();
    if (prev.width() / 2 < kMinLevelSize || prev.height() / 2 < kMinLevelSize) break;
    p.levels.push_back(
        prev.scaled(prev.width() / 2, prev.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  _pages.push_back(std::move(p));
}

std::shared_ptr<const AtlasTextures> AtlasTextures::load(const Atlas& atlas) {
  auto textures = std::make_shared<AtlasTextures>();
  for (const AtlasPage& page : atlas.pages()) {
    const QString path = QString::fromStdString(atlas.directory() + page.name);
    QImage image(path);
    if (image.isNull()) {
      throw SkeletonError(atlas.fileName() + ": page image '" + page.name + "' is missing or unreadable");
    }
    textures->addPage(page, std::move(image));
  }
  return textures;
}

std::shared_ptr<const AtlasTextures> AtlasTextures::fromImages(const Atlas& atlas,
                                                               std::vector<QImage> pages) {
  auto textures = std::make_shared<AtlasTextures>();
  for (size_t i = 0; i < atlas.pages().size(); ++i) {
    if (i >= pages.size() || pages[i].isNull()) {
      throw SkeletonError(atlas.fileName() + ": no image for page '" + atlas.pages()[i].name + "'");
    }
    textures->addPage(atlas.pages()[i], std::move(pages[i]));
  }
  return textures;
}

int drawSkeleton(QPainter& painter, const DrawList& list, const AtlasTextures& textures, bool mirror) {
  if (list.commands.empty()) return 0;
  int drawn = 0;
  painter.save();
  painter.scale(mirror ? -1 : 1, -1);
  const QTransform base = painter.worldTransform();
  QRectF visible;
  if (const QPaintDevice* device = painter.device()) {
    visible = QRectF(0, 0, device->width(), device->height());
  }
  if (painter.hasClipping()) {
    const QRectF clip = base.mapRect(painter.clipBoundingRect());
    visible = visible.isNull() ? clip : visible.intersected(clip);
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setPen(Qt::NoPen);
  const float* pos = list.positions.data();
  const float* uv = list.uvs.data();

  for (const DrawCommand& cmd : list.commands) {
    if (cmd.page < 0 || cmd.page >= textures.pageCount()) continue;
    const QRectF box = base.mapRect(QRectF(cmd.minX, cmd.minY, cmd.maxX - cmd.minX, cmd.maxY - cmd.minY));
    if (!visible.isNull() && !box.adjusted(-1, -1, 1, 1).intersects(visible)) continue;
    ++drawn;
    painter.setOpacity(cmd.color.a);
    painter.setCompositionMode(compositionFor(cmd.blend));
    const float psx = textures.pixelScaleX(cmd.page), psy = textures.pixelScaleY(cmd.page);
    const float* p = pos + static_cast<size_t>(cmd.firstVertex) * 2;
    const float* t = uv + static_cast<size_t>(cmd.firstVertex) * 2;

    if (cmd.quad) {
      QTransform pageToWorld;
      if (!affineFrom(t, t + 2, t + 6, p, p + 2, p + 6, pageToWorld)) continue;
      const QTransform pageToDevice = pageToWorld * base;
      const int level = levelFor(pageToDevice, psx, textures.levelCount(cmd.page));
      const QImage& image = textures.level(cmd.page, level);
      float minU = t[0], maxU = t[0], minV = t[1], maxV = t[1];
      for (int i = 1; i < 4; ++i) {
        minU = std::min(minU, t[i * 2]);
        maxU = std::max(maxU, t[i * 2]);
        minV = std::min(minV, t[i * 2 + 1]);
        maxV = std::max(maxV, t[i * 2 + 1]);
      }
      const QRectF target(minU, minV, maxU - minU, maxV - minV);
      const double f = std::ldexp(1.0, -level);
      const QRectF source(minU * psx * f, minV * psy * f, (maxU - minU) * psx * f, (maxV - minV) * psy * f);
      painter.setTransform(pageToDevice);
      painter.drawImage(target, image, source);
      continue;
    }

    const uint16_t* idx = list.indices.data() + cmd.firstIndex;
    for (uint32_t k = 0; k + 2 < cmd.indexCount; k += 3) {
      const float* t0 = t + idx[k] * 2;
      const float* t1 = t + idx[k + 1] * 2;
      const float* t2 = t + idx[k + 2] * 2;
      QTransform pageToWorld;
      if (!affineFrom(t0, t1, t2, p + idx[k] * 2, p + idx[k + 1] * 2, p + idx[k + 2] * 2, pageToWorld))
        continue;
      const QTransform pageToDevice = pageToWorld * base;
      const int level = levelFor(pageToDevice, psx, textures.levelCount(cmd.page));
      QBrush brush(textures.level(cmd.page, level));
      const double f = std::ldexp(1.0, level);
      brush.setTransform(QTransform::fromScale(f / psx, f / psy));
      painter.setTransform(pageToDevice);
      painter.setBrush(brush);
      const QPointF tri[3] = {QPointF(t0[0], t0[1]), QPointF(t1[0], t1[1]), QPointF(t2[0], t2[1])};
      painter.drawConvexPolygon(tri, 3);
    }
  }
  painter.restore();
  return drawn;
}

}  // namespace fluzz::skeleton
