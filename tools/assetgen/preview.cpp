/*
 * Renders contact sheets as PNG files: designs standing in a grid, the same designs across a row
 * of actions, sampled frames of skeleton animations, and a captioned flow of plain images. For a
 * pet, composition turns a design and an optional action into an ordered part list, and drawPet
 * poses the body first, then hangs the other parts on the body's posed bones. The writers share no
 * state. Each works out its sheet size, paints into a QImage, ends the painter and hands the image
 * to writePng. Skeletons and their files arrive as parallel lists matched by index.
 */
#include "preview.h"

#include "catalog_data.h"
#include "paint_kit.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Borrows pointers into the caller's lists, so those must outlive it. An unknown name gives null
// from both lookups, which drawPet uses to skip parts.
struct Library {
  std::map<std::string, std::pair<const Skeleton*, const SkeletonFiles*>> byName;
  const Skeleton* skeleton(const std::string& n) const {
    auto it = byName.find(n);
    return it == byName.end() ? nullptr : it->second.first;
  }
  const SkeletonFiles* files(const std::string& n) const {
    auto it = byName.find(n);
    return it == byName.end() ? nullptr : it->second.second;
  }
};

// One entry of the drawing list. The list order is the painting order, so later entries cover
// earlier ones.
struct PlacedPart {
  std::string name;
  std::string bone;  // attachment bone of the body; empty = the body itself
  std::string animation;
  bool loop = true;
  std::string skin = "default";
};

// Needs an exact name match and returns null otherwise. composition takes null as "no action" and
// uses its fallback animations.
const ActionSet* findAction(const std::string& name) {
  for (const ActionSet& a : actionSets())
    if (a.name == name) return &a;
  return nullptr;
}

// The parts of a design on screen, in drawing order, with what each plays for `action`.
std::vector<PlacedPart> composition(const Design& d, const ActionSet* action) {
  // Returns the action's animation or the fallback, and writes loop on both paths. The shared loop
  // variable therefore never carries a value over from the previous part, provided pick runs
  // before the matching add.
  auto pick = [](const PartAnim& a, const std::string& fallback, bool& loop) {
    if (!a.name.empty()) {
      loop = a.loop;
      return a.name;
    }
    loop = true;
    return fallback;
  };
  std::vector<PlacedPart> out;
  auto add = [&](const std::string& name, const std::string& bone, const std::string& anim, bool loop = true,
                 const std::string& skin = "default") {
    if (!name.empty()) out.push_back(PlacedPart{name, bone, anim, loop, skin});
  };
  bool loop = true;
  const ActionSet none{};
  const ActionSet& a = action ? *action : none;
  std::string anim = pick(a.effectBot, "", loop);
  add(kEfxBot, "root", anim, loop);
  // These two accessories are left out of the list whatever the action.
  if (d.accBot != "fluzz_acc_bot_041" && d.accBot != "fluzz_acc_bot_049") add(d.accBot, "root", kBaseAnim);
  // backHierarchy decides the depth: "0" puts the back part behind the body, "1" puts it after the
  // face. With any other value it is not drawn.
  if (d.backHierarchy == "0") add(d.back, "back", kBaseAnim);
  anim = pick(a.body, "idle_basic", loop);
  add(d.body, "", anim, loop);
  anim = pick(a.face, "basic", loop);
  add(d.face, "body_face_root", anim, loop);
  if (d.backHierarchy == "1") add(d.back, "back", kBaseAnim);
  add(d.clothes, "clothes", kBaseAnim);
  const bool dizzy = action && action->name.rfind("dizzy", 0) == 0;
  // fluzz_001 plays kHideAll on its hat unless the action name starts with "dizzy"; every other
  // design keeps the base animation.
  add(d.hat, "hat", (d.id == "fluzz_001" && !dizzy) ? kHideAll : kBaseAnim);
  add(d.mask, "mask", kBaseAnim);
  add(d.propR, "prop_r", kBaseAnim);
  anim = pick(a.mood, "", loop);
  add(kMood, "body_mood", anim, loop);
  add(d.accBody, "body_mood", kBaseAnim);
  add(d.accTop, "root", kBaseAnim);
  anim = pick(a.effectTop, "", loop);
  add(kEfxTop, "root", anim, loop);
  anim = pick(a.appear, "", loop);
  add(kEfxAppear, "root", anim, loop);
  add(kTalk, "talk", action && action->name == "waitCleanPoo" ? "talk_broom" : kHideAll);
  anim = pick(a.poo, "", loop);
  add(kPoo, "root", anim, loop, "poo_01");
  anim = pick(a.food, "", loop);
  add(kFood, "root", anim, loop);
  return out;
}

// Draws one pet with its feet at the origin of `view` (skeleton units, y up).
void drawPet(QPainter& p, const Library& lib, const Design& d, const ActionSet* action, double time,
             const QTransform& view) {
  const Skeleton* body = lib.skeleton(d.body);
  if (!body) return;
  const std::vector<PlacedPart> parts = composition(d, action);
  std::string bodyAnim = "idle_basic";
  bool bodyLoop = true;
  for (const PlacedPart& part : parts)
    if (part.name == d.body) {
      bodyAnim = part.animation;
      bodyLoop = part.loop;
    }
  // The body is posed before anything is painted, because even parts drawn behind it need its bone
  // positions. A design with a right-hand prop also passes kHandAnim to the body's evaluation.
  const Pose bodyPose = evaluate(*body, bodyAnim, time, bodyLoop, d.propR.empty() ? "" : kHandAnim);
  const double bodyRotation = bodyPose.bones.at("body").rotationDegrees();
  for (const PlacedPart& part : parts) {
    const Skeleton* s = lib.skeleton(part.name);
    const SkeletonFiles* f = lib.files(part.name);
    if (!s || !f) continue;
    // The body is painted at its turn in the list, not up front, so the parts listed earlier stay
    // behind it. It reuses the pose computed above and needs no placement.
    if (part.name == d.body) {
      drawPose(p, *s, *f, bodyPose, view);
      continue;
    }
    const Pose pose = evaluate(*s, part.animation, time, part.loop);
    auto bone = bodyPose.bones.find(part.bone);
    const double bx = bone == bodyPose.bones.end() ? 0 : bone->second.x;
    const double by = bone == bodyPose.bones.end() ? 0 : bone->second.y;
    // Attached parts turn with the body plus their own bone, and the bone counts twice for prop_r.
    // With the body at 10 degrees and the bone at 5, a hat gets 15 and a right-hand prop 20. A
    // bone that isn't found leaves the body's rotation and an offset of 0, 0.
    double rot = bodyRotation;
    if (part.bone == "prop_r")
      rot += 2 * bone->second.rotationDegrees();
    else if (bone != bodyPose.bones.end() && part.bone != "root")
      rot += bone->second.rotationDegrees();
    // Root parts drop the body's rotation altogether, so ground shadows of motion such as a roll
    // don't turn them; only the root bone's own angle counts.
    if (part.bone == "root") rot = bone->second.rotationDegrees();
    const double r = rot * kPi / 180;
    // Rotates about the part's origin, then moves it to the bone. In place * view Qt applies the
    // left factor first, so this happens in skeleton units before scaling and the y flip.
    const QTransform place(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), bx, by);
    drawPose(p, *s, *f, pose, place * view, part.skin);
  }
}

// The skeleton origin lands on (x, y). At scale 0.26 and y = 236, a point 100 units up is drawn at
// 236 - 26 = 210.
QTransform petView(double x, double y, double scale) {
  // Skeleton units, y up -> canvas pixels, y down.
  return QTransform(scale, 0, 0, -scale, x, y);
}

// The 3 pixel inset leaves a 6 pixel gap between neighbours. Saving and restoring keeps the pen
// and brush from leaking into later drawing.
void cellBackground(QPainter& p, const QRectF& r, int index) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(index % 2 == 0 ? rgb(0xfbf6ef) : rgb(0xf3eee8));
  p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 14, 14);
  p.restore();
}

}  // namespace

void writePetPreview(const QString& dir, const std::vector<PartFile>& parts,
                     const std::vector<SkeletonFiles>& files) {
  Library lib;
  // files[i] must belong to parts[i], so files needs at least as many entries. If a skeleton name
  // repeats, the later entry wins.
  for (size_t i = 0; i < parts.size(); ++i)
    lib.byName[parts[i].skeleton.name] = {&parts[i].skeleton, &files[i]};

  // Overview: all designs standing, 6 by 6.
  {
    const int cell = 220, cols = 6;
    // Rounds up so a partly filled last row gets space: 13 designs give (13 + 5) / 6 = 3 rows.
    const int rows = int((designs().size() + cols - 1) / cols);
    QImage sheet(cols * cell, rows * cell + 60, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(rgb(0xfffaf4));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    drawText(p, QRectF(0, 0, sheet.width(), 60), "Fluzz designs", 30, rgb(0x8a5a4a));
    for (size_t i = 0; i < designs().size(); ++i) {
      const Design& d = designs()[i];
      const QRectF r((i % cols) * cell, 60 + (i / cols) * cell, cell, cell);
      cellBackground(p, r, int(i));
      // The feet stand 44 pixels above the cell's bottom edge, just clear of the caption, which
      // starts at 40.
      drawPet(p, lib, d, nullptr, 0.4, petView(r.center().x(), r.bottom() - 44, 0.26));
      drawText(p, QRectF(r.left(), r.bottom() - 40, r.width(), 34),
               QString::fromStdString(d.id + "  " + d.nameEn), 15, rgb(0x6a4a4a));
    }
    p.end();
    writePng(dir + "/pets_overview.png", sheet);
  }

  // Actions: one row per design.
  const std::vector<std::pair<std::string, double>> columns = {
      {"idle_idle_1", 0.5}, {"idle_idle_5", 0.6},   {"walk_1", 0.25},     {"run_1", 0.18},
      {"wild_1", 0.25},     {"roll_1", 0.1},        {"air", 0.3},         {"fall", 0.12},
      {"hit_2", 0.2},       {"pet_1", 0.3},         {"prone_1", 0.5},     {"stackDown_1", 0.4},
      {"catchUp_1", 0.4},   {"foodAppear_1", 1.0},  {"chew", 0.2},        {"enjoy_1", 0.4},
      {"pooing", 1.4},      {"waitCleanPoo", 0.4},  {"pooRemoving", 0.5}, {"dizzy_dizzy", 0.5},
      {"dizzy_soul", 1.8},  {"summonAppear", 0.15}, {"merge", 0.6},       {"recycle", 0.6}};
  const int cell = 150, perSheet = 12;
  for (size_t first = 0; first < designs().size(); first += perSheet) {
    // The last sheet shrinks to the designs left over: with 30 designs the sheets hold 12, 12 and
    // 6 rows.
    const size_t count = std::min<size_t>(perSheet, designs().size() - first);
    QImage sheet(int(columns.size()) * cell + 140, int(count) * cell + 40,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(rgb(0xfffaf4));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t c = 0; c < columns.size(); ++c)
      drawText(p, QRectF(140 + c * cell, 0, cell, 40), QString::fromStdString(columns[c].first), 14,
               rgb(0x8a5a4a));
    for (size_t row = 0; row < count; ++row) {
      const Design& d = designs()[first + row];
      drawText(p, QRectF(0, 40 + row * cell, 140, cell), QString::fromStdString(d.id + "\n" + d.nameEn), 15,
               rgb(0x6a4a4a));
      for (size_t c = 0; c < columns.size(); ++c) {
        const QRectF r(140 + c * cell, 40 + row * cell, cell, cell);
        // Using row + c alternates the shade both across and down.
        cellBackground(p, r, int(row + c));
        drawPet(p, lib, d, findAction(columns[c].first), columns[c].second,
                petView(r.center().x(), r.bottom() - 22, 0.18));
      }
    }
    p.end();
    writePng(dir + QString("/pets_actions_%1.png").arg(first / perSheet + 1), sheet);
  }
}

void writeUiSkeletonSheet(const QString& path, const std::vector<PartFile>& skeletons,
                          const std::vector<SkeletonFiles>& files) {
  const int cell = 180, samples = 6;
  int rows = 0;
  // Each animation takes one row, so they are counted first to fix the image height before
  // painting starts.
  for (const PartFile& f : skeletons) rows += int(f.skeleton.animations.size());
  QImage sheet(220 + samples * cell, rows * cell + 20, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(rgb(0x5a6a8a));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  int row = 0;
  for (size_t i = 0; i < skeletons.size(); ++i) {
    const Skeleton& s = skeletons[i].skeleton;
    // The setup pose's bounds set scale and centring for all of a skeleton's animations, which
    // keeps their frames comparable. Movement beyond those bounds can leave the cell, as nothing
    // clips it.
    const QRectF box = setupBounds(s);
    for (const auto& [name, anim] : s.animations) {
      drawText(p, QRectF(0, 10 + row * cell, 220, cell), QString::fromStdString(s.name + "\n" + name), 16,
               Qt::white);
      // The floor of 0.1 spreads the samples over a little time even when an animation has no
      // length.
      const double d = std::max(anim.duration(), 0.1);
      for (int k = 0; k < samples; ++k) {
        const QRectF r(220 + k * cell, 10 + row * cell, cell, cell);
        p.fillRect(r.adjusted(3, 3, -3, -3), rgb(0x6a7a9a));
        const double scale = (cell - 30) / std::max(box.width(), box.height());
        // Fits the longer side into 150 pixels, so a 300 by 100 box is drawn at 0.5. The view
        // below maps the box centre to the cell centre.
        const QTransform view(scale, 0, 0, -scale, r.center().x() - box.center().x() * scale,
                              r.center().y() + box.center().y() * scale);
        // Samples include both ends: a duration of 2 gives 0, 0.4, 0.8, 1.2, 1.6 and 2. Looping is
        // off so that the last sample asks for the end, not a wrapped start.
        drawPose(p, s, files[i], evaluate(s, name, d * k / (samples - 1), false), view);
      }
      ++row;
    }
  }
  p.end();
  writePng(path, sheet);
}

// Works in two passes, since the sheet height is known only once every image has a place.
void writeImageSheet(const QString& path, const QString& title,
                     const std::vector<std::pair<QString, QImage>>& images) {
  // Simple flowing layout; big pictures are shown at half size.
  const int width = 1800;
  struct Placed {
    QRectF rect;
    // Points into the caller's list, which works because the layout loop binds its elements by
    // reference.
    const QImage* image;
    QString name;
  };
  std::vector<Placed> placed;
  double x = 10, y = 70, rowHeight = 0;
  for (const auto& [name, image] : images) {
    double scale = 1;
    if (image.width() > 600 || image.height() > 500) scale = 0.5;
    // Narrow images still reserve 110 pixels for their caption, and 22 pixels of height go to the
    // caption line. The drawn rectangle keeps the image's own proportions.
    const double w = std::max(image.width() * scale, 110.0), h = image.height() * scale + 22;
    if (x + w > width - 10) {
      x = 10;
      y += rowHeight + 14;
      rowHeight = 0;
    }
    placed.push_back(Placed{QRectF(x, y, image.width() * scale, image.height() * scale), &image, name});
    x += w + 14;
    rowHeight = std::max(rowHeight, h);
  }
  QImage sheet(width, int(y + rowHeight + 20), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(rgb(0xe9eef3));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  drawText(p, QRectF(0, 0, width, 60), title, 28, rgb(0x5a4a6a));
  for (const Placed& pl : placed) {
    // A checker shows transparency.
    p.save();
    // Clipping trims the 10 pixel squares that overrun the right and bottom edges. It is lifted
    // before the caption, which lies below the rectangle.
    p.setClipRect(pl.rect);
    for (int cy = 0; cy < pl.rect.height(); cy += 10)
      for (int cx = 0; cx < pl.rect.width(); cx += 10)
        p.fillRect(QRectF(pl.rect.x() + cx, pl.rect.y() + cy, 10, 10),
                   ((cx + cy) / 10) % 2 ? rgb(0xffffff) : rgb(0xdfe3e8));
    p.restore();
    p.drawImage(pl.rect, *pl.image);
    // Only the text after the last slash is shown, so "ui/icons/a.png" becomes "a.png".
    drawText(p, QRectF(pl.rect.x() - 4, pl.rect.bottom() + 2, std::max(pl.rect.width(), 110.0) + 8, 18),
             pl.name.section('/', -1), 11, rgb(0x4a4a5a), Qt::AlignLeft | Qt::AlignVCenter, false);
  }
  p.end();
  writePng(path, sheet);
}

}  // namespace assetgen
