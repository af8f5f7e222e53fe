#include "skeleton/painter_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <QBrush>
#include <QImageReader>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygonF>

#include "skeleton/deferred_fills.h"
#include "skeleton/skeleton_error.h"
#include "skeleton/triangle_raster.h"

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

// How far a level may be enlarged on screen (device pixels per texel) before the finer one is
// taken: up to a quarter. Bilinear sampling of the finer level at close to two texels a pixel
// skips texels (edges shimmer as parts move), while the coarser level, filtered down from it,
// shows the same detail enlarged by a little; and it is cheaper to sample: fewer texels per
// pixel, close together.
constexpr double kMostEnlargement = 1.25;

// The coarsest mip level with at least 1 / kMostEnlargement texels per device pixel.
int levelFor(const QTransform& pageToDevice, float pixelScale, int levels) {
  const double det =
      std::fabs(pageToDevice.m11() * pageToDevice.m22() - pageToDevice.m12() * pageToDevice.m21());
  const double devicePerTexel = std::sqrt(det) / pixelScale / kMostEnlargement;
  if (devicePerTexel >= 1 || devicePerTexel <= 0) return 0;
  const int level = static_cast<int>(std::floor(std::log2(1 / devicePerTexel)));
  return std::clamp(level, 0, levels - 1);
}

// 0xRRGGBB of a colour, each channel clamped to 0..1 and rounded to 8 bits.
uint32_t packRgb(const Color& c) {
  const auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kBlack = 0;
// Tinted images kept per atlas; beyond this the store starts afresh.
constexpr size_t kMaxTintedBytes = 8u << 20;
// Visible-texel boxes kept per atlas.
constexpr size_t kMaxVisibleBoxes = 4096;

// The image the painter's raster engine writes to, when the software rasteriser can draw into
// it directly: a premultiplied ARGB32 image of its own (not shared, so writing cannot detach it
// from the engine), plain source-over and an affine transform. For a widget this is the window's
// backing store, reached through the engine (the painter's device is the widget); a widget is
// only drawn into with a clip, which keeps the drawing inside the area being repainted.
// Only where the rasteriser has its eight-pixel steps: one pixel at a time it is slower than
// QPainter's own vector code.
QImage* directTarget(QPainter& painter) {
  if (!TriangleRaster::wideStepsAvailable()) return nullptr;
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  if (device != painter.device() && !painter.hasClipping()) return nullptr;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached()) return nullptr;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver) return nullptr;
  if (painter.deviceTransform().type() == QTransform::TxProject) return nullptr;
  return image;
}

// The painter's clip on the device as rectangles (the whole image when it does not clip), kept
// from one call to the next while the clip stays the same: every part of every pet asks for
// it, and a frame's repaint may hold many rectangles. `banded` tells whether they come in bands
// from top to bottom (rectangles of a band share their rows; bands do not overlap), as a
// region's do.
struct DeviceClip {
  QRegion logical;
  QTransform toDevice;
  QRect image;
  bool clipping = false;
  std::vector<QRect> rects;
  bool banded = false;
};

const DeviceClip& deviceClip(QPainter& painter, const QImage& image) {
  thread_local DeviceClip kept;
  QRegion logical;
  QTransform toDevice;
  const bool clipping = painter.hasClipping();
  if (clipping) {
    // clipRegion() answers in the current logical coordinates: asked without a transform.
    // Without a window and viewport only the world transform need be set aside.
    const bool view = painter.viewTransformEnabled();
    const QTransform world = painter.worldTransform();
    if (view) {
      painter.save();
      painter.resetTransform();
    } else {
      painter.setWorldTransform(QTransform());
    }
    toDevice = painter.deviceTransform();  // widget offset, pixel ratio
    logical = painter.clipRegion();
    if (view) {
      painter.restore();
    } else {
      painter.setWorldTransform(world);
    }
  }
  if (kept.clipping == clipping && kept.image == image.rect() && kept.toDevice == toDevice &&
      kept.logical == logical && !kept.rects.empty())
    return kept;
  QRegion device(image.rect());
  if (clipping) device = toDevice.isIdentity() ? logical : toDevice.map(logical);
  kept = {logical, toDevice, image.rect(), clipping, {device.begin(), device.end()}, true};
  for (size_t i = 1; i < kept.rects.size() && kept.banded; ++i) {
    const QRect &a = kept.rects[i - 1], &b = kept.rects[i];
    kept.banded = (a.top() == b.top() && a.bottom() == b.bottom()) || b.top() > a.bottom();
  }
  return kept;
}

struct UvBox {
  float minU, maxU, minV, maxV;
};

// Page pixel box of a command's texels (uv pairs of `count` vertices).
UvBox uvBox(const float* t, uint32_t count) {
  UvBox b{t[0], t[0], t[1], t[1]};
  for (uint32_t i = 1; i < count; ++i) {
    b.minU = std::min(b.minU, t[i * 2]);
    b.maxU = std::max(b.maxU, t[i * 2]);
    b.minV = std::min(b.minV, t[i * 2 + 1]);
    b.maxV = std::max(b.maxV, t[i * 2 + 1]);
  }
  return b;
}

// One mip level for a whole mesh, from its overall on-screen scale: its page area against its
// area on the device.
int meshLevel(const DrawCommand& cmd, const UvBox& uv, const QTransform& base,
              const AtlasTextures& textures) {
  const double du = uv.maxU - uv.minU, dv = uv.maxV - uv.minV;
  const double dw = cmd.maxX - cmd.minX, dh = cmd.maxY - cmd.minY;
  if (!(du > 0 && dv > 0))
    return levelFor(QTransform(), textures.pixelScaleX(cmd.page), textures.levelCount(cmd.page));
  const double scale = std::sqrt((dw * dh) / (du * dv) * std::fabs(base.determinant()));
  return levelFor(QTransform::fromScale(scale, scale), textures.pixelScaleX(cmd.page),
                  textures.levelCount(cmd.page));
}

// Pages larger than the rasteriser can sample are refused, naming the atlas and the page.
void checkPageSize(const Atlas& atlas, const AtlasPage& page, QSize size) {
  if (size.width() <= kMaxPageSize && size.height() <= kMaxPageSize) return;
  throw SkeletonError(atlas.fileName() + ": page image '" + page.name + "' is " +
                      std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                      " pixels, more than " + std::to_string(kMaxPageSize) + " a side");
}

// How one command is drawn, decided once for both back ends so that they show the same thing.
struct CommandPlan {
  double opacity = 0;                  // 0..1: the command's alpha times the painter's opacity
  int alpha = 0;                       // the same in 0..256, as both back ends round it
  UvBox uv{};                          // page pixels
  int level = 0;                       // mip level sampled
  QTransform pageToDevice;             // quads only
  const QImage* levelImage = nullptr;  // the level of the page
  QImage tinted;                       // the sampled part of the level, tinted; null when plain
  QRect texels;                        // where samples may read, in texels of image()
  QTransform pageToTexel;              // page pixels → texels of image()
  // Quads: the part of `texels` whose pixels can show anything (texels of image()), null when
  // that is all of it: beyond it every sample reads fully transparent texels only.
  QRect showing;
  bool showsNothing = false;  // quads: every texel is fully transparent

  const QImage& image() const { return tinted.isNull() ? *levelImage : tinted; }
};

// Plans `cmd` (`p`, `t`: its positions and page uvs) for a device reached through `base`;
// false when nothing of it would show: outside `visible` (device pixels; null = no limit),
// fully transparent, or without texels on the page.
bool planCommand(const DrawCommand& cmd, const float* p, const float* t, const QTransform& base,
                 const QRectF& visible, double painterOpacity, const AtlasTextures& textures,
                 CommandPlan& plan) {
  if (cmd.page < 0 || cmd.page >= textures.pageCount()) return false;
  const QRectF box = base.mapRect(QRectF(cmd.minX, cmd.minY, cmd.maxX - cmd.minX, cmd.maxY - cmd.minY));
  if (!visible.isNull() && !box.adjusted(-1, -1, 1, 1).intersects(visible)) return false;
  // The painter's opacity multiplies the command's alpha: a pet fading out fades every part.
  plan.opacity = std::clamp(static_cast<double>(cmd.color.a) * painterOpacity, 0.0, 1.0);
  plan.alpha = static_cast<int>(std::lround(plan.opacity * 256));
  if (plan.alpha == 0) return false;

  const float psx = textures.pixelScaleX(cmd.page), psy = textures.pixelScaleY(cmd.page);
  plan.uv = uvBox(t, cmd.vertexCount);
  if (cmd.quad) {
    QTransform pageToWorld;
    if (!affineFrom(t, t + 2, t + 6, p, p + 2, p + 6, pageToWorld)) return false;
    plan.pageToDevice = pageToWorld * base;
    plan.level = levelFor(plan.pageToDevice, psx, textures.levelCount(cmd.page));
  } else {
    plan.level = meshLevel(cmd, plan.uv, base, textures);
  }
  const double f = std::ldexp(1.0, -plan.level);  // page pixels → level texels
  plan.levelImage = &textures.level(cmd.page, plan.level);
  const auto [minU, maxU, minV, maxV] = plan.uv;
  plan.texels = QRectF(minU * psx * f, minV * psy * f, (maxU - minU) * psx * f, (maxV - minV) * psy * f)
                    .toAlignedRect()
                    .intersected(plan.levelImage->rect());
  if (plan.texels.isEmpty()) return false;
  plan.pageToTexel = QTransform::fromScale(psx * f, psy * f);
  if (cmd.quad) {
    // Filtering reaches a texel from pixels up to a texel away: two are kept all round, which
    // also covers the rounding of the rasteriser's fixed-point steps.
    const QRect seen = textures.visibleTexels(cmd.page, plan.level, plan.texels);
    plan.showsNothing = seen.isEmpty();
    const QRect showing = seen.adjusted(-2, -2, 2, 2).intersected(plan.texels);
    if (!plan.showsNothing && showing != plan.texels) plan.showing = showing;
  }

  const uint32_t light = packRgb(cmd.color), dark = packRgb(cmd.dark);
  if (light != kWhite || dark != kBlack) {
    // Only the texels sampled are tinted, with one more all round where the page has them:
    // filtering at the edges reads those, the rasteriser's wide steps read texels in pairs and
    // the row below, and a QPainter brush repeats its image beyond it.
    const QRect cut = plan.texels.adjusted(-1, -1, 1, 1).intersected(plan.levelImage->rect());
    plan.tinted = textures.tinted(cmd.page, plan.level, cut, light, dark);
    plan.texels.translate(-cut.topLeft());
    if (!plan.showing.isNull()) plan.showing.translate(-cut.topLeft());
    plan.pageToTexel = plan.pageToTexel * QTransform::fromTranslate(-cut.x(), -cut.y());
  }
  return true;
}

// drawSkeleton's path through the software rasteriser, drawing what planCommand decides.
int drawDirect(QPainter& painter, QImage& target, const DrawList& list, const AtlasTextures& textures,
               bool mirror) {
  // Read without saving and restoring the painter's state: this runs for every part of every
  // pet at every frame.
  const QTransform base = QTransform::fromScale(mirror ? -1 : 1, -1) * painter.deviceTransform();
  const Bounds bounds = list.bounds();
  if (bounds.empty()) return 0;
  // Every pixel the list fills lies in its box on the device: the clip is cut to it, so that the
  // fills of a small part do not go through the many rectangles of a whole frame's repaint.
  const QRect box = base.mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height))
                        .toAlignedRect()
                        .adjusted(-2, -2, 2, 2);
  const DeviceClip& frame = deviceClip(painter, target);
  // In bands from top to bottom, only those of the bands the box spans need be looked at.
  auto from = frame.rects.begin();
  if (frame.banded) {
    from = std::partition_point(frame.rects.begin(), frame.rects.end(),
                                [&box](const QRect& r) { return r.bottom() < box.top(); });
  }
  thread_local std::vector<QRect> clips;  // both back ends copy what they keep
  clips.clear();
  for (auto it = from; it != frame.rects.end() && (!frame.banded || it->top() <= box.bottom()); ++it) {
    const QRect r = *it & box;
    if (!r.isEmpty()) clips.push_back(r);
  }
  const double opacity = painter.opacity();
  QRect visible;
  for (const QRect& r : clips) visible |= r;
  visible &= target.rect();
  if (visible.isEmpty()) return 0;
  DeferredFills* deferred = DeferredFills::current();
  std::optional<TriangleRaster> now;
  if (deferred) {
    deferred->begin(target, clips);
  } else {
    now.emplace(target, clips);
  }

  int drawn = 0;
  const float* pos = list.positions.data();
  const float* uv = list.uvs.data();
  thread_local std::vector<float> device;
  for (const DrawCommand& cmd : list.commands) {
    const float* p = pos + static_cast<size_t>(cmd.firstVertex) * 2;
    const float* t = uv + static_cast<size_t>(cmd.firstVertex) * 2;
    CommandPlan plan;
    if (!planCommand(cmd, p, t, base, QRectF(visible), opacity, textures, plan)) continue;
    ++drawn;
    const QTransform& pageToTexel = plan.pageToTexel;
    const QImage* image = &plan.image();
    if (deferred && !plan.tinted.isNull()) image = deferred->keep(plan.tinted);
    const RasterSource source{image, plan.texels};

    const auto fill = [&](std::span<const float> corners, const QTransform& toTexel,
                          const RasterSource& from) {
      if (deferred) {
        deferred->add(corners, toTexel, from, plan.alpha, cmd.blend);
      } else {
        now->fill(corners, toTexel, from, plan.alpha, cmd.blend);
      }
    };
    if (cmd.quad) {
      bool invertible = false;
      const QTransform deviceToTexel = plan.pageToDevice.inverted(&invertible) * pageToTexel;
      if (!invertible) continue;
      if (plan.showsNothing) continue;
      float corners[8];
      if (plan.showing.isNull()) {
        for (int i = 0; i < 4; ++i) {
          const QPointF d = base.map(QPointF(p[i * 2], p[i * 2 + 1]));
          corners[i * 2] = static_cast<float>(d.x());
          corners[i * 2 + 1] = static_cast<float>(d.y());
        }
      } else {
        // Only the part of the quad over texels that show: transparent margins cost nothing.
        const QTransform texelToDevice = deviceToTexel.inverted();
        const QRectF r(plan.showing);
        const QPointF at[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
          const QPointF d = texelToDevice.map(at[i]);
          corners[i * 2] = static_cast<float>(d.x());
          corners[i * 2 + 1] = static_cast<float>(d.y());
        }
      }
      fill(corners, deviceToTexel, source);  // one span per row
      continue;
    }

    // Meshes: vertices mapped once and shared by their triangles (no seams between them).
    device.resize(static_cast<size_t>(cmd.vertexCount) * 2);
    for (uint32_t i = 0; i < cmd.vertexCount; ++i) {
      const QPointF d = base.map(QPointF(p[i * 2], p[i * 2 + 1]));
      device[i * 2] = static_cast<float>(d.x());
      device[i * 2 + 1] = static_cast<float>(d.y());
    }
    const uint16_t* idx = list.indices.data() + cmd.firstIndex;
    for (uint32_t k = 0; k + 2 < cmd.indexCount; k += 3) {
      const uint16_t i0 = idx[k], i1 = idx[k + 1], i2 = idx[k + 2];
      if (i0 >= cmd.vertexCount || i1 >= cmd.vertexCount || i2 >= cmd.vertexCount) continue;
      const float tri[6] = {device[i0 * 2],     device[i0 * 2 + 1], device[i1 * 2],
                            device[i1 * 2 + 1], device[i2 * 2],     device[i2 * 2 + 1]};
      float tex[6];
      for (int j = 0; j < 3; ++j) {
        const uint16_t i = idx[k + j];
        const QPointF q = pageToTexel.map(QPointF(t[i * 2], t[i * 2 + 1]));
        tex[j * 2] = static_cast<float>(q.x());
        tex[j * 2 + 1] = static_cast<float>(q.y());
      }
      QTransform deviceToTexel;
      if (!affineFrom(tri, tri + 2, tri + 4, tex, tex + 2, tex + 4, deviceToTexel)) continue;
      fill(tri, deviceToTexel, source);
    }
  }
  return drawn;
}

}  // namespace

void tintImage(QImage& image, uint32_t light, uint32_t dark) {
  const int lr = static_cast<int>((light >> 16) & 0xff), lg = static_cast<int>((light >> 8) & 0xff),
            lb = static_cast<int>(light & 0xff);
  const int dr = static_cast<int>((dark >> 16) & 0xff), dg = static_cast<int>((dark >> 8) & 0xff),
            db = static_cast<int>(dark & 0xff);
  // c × l + (a − c) × d stays within 0..a, so the result is valid premultiplied colour.
  const auto mix = [](int c, int a, int l, int d) { return (c * l + (a - c) * d + 127) / 255; };
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int a = qAlpha(p);
      if (a == 0) continue;
      line[x] = qRgba(mix(qRed(p), a, lr, dr), mix(qGreen(p), a, lg, dg), mix(qBlue(p), a, lb, db), a);
    }
  }
}

QImage AtlasTextures::tinted(int page, int level, const QRect& rect, uint32_t light, uint32_t dark) const {
  const TintKey key{page, level, rect.x(), rect.y(), rect.width(), rect.height(), light, dark};
  std::lock_guard lock(_tintMutex);
  if (const auto it = _tinted.find(key); it != _tinted.end()) return it->second;
  QImage image = _pages[page].levels[level].copy(rect);
  image.detach();
  tintImage(image, light, dark);
  const size_t bytes = static_cast<size_t>(image.sizeInBytes());
  if (_tintedBytes + bytes > kMaxTintedBytes) {
    _tinted.clear();
    _tintedBytes = 0;
  }
  _tinted.emplace(key, image);
  _tintedBytes += bytes;
  ++_tintsComputed;
  return image;
}

QRect AtlasTextures::visibleTexels(int page, int level, const QRect& rect) const {
  const QImage& image = _pages[page].levels[level];
  const QRect r = rect.intersected(image.rect());
  if (r.isEmpty()) return {};
  uint64_t key = 0x9e3779b97f4a7c15u;
  for (const int v : {page, level, r.x(), r.y(), r.width(), r.height()}) {
    key = (key ^ static_cast<uint32_t>(v)) * 0xff51afd7ed558ccdu;
    key ^= key >> 29;
  }
  std::lock_guard lock(_visibleMutex);
  if (const auto it = _visible.find(key);
      it != _visible.end() && it->second.page == page && it->second.level == level && it->second.rect == r)
    return it->second.visible;
  int left = r.right() + 1, right = r.left() - 1, top = r.bottom() + 1, bottom = r.top() - 1;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int x0 = r.left();
    while (x0 <= r.right() && qAlpha(line[x0]) == 0) ++x0;
    if (x0 > r.right()) continue;
    int x1 = r.right();
    while (qAlpha(line[x1]) == 0) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  const QRect seen = left <= right ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
  // One entry per attachment and level in use; a store that somehow keeps growing starts afresh.
  if (_visible.size() >= kMaxVisibleBoxes) _visible.clear();
  _visible[key] = {page, level, r, seen};
  return seen;
}

size_t AtlasTextures::tintedBytes() const {
  std::lock_guard lock(_tintMutex);
  return _tintedBytes;
}

int AtlasTextures::tintsComputed() const {
  std::lock_guard lock(_tintMutex);
  return _tintsComputed;
}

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
    QImageReader reader(path);
    // The size in the file's header first: an oversized page is refused before it is decoded.
    if (const QSize size = reader.size(); size.isValid()) checkPageSize(atlas, page, size);
    QImage image = reader.read();
    if (image.isNull()) {
      throw SkeletonError(atlas.fileName() + ": page image '" + page.name + "' is missing or unreadable");
    }
    checkPageSize(atlas, page, image.size());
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
    checkPageSize(atlas, atlas.pages()[i], pages[i].size());
    textures->addPage(atlas.pages()[i], std::move(pages[i]));
  }
  return textures;
}

int drawSkeleton(QPainter& painter, const DrawList& list, const AtlasTextures& textures, bool mirror) {
  if (list.commands.empty()) return 0;
  if (QImage* target = directTarget(painter)) return drawDirect(painter, *target, list, textures, mirror);
  // What is waiting to be filled lies under this.
  if (DeferredFills* deferred = DeferredFills::current()) deferred->run();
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
  const bool smoothEdges = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setPen(Qt::NoPen);
  const float* pos = list.positions.data();
  const float* uv = list.uvs.data();
  // Device positions of one mesh's vertices, reused across commands.
  thread_local std::vector<QPointF> device;

  const double opacity = painter.opacity();
  for (const DrawCommand& cmd : list.commands) {
    const float* p = pos + static_cast<size_t>(cmd.firstVertex) * 2;
    const float* t = uv + static_cast<size_t>(cmd.firstVertex) * 2;
    CommandPlan plan;
    if (!planCommand(cmd, p, t, base, visible, opacity, textures, plan)) continue;
    ++drawn;
    painter.setOpacity(plan.opacity);
    painter.setCompositionMode(compositionFor(cmd.blend));

    if (cmd.quad) {
      const QRectF target(plan.uv.minU, plan.uv.minV, plan.uv.maxU - plan.uv.minU,
                          plan.uv.maxV - plan.uv.minV);
      painter.setTransform(plan.pageToDevice);
      painter.drawImage(target, plan.image(), plan.pageToTexel.mapRect(target));
      continue;
    }

    // Meshes: every triangle is an affine map of its page triangle. Vertices are mapped to the
    // device once and shared by all triangles using them, and drawn without antialiasing, so
    // that a shared edge is rasterised identically from both sides (no hairline seams).
    device.resize(cmd.vertexCount);
    for (uint32_t i = 0; i < cmd.vertexCount; ++i) device[i] = base.map(QPointF(p[i * 2], p[i * 2 + 1]));
    const QTransform texelToPage = plan.pageToTexel.inverted();
    const QImage& image = plan.image();
    QBrush brush(image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setWorldTransform(QTransform());
    const uint16_t* idx = list.indices.data() + cmd.firstIndex;
    for (uint32_t k = 0; k + 2 < cmd.indexCount; k += 3) {
      const uint16_t i0 = idx[k], i1 = idx[k + 1], i2 = idx[k + 2];
      if (i0 >= cmd.vertexCount || i1 >= cmd.vertexCount || i2 >= cmd.vertexCount) continue;
      const float d0[2] = {static_cast<float>(device[i0].x()), static_cast<float>(device[i0].y())};
      const float d1[2] = {static_cast<float>(device[i1].x()), static_cast<float>(device[i1].y())};
      const float d2[2] = {static_cast<float>(device[i2].x()), static_cast<float>(device[i2].y())};
      QTransform pageToDevice;
      if (!affineFrom(t + i0 * 2, t + i1 * 2, t + i2 * 2, d0, d1, d2, pageToDevice)) continue;
      brush.setTransform(texelToPage * pageToDevice);
      painter.setBrush(brush);
      const QPointF tri[3] = {device[i0], device[i1], device[i2]};
      painter.drawConvexPolygon(tri, 3);
    }
    painter.setRenderHint(QPainter::Antialiasing, smoothEdges);
  }
  painter.restore();
  return drawn;
}

}  // namespace fluzz::skeleton
