/*
 * Paints the pieces of four small skeletons with QPainter code and animates them with hand-set key
 * times. Each builder sets up bones, slots and painted regions before the timelines that refer to
 * them by name, so a renamed string has to change everywhere it is used. buildUiSkeletons collects
 * the results and runs two finishing passes over them. The camera and the burst around it are
 * separate skeletons on the same 400 x 400 box; their shared moments, "flash" at 0.85 and "shrink"
 * at 0.15, are written out in both and must be changed together.
 */
#include "ui_skeletons.h"

#include "paint_kit.h"

#include <cmath>

namespace assetgen {

namespace {

using namespace anim;
constexpr double kPi = 3.14159265358979323846;
const QColor kBrown = rgb(0x8a5a44);

QPainterPath circle(double cx, double cy, double r) {
  QPainterPath p;
  p.addEllipse(QPointF(cx, cy), r, r);
  return p;
}

// An invisible frame region fixes the skeleton's bounds to the box its view is laid out in.
void frame(Skeleton& s, double cx, double cy, double w, double h) {
  // The empty painter leaves the region blank while its centre and size still count. It hangs from
  // "root", which no timeline here moves, so the box stays put while other bones scale and swing.
  s.addSlot("frame", "root", "frame");
  s.addRegion("frame", "frame", cx, cy, w, h, [](QPainter&, double, double) {});
}

// The reveal camera: 400 x 400 units with the origin at the box's lower left; the shutter
// button sits under the tap area (138..198, 96..156 from the lower left).
Skeleton camera() {
  Skeleton s;
  s.name = "efx_fluzz_get_02";
  s.pixelsPerUnit = 2;
  s.addBone("root", "", 0, 0);
  s.addBone("camera", "root", 200, 170);
  // Relative to the camera bone: 200 - 32 = 168 and 170 - 44 = 126, the middle of the tap area.
  // Moving the camera bone needs the opposite change here.
  s.addBone("button", "camera", -32, -44);
  s.addBone("flash", "camera", 90, 90);
  frame(s, 200, 200, 400, 400);
  s.addSlot("body", "camera", "body");
  s.addSlot("button", "button", "button");
  // No attachment at first, so nothing shows until a timeline puts "flash" into the slot.
  s.addSlot("flash", "flash", "", "additive");
  s.events = {"flash", "shrink"};
  // Painter y runs down while bone y runs up. Later shapes cover earlier ones, so the three
  // concentric circles go from the largest radius, 78, to the smallest, 34.
  s.addRegion("body", "body", 0, 0, 320, 250, [](QPainter& p, double w, double h) {
    QPainterPath body;
    body.addRoundedRect(QRectF(8, 40, w - 16, h - 48), 40, 40);
    softShape(p, body, rgb(0xffb3c6), 5, kBrown);
    QPainterPath top;
    top.addRoundedRect(QRectF(w * 0.56, 14, w * 0.3, 44), 14, 14);
    softShape(p, top, rgb(0xff8fb1), 5, kBrown);
    softShape(p, circle(w * 0.62, h * 0.56, 78), rgb(0xfff7ea), 5, kBrown);
    softShape(p, circle(w * 0.62, h * 0.56, 58), rgb(0x7a8ab8), 4, kBrown);
    softShape(p, circle(w * 0.62, h * 0.56, 34), rgb(0x4a5a88), 3, kBrown);
    gloss(p, QRectF(w * 0.5, h * 0.36, 40, 28), 0.8);
    softShape(p, circle(w * 0.16, h * 0.36, 14), rgb(0xfff3a0), 3, kBrown);
  });
  s.addRegion("button", "button", 0, 0, 74, 74, [](QPainter& p, double w, double h) {
    softShape(p, circle(w / 2, h / 2, w / 2 - 4), rgb(0xffd75e), 4, kBrown);
    gloss(p, QRectF(w * 0.25, h * 0.18, w * 0.3, h * 0.2), 0.8);
  });
  // The gradient reaches zero alpha at w / 2, exactly where the ellipse ends, so the glow has no
  // visible rim.
  s.addRegion("flash", "flash", 0, 0, 260, 260, [](QPainter& p, double w, double h) {
    QRadialGradient g(QPointF(w / 2, h / 2), w / 2);
    g.setColorAt(0, QColor(255, 255, 240, 255));
    g.setColorAt(0.35, QColor(255, 250, 200, 180));
    g.setColorAt(1, QColor(255, 250, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, w, h));
  });
  {
    Animation& a = s.anim("start");
    // Overshoots to 1.1, dips to 0.96 and settles by 0.6. The repeated key at 1.3 holds the camera
    // still while the button and flash play.
    seq(a, "camera", "scale",
        {{0, {0.2, 0.2}}, {0.3, {1.1, 1.1}}, {0.45, {0.96, 0.96}}, {0.6, {1, 1}}, {1.3, {1, 1}}});
    // The button is smallest at 0.8, just before the flash at 0.85.
    seq(a, "button", "scale", {{0, {1, 1}}, {0.7, {1, 1}}, {0.8, {0.8, 0.8}}, {0.9, {1, 1}}});
    show(a, "flash", {{0, ""}, {0.85, "flash"}, {1.3, ""}});
    // Held at 0.2 until the slot is filled at 0.85, so the growth starts in view instead of being
    // half over. The alpha below reaches 0 at 1.3, when the slot is emptied, so the flash does not
    // pop off.
    seq(a, "flash", "scale", {{0, {0.2, 0.2}}, {0.85, {0.2, 0.2}}, {1.0, {1.6, 1.6}}, {1.3, {2, 2}}});
    alpha(a, "flash", {{0, 1}, {1.0, 1}, {1.3, 0}});
    a.events.push_back({0.85, "flash"});
  }
  {
    Animation& a = s.anim("stand");
    cyc(a, "camera", "translate", 1.6, {{0, 0}, {0, 6}});
    // Half the camera's period of 1.6, so both cycles meet again at the end of each camera cycle.
    cyc(a, "button", "scale", 0.8, {{1, 1}, {1.1, 1.1}});
    show(a, "flash", {{0, ""}});
  }
  {
    Animation& a = s.anim("end");
    // Swells until 0.15 and then collapses; the "shrink" event marks that turning point.
    seq(a, "camera", "scale", {{0, {1, 1}}, {0.15, {1.08, 1.08}}, {0.6, {0, 0}}});
    show(a, "flash", {{0, ""}});
    a.events.push_back({0.15, "shrink"});
  }
  return s;
}

// The burst behind and around the camera.
Skeleton effect() {
  Skeleton s;
  s.name = "efx_fluzz_get_01";
  s.pixelsPerUnit = 2;
  s.addBone("root", "", 0, 0);
  s.addBone("rays", "root", 200, 200);
  frame(s, 200, 200, 400, 400);
  s.addSlot("rays", "rays", "", "additive");
  const char* sparks[] = {"spark_1", "spark_2", "spark_3", "spark_4"};
  for (int i = 0; i < 4; ++i) {
    s.addBone(sparks[i], "root", 200, 200);
    s.addSlot(sparks[i], sparks[i]);
    s.addRegion(sparks[i], "spark", 0, 0, 60, 60, [](QPainter& p, double w, double h) {
      softShape(p, roundedStarPath(QPointF(w / 2, h / 2), w * 0.46, w * 0.14, 4), rgb(0xfff3a0), 2,
                rgb(0xd8a040));
    });
  }
  s.events = {"flash", "shrink"};
  s.addRegion("rays", "rays", 0, 0, 400, 400, [](QPainter& p, double w, double h) {
    p.translate(w / 2, h / 2);
    // Twelve rays 30 degrees apart fill the circle. Each widens from 28 at the centre to 68 at the
    // edge while fading to zero alpha. Without save and restore the rotations would add up from
    // ray to ray.
    for (int i = 0; i < 12; ++i) {
      p.save();
      p.rotate(i * 30);
      QLinearGradient g(0, 0, 0, -h / 2);
      g.setColorAt(0, QColor(255, 240, 180, 170));
      g.setColorAt(1, QColor(255, 200, 230, 0));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawPolygon(QPolygonF({QPointF(-14, 0), QPointF(14, 0), QPointF(34, -h / 2), QPointF(-34, -h / 2)}));
      p.restore();
    }
  });
  // Lets the four sparks twinkle one after another, the first starting at t0 and the last ending
  // before t0 + period. It covers both the single burst in "start" and the longer round in
  // "stand".
  auto sparkle = [&](Animation& a, double t0, double period) {
    for (int i = 0; i < 4; ++i) {
      // Sparks sit on the diagonals at 45, 135, 225 and 315 degrees, 150 from the centre. The
      // bones already rest at (200, 200), so the translate keys hold only the offset, about (106,
      // 106) for the first.
      const double ang = kPi / 4 + i * kPi / 2;
      const double x = 200 + 150 * std::cos(ang), y = 200 + 150 * std::sin(ang);
      show(a, sparks[i], {{0, "spark"}});
      seq(a, sparks[i], "translate", {{0, {x - 200, y - 200}}, {period, {x - 200, y - 200}}});
      // Each spark starts an eighth of a period after the previous one. With t0 = 0 and period =
      // 2.4 the starts are 0, 0.3, 0.6 and 0.9; the last peaks at 1.5 and is down to 0.2 at 2.1,
      // still ahead of the closing key at 2.4. A larger stagger could put the keys out of time
      // order.
      const double o = t0 + i * period / 8;
      seq(a, sparks[i], "scale",
          {{0, {0, 0}},
           {o, {0, 0}},
           {o + period / 4, {1.2, 1.2}},
           {o + period / 2, {0.2, 0.2}},
           {period + t0, {0, 0}}});
    }
  };
  {
    Animation& a = s.anim("start");
    show(a, "rays", {{0, ""}, {0.85, "rays"}});
    seq(a, "rays", "scale", {{0, {0.1, 0.1}}, {0.85, {0.1, 0.1}}, {1.3, {1, 1}}});
    seq(a, "rays", "rotate", {{0, {0}}, {1.3, {-20}}});
    sparkle(a, 0.85, 0.45);
    a.events.push_back({0.85, "flash"});
  }
  {
    Animation& a = s.anim("stand");
    show(a, "rays", {{0, "rays"}});
    // Takes over at -20, where "start" stops. The 60 degree turn is two ray spacings, so the
    // pattern at -80 looks the same as at -20 and can repeat without a jump; linear easing keeps
    // the speed even across that seam.
    seq(a, "rays", "rotate", {{0, {-20}}, {2.4, {-80}}}, Ease::linear);
    sparkle(a, 0, 2.4);
  }
  {
    Animation& a = s.anim("end");
    show(a, "rays", {{0, "rays"}});
    seq(a, "rays", "scale", {{0, {1, 1}}, {0.6, {0, 0}}});
    alpha(a, "rays", {{0, 1}, {0.6, 0}});
    for (const char* sp : sparks) show(a, sp, {{0, ""}});
    a.events.push_back({0.15, "shrink"});
  }
  return s;
}

// Centred on the origin, unlike the camera: the box spans -82..82 by -107..107. The shine bone is
// a child of the medal bone, so it follows the medal's swing and scale on top of its own.
Skeleton emblem() {
  Skeleton s;
  s.name = "exf_emblem_get_01";
  s.pixelsPerUnit = 2;
  s.addBone("root", "", 0, 0);
  s.addBone("medal", "root", 0, 20);
  s.addBone("shine", "medal", 0, 0);
  frame(s, 0, 0, 164, 214);
  s.addSlot("tails", "medal", "tails");
  s.addSlot("medal", "medal", "medal");
  s.addSlot("shine", "shine", "", "additive");
  s.addRegion("tails", "tails", 0, -50, 120, 110, [](QPainter& p, double w, double h) {
    // Mirrors one ribbon about the centre line. For side = 1 the points are (70, 6), (106, 100),
    // (90, 86), (78, 106) and (56, 10), where (90, 86) is the notch between the two tips. Both
    // ribbons cross the centre by 4, so they overlap at the top.
    for (int side = -1; side <= 1; side += 2) {
      QPainterPath tail;
      const double cx = w / 2;
      tail.moveTo(cx + side * 10, 6);
      tail.lineTo(cx + side * 46, h - 10);
      tail.lineTo(cx + side * 30, h - 24);
      tail.lineTo(cx + side * 18, h - 4);
      tail.lineTo(cx - side * 4, 10);
      tail.closeSubpath();
      softShape(p, tail, rgb(0xff8fb1), 4, kBrown);
    }
  });
  s.addRegion("medal", "medal", 0, 0, 140, 140, [](QPainter& p, double w, double h) {
    softShape(p, circle(w / 2, h / 2, 64), rgb(0xffd75e), 5, kBrown);
    softShape(p, circle(w / 2, h / 2, 48), rgb(0xfff3a0), 4, mix(rgb(0xffd75e), kBrown, 0.4));
    softShape(p, roundedStarPath(QPointF(w / 2, h / 2 + 3), 32, 14), rgb(0xff9eb5), 4, kBrown);
    gloss(p, QRectF(w * 0.24, h * 0.16, 40, 26), 0.7);
  });
  s.addRegion("shine", "shine", 0, 0, 160, 160, [](QPainter& p, double w, double h) {
    QRadialGradient g(QPointF(w / 2, h / 2), w / 2);
    g.setColorAt(0, QColor(255, 250, 210, 220));
    g.setColorAt(1, QColor(255, 250, 210, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, w, h));
  });
  {
    Animation& a = s.anim("start");
    seq(a, "medal", "scale",
        {{0, {0, 0}}, {0.4, {1.2, 1.2}}, {0.6, {0.94, 0.94}}, {0.8, {1, 1}}, {1.2, {1, 1}}});
    seq(a, "medal", "rotate", {{0, {-40}}, {0.5, {8}}, {0.8, {0}}});
    // The shine appears at 0.4, when the medal is at its largest.
    show(a, "shine", {{0, ""}, {0.4, "shine"}});
    seq(a, "shine", "scale", {{0, {0.3, 0.3}}, {0.4, {0.3, 0.3}}, {0.8, {1.5, 1.5}}, {1.2, {1.2, 1.2}}});
    alpha(a, "shine", {{0, 0}, {0.4, 1}, {1.2, 0.5}});
  }
  {
    Animation& a = s.anim("stand");
    cyc(a, "medal", "rotate", 2.0, {{-5}, {5}});
    cyc(a, "medal", "translate", 1.0, {{0, 0}, {0, 6}});
    show(a, "shine", {{0, "shine"}});
    cyc(a, "shine", "scale", 1.5, {{1.1, 1.1}, {1.35, 1.35}});
    // Starts and ends at 0.5, the alpha "start" finishes with, over the same 1.5 as the scale
    // cycle.
    alpha(a, "shine", {{0, 0.5}, {0.75, 0.9}, {1.5, 0.5}});
  }
  return s;
}

// The pointing hand: authored pointing up-left with the fingertip near the origin.
Skeleton mouse() {
  Skeleton s;
  s.name = "efx_mouse_01";
  s.pixelsPerUnit = 2;
  s.addBone("root", "", 0, 0);
  s.addBone("hand", "root", 0, 0);
  s.addBone("ring", "root", -16, 20);
  frame(s, 0, 0, 90, 90);
  s.addSlot("ring", "ring", "");
  s.addSlot("hand", "hand", "point");
  s.addRegion("ring", "ring", 0, 0, 50, 50, [](QPainter& p, double w, double h) {
    p.setPen(QPen(rgb(0xffffff, 230), 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, w - 8, h - 8));
  });
  // Returns a painter for the open or closed hand. `closed` is captured by value because the
  // painter outlives this call. Only the finger differs: 35 high when open, 16.8 when closed for h
  // = 70.
  auto handShape = [](bool closed) {
    return [closed](QPainter& p, double w, double h) {
      QPainterPath hand;
      hand.addRoundedRect(QRectF(w * 0.3, h * 0.42, w * 0.52, h * 0.5), 16, 16);
      if (!closed)
        hand.addRoundedRect(QRectF(w * 0.3, h * 0.04, w * 0.16, h * 0.5), 8, 8);
      else
        hand.addRoundedRect(QRectF(w * 0.3, h * 0.3, w * 0.16, h * 0.24), 8, 8);
      hand.addRoundedRect(QRectF(w * 0.12, h * 0.5, w * 0.24, h * 0.14), 7, 7);
      // simplified() merges the overlapping rounded rectangles into one outline; otherwise their
      // inner edges would be drawn across the hand.
      softShape(p, hand.simplified(), rgb(0xfff7ea), 3.5, kBrown);
    };
  };
  // Both poses share one slot, offset and size, so swapping them leaves the palm in place.
  s.addRegion("hand", "point", 18, -30, 60, 70, handShape(false));
  s.addRegion("hand", "grab", 18, -30, 60, 70, handShape(true));
  {
    Animation& a = s.anim("click_L");
    show(a, "hand", {{0, "point"}});
    // The ring appears at 0.35, while the hand is still held down from 0.3 to 0.45, and is fully
    // faded when removed at 0.9.
    show(a, "ring", {{0, ""}, {0.35, "ring"}, {0.9, ""}});
    seq(a, "hand", "translate",
        {{0, {6, -6}}, {0.3, {0, 0}}, {0.45, {0, 0}}, {0.8, {6, -6}}, {1.2, {6, -6}}});
    seq(a, "hand", "scale", {{0, {1, 1}}, {0.3, {0.9, 0.9}}, {0.45, {0.9, 0.9}}, {0.7, {1, 1}}});
    seq(a, "ring", "scale", {{0, {0.3, 0.3}}, {0.35, {0.3, 0.3}}, {0.9, {1.3, 1.3}}});
    alpha(a, "ring", {{0, 1}, {0.35, 1}, {0.9, 0}});
  }
  {
    Animation& a = s.anim("move");
    show(a, "hand", {{0, "point"}});
    show(a, "ring", {{0, ""}});
    cyc(a, "hand", "translate", 1.6, {{-14, 0}, {14, 0}});
  }
  {
    Animation& a = s.anim("dragging_L");
    // Closed for the stroke from 30 to -30, then open for the quick return, which ends where the
    // animation began.
    show(a, "hand", {{0, "point"}, {0.3, "grab"}, {1.3, "point"}});
    show(a, "ring", {{0, ""}});
    seq(a, "hand", "translate", {{0, {30, 0}}, {0.3, {30, 0}}, {1.3, {-30, 0}}, {1.6, {30, 0}}});
    seq(a, "hand", "scale", {{0, {1, 1}}, {0.3, {0.92, 0.92}}, {1.3, {0.92, 0.92}}, {1.4, {1, 1}}});
  }
  return s;
}

}  // namespace

// Camera and effect share one folder name and differ only in skeleton name. The loop takes
// references, as the passes must change the stored skeletons and not copies.
std::vector<PartFile> buildUiSkeletons() {
  std::vector<PartFile> out;
  out.push_back(PartFile{"", "efx_fluzz_get", camera()});
  out.push_back(PartFile{"", "efx_fluzz_get", effect()});
  out.push_back(PartFile{"", "exf_emblem_get_01", emblem()});
  out.push_back(PartFile{"", "efx_mouse_01", mouse()});
  for (PartFile& f : out) {
    completeAnimations(f.skeleton);
    normalizeTimelines(f.skeleton);
  }
  return out;
}

}  // namespace assetgen
