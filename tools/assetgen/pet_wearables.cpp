// Clothes, hats, masks, backs, right-hand items and accessories: the shared part library.
#include "catalog_data.h"
#include "paint_kit.h"
#include "pet_parts.h"

#include <cmath>

namespace assetgen {

namespace {

using namespace anim;
// Used as the softShape width for large outlines. Smaller details pass their own value, from 2 to
// 6, so that fine parts are not swamped by the line.
constexpr double kLine = 7;

// A skeleton with a root and one "main" bone carrying every slot unless stated otherwise.
Skeleton itemSkeleton(const std::string& name) {
  Skeleton s;
  s.name = name;
  // The root stays apart from main because finish puts the mirroring scale on root, while the
  // loops in the builders move main or its child bones. Both sit at 0, 0, so piece offsets count
  // from the attachment point.
  s.addBone("root", "", 0, 0);
  s.addBone("main", "root", 0, 0);
  return s;
}

// One string serves as slot name and region name, so pieces of one skeleton need different names.
// The offset cx, cy is relative to the bone with y pointing up, while the painter works from the
// top-left corner with y pointing down. The party hat, at cy 110 and 250 high, therefore reaches
// from 15 below its bone to 235 above it.
void addPiece(Skeleton& s, const std::string& slot, const std::string& bone, double cx, double cy, double w,
              double h, RegionPainter paint) {
  s.addSlot(slot, bone, slot);
  s.addRegion(slot, slot, cx, cy, w, h, std::move(paint));
}

// Call this last. It copies the base loop for the flipped version and walks the slots for the
// hiding one, so a loop or slot added afterwards would be missing from those animations.
void finish(Skeleton& s, bool flip, bool hideAll) {
  // The base loop must exist even for items that only sway a little.
  if (!s.animations.count(kBaseAnim)) cyc(s.anim(kBaseAnim), "main", "rotate", 2.4, {{-2}, {2}});
  if (flip) {
    // Facing right mirrors the whole pet; this loop mirrors the part back so its lettering reads.
    Animation flipped = s.animations.at(kBaseAnim);
    // Both keys hold the same mirrored scale, so the part stays mirrored for the whole loop
    // instead of turning. The second key sits at the copied loop's own end to keep its length,
    // with 1 as the fallback when that length is zero. Root carries no keys from the builders, so
    // nothing is overwritten.
    seq(flipped, "root", "scale", {{0, {-1, 1}}, {flipped.duration() > 0 ? flipped.duration() : 1, {-1, 1}}},
        Ease::stepped);
    // flipped is a copy, so the mirror keys go in beside the sway without touching the base loop.
    s.animations[kFlipAnim] = flipped;
  }
  if (hideAll) {
    Animation& a = s.anim(kHideAll);
    // An empty attachment name at time 0 blanks the slot. Walking s.slots covers extra pieces
    // without naming them here.
    for (const Slot& slot : s.slots) show(a, slot.name, {{0, ""}});
  }
  // Called for its side effect: asking for the animation creates the entry, and no keys are put
  // into it here.
  s.anim("talk_new");
}

// x and y are the top-left corner of the bounding box, not the centre. Callers that want a centred
// shape subtract half the size, as in w / 2 - 30 for a width of 60.
QPainterPath ellipse(double x, double y, double w, double h) {
  QPainterPath p;
  p.addEllipse(QRectF(x, y, w, h));
  return p;
}

// The same radius is used on both axes. A radius of half the short side gives fully round ends, as
// with the 14 wide stick and its radius of 7.
QPainterPath rounded(double x, double y, double w, double h, double r) {
  QPainterPath p;
  p.addRoundedRect(QRectF(x, y, w, h), r, r);
  return p;
}

// ---- Hats (drawn upwards from the hat bone) --------------------------------------------------

Skeleton hat(int index, const std::string& name) {
  // The index selects a drawing, and anything past the numbered cases falls to default. A name
  // added to the catalogue without a new case therefore gets the cap again. The other builders in
  // this file work the same way.
  Skeleton s = itemSkeleton(name);
  bool flip = false;
  switch (index) {
    case 0:  // party hat
      addPiece(s, "hat", "main", 0, 110, 210, 250, [](QPainter& p, double w, double h) {
        QPainterPath cone;
        cone.moveTo(w / 2, 34);
        // The three curves run down the right side, along the bulging base and back up to the tip,
        // so the outline closes where it began.
        cone.quadTo(w * 0.78, h * 0.5, w - 14, h - 26);
        cone.quadTo(w / 2, h - 4, 14, h - 26);
        cone.quadTo(w * 0.22, h * 0.5, w / 2, 34);
        softShape(p, cone, rgb(0xff9ec4), kLine);
        p.save();
        // Clipping keeps the dots from spilling over the sloping sides. It has to be undone before
        // the pompom, which rises above the cone's tip and would lose its top.
        p.setClipPath(cone);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0xfff1a8));
        // i % 2 staggers the dots into two columns: at w = 210 their left edges are 52.5 and
        // 111.3, while y steps through 80, 118, 156 and 194.
        for (int i = 0; i < 4; ++i) p.drawEllipse(QRectF(w * 0.25 + (i % 2) * w * 0.28, 80 + i * 38, 30, 30));
        p.restore();
        softShape(p, ellipse(w / 2 - 30, 4, 60, 60), rgb(0xfff1a8), kLine);
      });
      break;
    case 1:  // beanie
      addPiece(s, "hat", "main", 0, 70, 320, 190, [](QPainter& p, double w, double h) {
        // The bobble goes first so that the dome covers its lower edge. It ends at y 76, and the
        // dome's curve peaks at 60.
        softShape(p, ellipse(w / 2 - 36, 4, 72, 72), rgb(0xfff6ee), kLine);
        QPainterPath dome;
        dome.moveTo(18, h - 40);
        dome.cubicTo(18, 30, w - 18, 30, w - 18, h - 40);
        dome.closeSubpath();
        softShape(p, dome, rgb(0x8fc8ff), kLine);
        // The cuff spans y 124 to 182 at this size and hides the dome's straight lower edge at
        // 150.
        softShape(p, rounded(8, h - 66, w - 16, 58, 26), rgb(0x6aa8e8), kLine);
      });
      break;
    case 2:  // crown
      addPiece(s, "hat", "main", 0, 60, 250, 160, [](QPainter& p, double w, double h) {
        QPainterPath c;
        c.moveTo(16, h - 14);
        c.lineTo(20, 40);
        c.lineTo(w * 0.3, 90);
        c.lineTo(w * 0.5, 16);
        c.lineTo(w * 0.7, 90);
        c.lineTo(w - 20, 40);
        c.lineTo(w - 16, h - 14);
        c.closeSubpath();
        softShape(p, c, rgb(0xffd45e), kLine);
        // The jewels centre on 0.28, 0.50 and 0.72 of the width, which keeps them symmetrical. The
        // middle one gets its own colour.
        for (int i = 0; i < 3; ++i)
          softShape(p, ellipse(w * (0.28 + i * 0.22) - 14, h - 58, 28, 28), rgb(i == 1 ? 0xff6b8a : 0x7fd1ff),
                    4);
      });
      break;
    case 3:  // flower
      addPiece(s, "hat", "main", 30, 70, 200, 200, [](QPainter& p, double w, double h) {
        const QPointF c(w / 2, h / 2);
        for (int i = 0; i < 6; ++i) {
          p.save();
          // Each petal is drawn around the origin, so the painter is first moved to the flower's
          // centre and then turned. The save and restore around it stop the 60 degree turns from
          // adding up.
          p.translate(c);
          p.rotate(i * 60);
          softShape(p, ellipse(-30, -88, 60, 80), rgb(0xffb3d1), 5);
          p.restore();
        }
        // Drawn last to cover the inner petal ends, which stop 8 short of the centre, well inside
        // this disc's radius of 34.
        softShape(p, ellipse(c.x() - 34, c.y() - 34, 68, 68), rgb(0xffe27a), 5);
      });
      break;
    case 4:  // witch hat
      addPiece(s, "hat", "main", 0, 120, 360, 300, [](QPainter& p, double w, double h) {
        // The brim comes first so that the cone, whose base lies at h - 50, stands on it and hides
        // the middle of its far edge.
        softShape(p, ellipse(8, h - 80, w - 16, 70), rgb(0x9b7fd6), kLine);
        QPainterPath cone;
        cone.moveTo(w * 0.22, h - 50);
        cone.quadTo(w * 0.4, 60, w * 0.74, 14);
        cone.quadTo(w * 0.6, 90, w * 0.78, h - 50);
        cone.closeSubpath();
        softShape(p, cone, rgb(0x9b7fd6), kLine);
        softShape(p, rounded(w * 0.24, h - 96, w * 0.52, 34, 12), rgb(0xffd45e), 5);
      });
      break;
    case 5:  // top hat
      addPiece(s, "hat", "main", 0, 100, 260, 250, [](QPainter& p, double w, double h) {
        softShape(p, ellipse(8, h - 64, w - 16, 56), rgb(0x5a6fa8), kLine);
        softShape(p, rounded(w * 0.18, 16, w * 0.64, h - 54, 22), rgb(0x5a6fa8), kLine);
        // fillRect draws no outline, so the ribbon is inset by 4 on both sides to leave the hat's
        // own side lines visible.
        p.fillRect(QRectF(w * 0.18 + 4, h - 110, w * 0.64 - 8, 34), rgb(0xff7f9e));
      });
      break;
    case 6:  // straw hat
      addPiece(s, "hat", "main", 0, 50, 400, 160, [](QPainter& p, double w, double h) {
        softShape(p, ellipse(6, h - 76, w - 12, 70), rgb(0xf5d48a), kLine);
        QPainterPath dome;
        dome.moveTo(w * 0.26, h - 44);
        dome.cubicTo(w * 0.26, 6, w * 0.74, 6, w * 0.74, h - 44);
        dome.closeSubpath();
        softShape(p, dome, rgb(0xf5d48a), kLine);
        p.fillRect(QRectF(w * 0.26 + 2, h - 76, w * 0.48 - 4, 24), rgb(0xff6b6b));
      });
      break;
    default:  // cap with a letter
      // Lettering would read backwards when the pet is mirrored, so this design asks finish for
      // the counter-mirrored loop.
      flip = true;
      // The visor sticks out to the left, so the dome is off centre in its picture: it spans 96 to
      // 310 of 320, 43 right of the middle. The offset of -30 brings it back to 13 right of the
      // bone.
      addPiece(s, "hat", "main", -30, 60, 320, 170, [](QPainter& p, double w, double h) {
        softShape(p, ellipse(4, h - 56, w * 0.62, 48), rgb(0xff8a5c), kLine);
        QPainterPath dome;
        dome.moveTo(w * 0.3, h - 30);
        dome.cubicTo(w * 0.3, 0, w - 10, 0, w - 10, h - 30);
        dome.closeSubpath();
        softShape(p, dome, rgb(0xff8a5c), kLine);
        drawText(p, QRectF(w * 0.46, 34, w * 0.4, h * 0.5), "F", 70, Qt::white);
      });
  }
  cyc(s.anim(kBaseAnim), "main", "rotate", 2.6, {{-2.5}, {2.5}});
  // 1.3 is half of the 2.6 used for the sway, so two squashes fit into one swing and both meet
  // again at the end of the loop. Width grows as height shrinks, which keeps the hat's area nearly
  // constant.
  cyc(s.anim(kBaseAnim), "main", "scale", 1.3, {{1, 1}, {1.015, 0.985}});
  // Hats are the one group here that passes true for hideAll, so they alone get the animation that
  // blanks their slots.
  finish(s, flip, true);
  return s;
}

// ---- Clothes (centred on the clothes bone) ---------------------------------------------------

Skeleton clothes(int index, const std::string& name) {
  Skeleton s = itemSkeleton(name);
  switch (index) {
    case 0: {  // scarf with a swinging tail
      s.addBone("tail", "main", 120, -10);
      // The bone is the swing pivot. With cy -70 and a height of 160 the tail reaches from 10
      // above it to 150 below, so it hangs from its upper end.
      addPiece(s, "tail", "tail", 20, -70, 90, 160, [](QPainter& p, double w, double h) {
        softShape(p, rounded(8, 4, w - 16, h - 8, 22), rgb(0xff7a7a), kLine);
        p.fillRect(QRectF(12, h - 40, w - 24, 10), rgb(0xfff1e0));
      });
      addPiece(s, "scarf", "main", 0, 0, 430, 100, [](QPainter& p, double w, double h) {
        softShape(p, rounded(6, 6, w - 12, h - 12, 40), rgb(0xff7a7a), kLine);
        p.save();
        p.setPen(QPen(rgb(0xfff1e0), 8));
        // Counting from 1 to 5 in sixths of the width leaves the rounded ends free of stripes.
        // Each stripe leans 10 to the left on its way down.
        for (int i = 1; i < 6; ++i) p.drawLine(QPointF(w * i / 6.0, 16), QPointF(w * i / 6.0 - 10, h - 16));
        p.restore();
      });
      // Making the base loop here also switches off the fallback below, so the scarf body keeps
      // still while its tail swings.
      cyc(s.anim(kBaseAnim), "tail", "rotate", 2.0, {{-7}, {7}});
      break;
    }
    case 1:  // bow tie
      addPiece(s, "bow", "main", 0, 30, 200, 110, [](QPainter& p, double w, double h) {
        QPainterPath l;
        l.moveTo(w / 2, h / 2);
        l.quadTo(w * 0.2, -4, 10, h * 0.3);
        l.quadTo(0, h * 0.7, w / 2, h / 2);
        QPainterPath r;
        r.moveTo(w / 2, h / 2);
        r.quadTo(w * 0.8, -4, w - 10, h * 0.3);
        r.quadTo(w, h * 0.7, w / 2, h / 2);
        // Uniting the halves gives one outline for the whole bow. The knot drawn next covers the
        // point where they meet.
        softShape(p, l.united(r), rgb(0x6fa8ff), kLine);
        softShape(p, ellipse(w / 2 - 24, h / 2 - 24, 48, 48), rgb(0x4a86e8), kLine);
      });
      break;
    case 2:  // sailor collar
      addPiece(s, "collar", "main", 0, 10, 380, 160, [](QPainter& p, double w, double h) {
        QPainterPath c;
        c.moveTo(10, 20);
        c.lineTo(w - 10, 20);
        // The lower corner lies on the centre line and makes the V of the collar; the knot is
        // drawn over the lower part of it.
        c.lineTo(w * 0.5, h - 10);
        c.closeSubpath();
        softShape(p, c, rgb(0x4a6fb8), kLine);
        p.save();
        p.setPen(QPen(Qt::white, 7));
        p.drawLine(QPointF(40, 34), QPointF(w - 40, 34));
        p.restore();
        softShape(p, ellipse(w / 2 - 34, h * 0.45, 68, 44), rgb(0xff5c7a), 5);
      });
      break;
    case 3:  // bib with a button
      addPiece(s, "bib", "main", 0, -10, 260, 200, [](QPainter& p, double w, double h) {
        softShape(p, rounded(20, 20, w - 40, h - 30, 40), rgb(0x7fb2e5), kLine);
        p.save();
        p.setPen(QPen(rgb(0xdcecff), 4, Qt::DashLine));
        // Without clearing the brush, drawRoundedRect could fill the bib along with drawing the
        // stitching. The dashed line runs 16 inside the edge on all four sides.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(36, 36, w - 72, h - 62), 30, 30);
        p.restore();
        softShape(p, ellipse(w / 2 - 22, 50, 44, 44), rgb(0xffd45e), 4);
      });
      break;
    case 4:  // knitted band
      addPiece(s, "band", "main", 0, 0, 440, 100, [](QPainter& p, double w, double h) {
        const QPainterPath band = rounded(6, 6, w - 12, h - 12, 40);
        softShape(p, band, rgb(0xa8e6a1), kLine);
        p.save();
        // The stripe is as wide as the whole picture, wider than the band itself, so the clip
        // trims it to the band's ends.
        p.setClipPath(band);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0xfff6a8));
        p.drawRect(QRectF(0, h * 0.4, w, h * 0.2));
        p.restore();
      });
      break;
    default:  // cape collar
      addPiece(s, "cape", "main", 0, 10, 430, 170, [](QPainter& p, double w, double h) {
        QPainterPath c;
        c.moveTo(10, 24);
        c.quadTo(w / 2, 0, w - 10, 24);
        c.quadTo(w * 0.9, h - 10, w / 2, h - 30);
        c.quadTo(w * 0.1, h - 10, 10, 24);
        softShape(p, c, rgb(0xe85c7a), kLine);
        softShape(p, ellipse(w / 2 - 26, 18, 52, 52), rgb(0xffd45e), 5);
      });
  }
  // The test must come before s.anim, which creates the entry. Designs without a loop of their own
  // breathe gently here, so the rotating fallback in finish is not used for clothes.
  if (!s.animations.count(kBaseAnim)) cyc(s.anim(kBaseAnim), "main", "scale", 2.4, {{1, 1}, {1.02, 0.98}});
  finish(s, false, false);
  return s;
}

// ---- Masks (centred on the face) --------------------------------------------------------------

Skeleton mask(int index, const std::string& name) {
  Skeleton s = itemSkeleton(name);
  switch (index) {
    case 0:  // round glasses
      addPiece(s, "glasses", "main", 0, 18, 390, 140, [](QPainter& p, double w, double h) {
        // An alpha of 70 out of 255 tints the lenses but leaves the eyes visible behind them.
        p.setBrush(QColor(220, 240, 255, 70));
        p.setPen(QPen(rgb(0x8a5a3a), 10));
        p.drawEllipse(QRectF(20, 14, 130, 112));
        p.drawEllipse(QRectF(w - 150, 14, 130, 112));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 30 and spanning 120 degrees draws the upper arch of the bridge.
        p.drawArc(QRectF(w / 2 - 40, 40, 80, 60), 30 * 16, 120 * 16);
        (void)h;
      });
      break;
    case 1:  // heart sunglasses
      addPiece(s, "shades", "main", 0, 18, 410, 150, [](QPainter& p, double w, double h) {
        softShape(p, heartPath(QRectF(14, 10, 160, 130)), rgb(0xff5c8a), 6);
        softShape(p, heartPath(QRectF(w - 174, 10, 160, 130)), rgb(0xff5c8a), 6);
        p.setPen(QPen(rgb(0xc2405a), 8));
        p.drawLine(QPointF(170, h * 0.36), QPointF(w - 170, h * 0.36));
        // Both highlights sit towards the left of their lens, as if lit from one side, rather than
        // mirroring each other.
        gloss(p, QRectF(50, 30, 50, 30), 0.7);
        gloss(p, QRectF(w - 140, 30, 50, 30), 0.7);
      });
      break;
    case 2:  // domino mask
      addPiece(s, "domino", "main", 0, 18, 410, 140, [](QPainter& p, double w, double h) {
        QPainterPath m;
        m.addRoundedRect(QRectF(8, 20, w - 16, h - 40), 50, 50);
        QPainterPath holes;
        holes.addEllipse(QRectF(70, 34, 100, 72));
        holes.addEllipse(QRectF(w - 170, 34, 100, 72));
        // Subtracting the ellipses cuts real openings, so the pet's own eyes show through and the
        // outline follows the holes as well.
        softShape(p, m.subtracted(holes), rgb(0xb48ae8), kLine);
      });
      break;
    case 3:  // whiskers
      addPiece(s, "whiskers", "main", 0, -40, 470, 120, [](QPainter& p, double w, double h) {
        QPainterPath wh;
        for (int side = 0; side < 2; ++side)
          for (int i = 0; i < 3; ++i) {
            // The inner ends lie 26 apart, and the outer ends add another 16 per step, so the
            // whiskers fan out. At h = 120 the starts are y 34, 60 and 86 and the tips 18, 60 and
            // 102.
            const double y = h / 2 + (i - 1) * 26;
            if (side == 0) {
              wh.moveTo(110, y);
              wh.lineTo(14, y + (i - 1) * 16);
            } else {
              wh.moveTo(w - 110, y);
              wh.lineTo(w - 14, y + (i - 1) * 16);
            }
          }
        strokeLine(p, wh, rgb(0x6a4a4a), 6);
        softShape(p, ellipse(w / 2 - 22, h / 2 - 44, 44, 32), rgb(0xff8fa8), 4);
      });
      break;
    case 4:  // star stickers
      addPiece(s, "stars", "main", 0, -36, 420, 120, [](QPainter& p, double w, double h) {
        softShape(p, roundedStarPath(QPointF(56, h / 2), 48, 22), rgb(0xffd45e), 5);
        softShape(p, roundedStarPath(QPointF(w - 56, h / 2), 48, 22), rgb(0x8fd6ff), 5);
      });
      break;
    case 5:  // monocle
      // The picture also holds the chain below the lens, so its middle is not the lens's middle.
      // The lens centre is 75 down from the top edge at 105, which puts it 30 above the bone
      // despite the cy of -20.
      addPiece(s, "monocle", "main", 88, -20, 200, 250, [](QPainter& p, double w, double h) {
        p.setBrush(QColor(220, 240, 255, 80));
        p.setPen(QPen(rgb(0xd4a640), 10));
        p.drawEllipse(QRectF(30, 10, 140, 130));
        QPainterPath chain;
        chain.moveTo(150, 130);
        chain.quadTo(170, 200, 120, h - 10);
        strokeLine(p, chain, rgb(0xd4a640), 5);
        (void)w;
      });
      break;
    default:  // goggles
      addPiece(s, "goggles", "main", 0, 22, 440, 160, [](QPainter& p, double w, double h) {
        softShape(p, rounded(4, h / 2 - 18, w - 8, 36, 16), rgb(0x7a6a5a), 5);
        // 30.0 has to be a double like w - 180, since a braced list in a range loop needs a single
        // element type. At w = 440 the lenses start at 30 and 260, leaving equal margins of 30.
        for (double x : {30.0, w - 180}) {
          softShape(p, ellipse(x, 14, 150, 130), rgb(0xb0b8c8), kLine);
          p.setPen(Qt::NoPen);
          p.setBrush(rgb(0x8fe0ff, 200));
          p.drawEllipse(QRectF(x + 18, 32, 114, 94));
          gloss(p, QRectF(x + 30, 40, 50, 30), 0.8);
        }
      });
  }
  // A slight slide of 3 units keeps masks level on the face. Because the base loop now exists,
  // finish adds no rotation.
  cyc(s.anim(kBaseAnim), "main", "translate", 2.0, {{0, 0}, {0, 3}});
  finish(s, false, false);
  return s;
}

// ---- Backs ------------------------------------------------------------------------------------

Skeleton back(int index, const std::string& name) {
  Skeleton s = itemSkeleton(name);
  // Adds two bones, two slots and the flapping loop under fixed names, so it can be used once per
  // skeleton. When both flags are set, butterfly wins for the shape, while bat still suppresses
  // the gloss.
  auto wings = [&](unsigned colour, bool bat, bool butterfly) {
    s.addBone("wing_l", "main", -150, 60);
    s.addBone("wing_r", "main", 150, 60);
    for (int side = -1; side <= 1; side += 2) {
      const std::string slot = side < 0 ? "wing_l" : "wing_r";
      const bool left = side < 0;
      // Capturing by value lets the painter outlive this call, as it is stored with the region.
      // The offset puts the wing's root on its bone: the right picture starts at -10 and the root
      // is drawn at x = 10, giving 0, and the mirrored left one gives -250 + 250 = 0.
      addPiece(s, slot, slot, side * 120, 40, 260, 240, [=](QPainter& p, double w, double h) {
        p.save();
        if (left) {
          // The path is drawn as a right wing. Moving by w and then scaling by -1 maps x to w - x,
          // so the left wing mirrors it within the same picture.
          p.translate(w, 0);
          p.scale(-1, 1);
        }
        QPainterPath wing;
        if (butterfly) {
          wing.addEllipse(QRectF(20, 10, w * 0.8, h * 0.55));
          wing.addEllipse(QRectF(40, h * 0.5, w * 0.55, h * 0.45));
          // The two ellipses overlap, and merging them removes the lines inside and the gap that
          // the path's default odd-even fill would leave there.
          wing = wing.simplified();
        } else if (bat) {
          wing.moveTo(10, h * 0.6);
          wing.quadTo(w * 0.4, 0, w - 10, 20);
          wing.quadTo(w * 0.85, h * 0.5, w - 20, h * 0.75);
          wing.quadTo(w * 0.7, h * 0.6, w * 0.6, h * 0.8);
          wing.quadTo(w * 0.45, h * 0.6, w * 0.32, h * 0.85);
          wing.quadTo(w * 0.2, h * 0.6, 10, h * 0.6);
        } else {
          wing.moveTo(10, h * 0.55);
          wing.cubicTo(w * 0.3, -10, w, 0, w - 10, h * 0.3);
          wing.cubicTo(w * 0.95, h * 0.6, w * 0.7, h * 0.95, w * 0.4, h * 0.85);
          wing.cubicTo(w * 0.2, h * 0.8, 0, h * 0.7, 10, h * 0.55);
        }
        softShape(p, wing, rgb(colour), kLine);
        if (!bat) gloss(p, QRectF(w * 0.35, h * 0.15, w * 0.35, h * 0.2), 0.6);
        p.restore();
      });
    }
    cyc(s.anim(kBaseAnim), "wing_l", "rotate", 0.9, {{-8}, {10}});
    // The angles are those of the left wing with the sign reversed, over the same time, so the
    // wings beat as mirror images.
    cyc(s.anim(kBaseAnim), "wing_r", "rotate", 0.9, {{8}, {-10}});
  };
  switch (index) {
    case 0:
      wings(0xffffff, false, false);
      break;
    case 1:
      wings(0xa58ad6, true, false);
      break;
    case 2:  // backpack peeking out at the sides
      addPiece(s, "pack", "main", 0, 30, 470, 330, [](QPainter& p, double w, double h) {
        softShape(p, rounded(10, 30, w - 20, h - 40, 80), rgb(0xffb45c), kLine);
        softShape(p, rounded(w * 0.2, 10, w * 0.6, 80, 36), rgb(0xff9a3c), kLine);
      });
      cyc(s.anim(kBaseAnim), "main", "translate", 1.6, {{0, 0}, {0, 6}});
      break;
    case 3:
      wings(0x9fe3d0, false, true);
      break;
    default: {  // balloon on a string, in front
      s.addBone("balloon", "main", 40, -40);
      // The pivot is not the string's end: that lies about 96 to the right of the bone and 126
      // above it. String and balloon therefore swing together around a point below them.
      addPiece(s, "balloon", "balloon", 150, 380, 180, 520, [](QPainter& p, double w, double h) {
        QPainterPath string;
        string.moveTo(w * 0.2, h - 6);
        // The string stops at 0.36 of the height, about y 187, which is where the ball's lower
        // edge lies.
        string.cubicTo(w * 0.1, h * 0.75, w * 0.6, h * 0.6, w * 0.5, h * 0.36);
        strokeLine(p, string, rgb(0x9a7a7a), 4);
        const QPainterPath ball = ellipse(14, 10, w - 28, h * 0.34);
        softShape(p, ball, rgb(0xff8fb1), kLine);
        gloss(p, QRectF(w * 0.25, 30, w * 0.3, 50), 0.8);
      });
      cyc(s.anim(kBaseAnim), "balloon", "rotate", 3.0, {{-6}, {6}});
    }
  }
  finish(s, false, false);
  return s;
}

// ---- Right-hand items (the grip is at the bone, the item points up) ----------------------------

Skeleton prop(int index, const std::string& name) {
  Skeleton s = itemSkeleton(name);
  bool flip = false;
  // Draws the shared handle from top down to 4 above the picture's lower edge. Callers draw it
  // first and let the head overlap its upper end.
  auto stick = [](QPainter& p, double w, double h, double top) {
    softShape(p, rounded(w / 2 - 7, top, 14, h - top - 4, 7), rgb(0xf3e3c8), 4);
  };
  switch (index) {
    case 0:
      addPiece(s, "item", "main", 0, 100, 140, 240, [stick](QPainter& p, double w, double h) {
        stick(p, w, h, 110);
        // The width is used for both dimensions to keep the candy round in a taller picture. It
        // reaches down to y 134, past the stick's top at 110.
        softShape(p, ellipse(6, 6, w - 12, w - 12), rgb(0xff8fb1), 6);
        QPainterPath swirl;
        for (int i = 0; i <= 40; ++i) {
          // The spiral runs to an angle of 18 radians, nearly three turns, while its radius grows
          // from 4 to 56. With half of the 9 wide stroke added it still fits within the candy's
          // radius of 64.
          const double a = i * 0.45, r = 4 + i * 1.3;
          const QPointF pt(w / 2 + r * std::cos(a), w / 2 + r * std::sin(a));
          if (i == 0)
            swirl.moveTo(pt);
          else
            swirl.lineTo(pt);
        }
        strokeLine(p, swirl, rgb(0xfff6f8), 9);
      });
      break;
    case 1:
      addPiece(s, "item", "main", 0, 110, 150, 260, [](QPainter& p, double w, double h) {
        softShape(p, rounded(w / 2 - 6, 100, 12, h - 104, 6), rgb(0x7fcf8a), 4);
        softShape(p, ellipse(w / 2, 150, 50, 28), rgb(0x7fcf8a), 4);
        const QPointF c(w / 2, 64);
        for (int i = 0; i < 5; ++i) {
          p.save();
          p.translate(c);
          // Five petals share the full circle, hence 72 degrees each. They reach 60 from the
          // centre at y 64, so the top one stays 4 inside the picture.
          p.rotate(i * 72);
          softShape(p, ellipse(-22, -60, 44, 56), rgb(0xffc4e0), 4);
          p.restore();
        }
        softShape(p, ellipse(c.x() - 22, c.y() - 22, 44, 44), rgb(0xffe27a), 4);
      });
      break;
    case 2:
      addPiece(s, "item", "main", 0, 110, 160, 260, [stick](QPainter& p, double w, double h) {
        stick(p, w, h, 110);
        softShape(p, roundedStarPath(QPointF(w / 2, 72), 70, 32), rgb(0xffe27a), 6);
        gloss(p, QRectF(w * 0.35, 40, 30, 24), 0.8);
      });
      // Gives the wand a quicker, wider swing; the fallback after the switch then leaves it alone.
      cyc(s.anim(kBaseAnim), "main", "rotate", 1.2, {{-8}, {8}});
      break;
    case 3:  // carrot
      addPiece(s, "item", "main", 0, 70, 110, 220, [](QPainter& p, double w, double h) {
        for (int i = -1; i <= 1; ++i) {
          p.save();
          p.translate(w / 2, 70);
          p.rotate(i * 25);
          // The leaves are drawn before the root so that its upper edge covers their bases. They
          // fan out at -25, 0 and 25 degrees from a point at y 70.
          softShape(p, ellipse(-14, -66, 28, 70), rgb(0x7fcf8a), 4);
          p.restore();
        }
        QPainterPath c;
        c.moveTo(12, 74);
        c.quadTo(w / 2, 56, w - 12, 74);
        c.quadTo(w * 0.62, h * 0.8, w / 2, h - 6);
        c.quadTo(w * 0.38, h * 0.8, 12, 74);
        softShape(p, c, rgb(0xffa04a), 6);
      });
      break;
    case 4:  // little flag with a letter
      // The flag carries a letter, so it needs the counter-mirrored loop as the cap does.
      flip = true;
      addPiece(s, "item", "main", 50, 110, 240, 260, [](QPainter& p, double w, double h) {
        softShape(p, rounded(10, 10, 14, h - 14, 7), rgb(0xc8a88a), 4);
        QPainterPath f;
        f.moveTo(22, 20);
        f.quadTo(w * 0.55, 0, w - 8, 30);
        f.lineTo(w - 8, 130);
        f.quadTo(w * 0.55, 100, 22, 130);
        f.closeSubpath();
        softShape(p, f, rgb(0x6fc3ff), 6);
        drawText(p, QRectF(30, 20, w - 40, 110), "F", 72, Qt::white);
      });
      cyc(s.anim(kBaseAnim), "main", "rotate", 1.0, {{-5}, {5}});
      break;
    default:  // teddy
      addPiece(s, "item", "main", 0, 70, 170, 190, [](QPainter& p, double w, double h) {
        const QColor fur = rgb(0xd9a06b);
        softShape(p, ellipse(10, 6, 50, 50), fur, 5);
        softShape(p, ellipse(w - 60, 6, 50, 50), fur, 5);
        softShape(p, ellipse(w * 0.2, h * 0.45, w * 0.6, h * 0.52), fur, 5);
        // The head follows the ears and the body so that it overlaps both: the body starts at y
        // 85.5 and the head reaches down to 124.5.
        softShape(p, ellipse(20, 20, w - 40, h * 0.55), fur, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0x4a2f36));
        p.drawEllipse(QRectF(w * 0.36, 60, 14, 16));
        p.drawEllipse(QRectF(w * 0.56, 60, 14, 16));
        softShape(p, ellipse(w / 2 - 22, 80, 44, 30), rgb(0xf3d2b0), 3);
      });
  }
  // Covers the items that set no loop in their case. It has to precede finish, whose own fallback
  // would sway them by 2 degrees instead of 6.
  if (!s.animations.count(kBaseAnim)) cyc(s.anim(kBaseAnim), "main", "rotate", 1.6, {{-6}, {6}});
  finish(s, flip, false);
  return s;
}

// ---- Accessories ------------------------------------------------------------------------------

Skeleton accTop(int index, const std::string& name) {
  Skeleton s = itemSkeleton(name);
  switch (index) {
    case 0:  // halo
      // The bone stays at the origin, so the pieces of this group are lifted by offsets or bone
      // positions of 600 and more.
      addPiece(s, "halo", "main", 0, 640, 240, 70, [](QPainter& p, double w, double h) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rgb(0xffe27a), 16));
        p.drawEllipse(QRectF(12, 12, w - 24, h - 24));
        p.setPen(QPen(QColor(255, 255, 255, 160), 5));
        p.drawArc(QRectF(12, 12, w - 24, h - 24), 100 * 16, 60 * 16);
      });
      cyc(s.anim(kBaseAnim), "main", "translate", 2.0, {{0, 0}, {0, 12}});
      break;
    case 1: {  // little rain cloud with drops
      // As a child of main the drop follows the drifting cloud while it falls on its own bone.
      s.addBone("drop", "main", 40, 600);
      addPiece(s, "drop", "drop", 0, 0, 30, 44, [](QPainter& p, double w, double h) {
        softShape(p, dropPath(QRectF(3, 3, w - 6, h - 6)), rgb(0x8fd0ff), 3);
      });
      addPiece(s, "cloud", "main", 60, 680, 220, 130, [](QPainter& p, double w, double h) {
        softShape(p, cloudPath(QRectF(8, 8, w - 16, h - 16)), rgb(0xf4f7ff), kLine, rgb(0xa8b4d0));
      });
      Animation& a = s.anim(kBaseAnim);
      seq(a, "drop", "translate", {{0, {0, 0}}, {1.0, {0, -90}}}, Ease::linear);
      // The drop stays solid for most of the fall and is fully transparent at 1.0, when it has
      // come down 90 units. Its jump back to the start is therefore not seen.
      alpha(a, "drop", {{0, 1}, {0.7, 1}, {1.0, 0}});
      cyc(a, "main", "translate", 2.0, {{0, 0}, {10, 6}});
      break;
    }
    case 2:  // floating star
      // The bone itself is moved, not just the picture, so that the star turns around its own
      // centre. With the position given as a piece offset it would swing in a wide arc around the
      // origin.
      s.bone("main").x = -190;
      s.bone("main").y = 620;
      addPiece(s, "star", "main", 0, 0, 120, 120, [](QPainter& p, double w, double h) {
        softShape(p, roundedStarPath(QPointF(w / 2, h / 2 + 4), 54, 25), rgb(0xffe27a), 6);
        gloss(p, QRectF(w * 0.3, h * 0.25, 30, 20), 0.8);
      });
      cyc(s.anim(kBaseAnim), "main", "rotate", 3.0, {{-12}, {12}});
      cyc(s.anim(kBaseAnim), "main", "translate", 1.5, {{0, 0}, {0, 16}});
      break;
    default: {  // butterfly
      // The bone has to sit on the butterfly because the flap scales x. Around the origin, a scale
      // of 0.4 would drag it from x 210 to 84 with each beat.
      s.bone("main").x = 210;
      s.bone("main").y = 600;
      addPiece(s, "butterfly", "main", 0, 0, 130, 100, [](QPainter& p, double w, double h) {
        softShape(p, ellipse(4, 4, w / 2 - 4, h * 0.6), rgb(0xffa8d8), 4);
        softShape(p, ellipse(w / 2, 4, w / 2 - 4, h * 0.6), rgb(0xffa8d8), 4);
        softShape(p, ellipse(14, h * 0.5, w / 2 - 18, h * 0.45), rgb(0xc8a8ff), 4);
        softShape(p, ellipse(w / 2 + 4, h * 0.5, w / 2 - 18, h * 0.45), rgb(0xc8a8ff), 4);
        softShape(p, rounded(w / 2 - 6, 10, 12, h - 20, 6), rgb(0x6a4a5a), 2);
      });
      Animation& a = s.anim(kBaseAnim);
      // Narrowing x alone to 0.4 looks like wings folding. The slower translate loop below lets
      // the butterfly wander while it flaps.
      cyc(a, "main", "scale", 0.4, {{1, 1}, {0.4, 1}});
      cyc(a, "main", "translate", 3.0, {{0, 0}, {-30, 20}, {0, 36}, {20, 14}});
    }
  }
  finish(s, false, false);
  return s;
}

// All four designs share the offset -20, -20 and the same sway, so they can be swapped without
// shifting. The badge is lettered and is the one that asks for the flipped loop.
Skeleton accBody(int index, const std::string& name) {
  Skeleton s = itemSkeleton(name);
  bool flip = false;
  switch (index) {
    case 0:
      addPiece(s, "clip", "main", -20, -20, 150, 100, [](QPainter& p, double w, double h) {
        QPainterPath bow;
        bow.addEllipse(QRectF(6, 10, w / 2 - 6, h - 20));
        bow.addEllipse(QRectF(w / 2, 10, w / 2 - 6, h - 20));
        softShape(p, bow.simplified(), rgb(0xff8fb1), 5);
        softShape(p, ellipse(w / 2 - 20, h / 2 - 20, 40, 40), rgb(0xff6b9a), 5);
      });
      break;
    case 1:
      addPiece(s, "clip", "main", -20, -20, 120, 120, [](QPainter& p, double w, double h) {
        const QPointF c(w / 2, h / 2);
        for (int i = 0; i < 5; ++i) {
          p.save();
          p.translate(c);
          p.rotate(i * 72);
          softShape(p, ellipse(-18, -52, 36, 44), rgb(0xfff1a8), 4);
          p.restore();
        }
        softShape(p, ellipse(c.x() - 18, c.y() - 18, 36, 36), rgb(0xffa04a), 4);
      });
      break;
    case 2:
      addPiece(s, "clip", "main", -20, -20, 100, 92, [](QPainter& p, double w, double h) {
        softShape(p, heartPath(QRectF(6, 6, w - 12, h - 12)), rgb(0xff6b8a), 5);
        gloss(p, QRectF(w * 0.2, h * 0.18, 24, 18), 0.8);
      });
      break;
    default:
      flip = true;
      addPiece(s, "badge", "main", -20, -20, 110, 110, [](QPainter& p, double w, double h) {
        softShape(p, ellipse(6, 6, w - 12, h - 12), rgb(0x8fd0a8), 6);
        drawText(p, QRectF(0, 0, w, h), "F", 56, Qt::white);
      });
  }
  cyc(s.anim(kBaseAnim), "main", "rotate", 2.2, {{-6}, {6}});
  finish(s, flip, false);
  return s;
}

Skeleton accBot(int index, const std::string& name) {
  Skeleton s = itemSkeleton(name);
  switch (index) {
    case 0:  // grass and flowers
      addPiece(s, "grass", "main", -230, 34, 170, 100, [](QPainter& p, double w, double h) {
        QPainterPath g;
        g.moveTo(10, h - 8);
        for (int i = 0; i < 5; ++i) {
          // Each curve rises from the baseline and returns to it, forming one blade. A quadratic
          // curve gets halfway to its control point: with the baseline at 92 and the control at
          // 10, the tips reach y 51.
          g.quadTo(20 + i * 30, 10, 30 + i * 30, h - 8);
        }
        g.lineTo(w - 10, h - 8);
        g.closeSubpath();
        softShape(p, g, rgb(0x8fd88a), 5);
        softShape(p, ellipse(w - 60, 10, 40, 40), rgb(0xffe27a), 4);
      });
      // Only y is stretched. The grass lies 230 to the side of its bone, so scaling x would slide
      // it sideways, while its base is close to the bone's height and hardly moves.
      cyc(s.anim(kBaseAnim), "main", "scale", 2.0, {{1, 1}, {1, 1.06}});
      break;
    case 1:  // mushrooms
      // No loop is set here, so finish supplies its sway of 2 degrees. At 250 from the pivot that
      // lifts and lowers the mushroom by almost 9 units.
      addPiece(s, "mushroom", "main", 250, 60, 140, 140, [](QPainter& p, double w, double h) {
        softShape(p, rounded(w / 2 - 20, h * 0.45, 40, h * 0.5, 14), rgb(0xfff6ea), 5);
        QPainterPath cap;
        cap.moveTo(8, h * 0.55);
        cap.cubicTo(8, 0, w - 8, 0, w - 8, h * 0.55);
        cap.closeSubpath();
        softShape(p, cap, rgb(0xff6b6b), 6);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(w * 0.3, h * 0.18, 22, 18));
        p.drawEllipse(QRectF(w * 0.6, h * 0.3, 16, 14));
      });
      break;
    case 2:  // ladybug on a leaf
      addPiece(s, "leaf", "main", 240, 30, 160, 80, [](QPainter& p, double w, double h) {
        softShape(p, ellipse(6, 10, w - 12, h - 16), rgb(0x8fd88a), 5);
        softShape(p, ellipse(w * 0.35, 4, 56, 46), rgb(0xff5c5c), 4);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0x4a2f36));
        p.drawEllipse(QRectF(w * 0.42, 20, 10, 10));
        p.drawEllipse(QRectF(w * 0.55, 26, 10, 10));
      });
      cyc(s.anim(kBaseAnim), "main", "translate", 1.8, {{0, 0}, {6, 0}});
      break;
    case 3:  // display pedestal (collection only)
      addPiece(s, "pedestal", "main", 0, 0, 580, 130, [](QPainter& p, double w, double h) {
        softShape(p, ellipse(8, 30, w - 16, h - 38), rgb(0xc8b4e8), kLine);
        // The top disc ends at y 92 and the lower one at 122, so the strip left showing reads as
        // the pedestal's thickness.
        softShape(p, ellipse(8, 8, w - 16, h - 46), rgb(0xe4d8ff), kLine);
      });
      break;
    default:  // woven rug (collection only)
      addPiece(s, "rug", "main", 0, 4, 620, 110, [](QPainter& p, double w, double h) {
        const QPainterPath rug = ellipse(8, 8, w - 16, h - 16);
        softShape(p, rug, rgb(0xffd1a8), kLine);
        p.save();
        p.setClipPath(rug);
        p.setPen(QPen(rgb(0xff9e7a), 8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(60, 24, w - 120, h - 48));
        p.restore();
      });
  }
  finish(s, false, false);
  return s;
}

}  // namespace

// Catalogue lists and builders are tied by position: entry i gets the drawing of case i.
// Reordering a list gives its names different drawings, and a shorter list leaves the later
// designs out.
std::vector<PartFile> buildWearables() {
  std::vector<PartFile> out;
  auto add = [&](const std::string& folder, Skeleton s) {
    // The name is copied before the skeleton is moved, since the PartFile needs both.
    const std::string name = s.name;
    out.push_back(PartFile{folder, name, std::move(s)});
  };
  // Folder strings are passed on exactly as written, and this one starts in lower case unlike the
  // others.
  for (size_t i = 0; i < hatNames().size(); ++i) add("hat", hat(int(i), hatNames()[i]));
  for (size_t i = 0; i < clothesNames().size(); ++i) add("Clothes", clothes(int(i), clothesNames()[i]));
  for (size_t i = 0; i < maskNames().size(); ++i) add("Mask", mask(int(i), maskNames()[i]));
  // This list holds style records rather than plain strings, so the name is taken from the record;
  // the look still depends on the index.
  for (size_t i = 0; i < backStyles().size(); ++i) add("Back", back(int(i), backStyles()[i].name));
  for (size_t i = 0; i < propNames().size(); ++i) add("Props", prop(int(i), propNames()[i]));
  for (size_t i = 0; i < accTopNames().size(); ++i) add("AccTop", accTop(int(i), accTopNames()[i]));
  for (size_t i = 0; i < accBodyNames().size(); ++i) add("AccBody", accBody(int(i), accBodyNames()[i]));
  for (size_t i = 0; i < accBotNames().size(); ++i) add("AccBot", accBot(int(i), accBotNames()[i]));
  return out;
}

}  // namespace assetgen
