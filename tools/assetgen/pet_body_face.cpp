// Bodies and faces of the pets: six body shapes in two colours each, eight face styles.
#include "catalog_data.h"
#include "paint_kit.h"
#include "pet_parts.h"

#include <cmath>

namespace assetgen {

namespace anim {

// Replaces the whole channel, so a second call for the same bone and kind drops the keys of the
// first. Different kinds on one bone, such as scale and shear, live side by side.
void cyc(Animation& a, const std::string& bone, const std::string& kind, double period,
         const std::vector<std::vector<double>>& values, double start) {
  a.bones[bone][kind] = keys::cycle(period, values, start);
}

// For uneven timing: the caller gives every key its time in seconds. Like cyc it replaces the
// channel rather than adding to it.
void seq(Animation& a, const std::string& bone, const std::string& kind,
         const std::vector<std::pair<double, std::vector<double>>>& pairs, Ease ease) {
  a.bones[bone][kind] = keys::at(pairs, ease);
}

// Appends to the slot's list, unlike cyc and seq, so calling it twice for one slot in the same
// animation keeps both sets of keys. An empty string leaves the key without a name, which is how
// roll_01 takes the feet away.
void show(Animation& a, const std::string& slot, const std::vector<std::pair<double, std::string>>& ks) {
  auto& list = a.attachments[slot];
  for (const auto& [t, name] : ks) {
    AttachmentKey k;
    k.time = t;
    if (!name.empty()) k.name = name;
    list.push_back(k);
  }
}

// Turns an opacity of 0..1 into the alpha of a white colour key: 0.5 gives 127.5, rounded to 128.
// Values outside 0..1 would leave the range QColor accepts. Keys are appended, as in show.
void alpha(Animation& a, const std::string& slot, const std::vector<std::pair<double, double>>& ks) {
  auto& list = a.colors[slot];
  for (const auto& [t, v] : ks)
    list.push_back(ColorKey{t, QColor(255, 255, 255, int(std::lround(v * 255))), Ease::linear});
}

}  // namespace anim

namespace {

using namespace anim;
constexpr double kPi = 3.14159265358979323846;
// The dark brown used for eyes, lids and mouth lines, so that faces follow the rule of never
// outlining in black.
const QColor kInk = rgb(0x4a2f36);

// ---- Body shapes ------------------------------------------------------------------------------

struct ShapeSpec {
  // For the last shape, 640 x 0.3 leaves 192 units above the head for its ears.
  double w, h, topFrac;  // region size; fraction of the height above the head (ears, tuft)
};
// Indexed by the shape number without a range check, so it must be 0..5. The row order has to
// match the cases in bodyPath, and a changed size or fraction also moves the face, hat and arm
// positions that bodyGeometry derives.
const ShapeSpec kShapes[] = {{500, 460, 0},    {450, 520, 0},    {560, 400, 0},
                             {480, 540, 0.16}, {500, 540, 0.14}, {470, 640, 0.3}};

// A broad dome that is widest about 0.7 of the way down. The right half runs from the top centre
// to the bottom centre and the left half mirrors its numbers, so a change on one side needs the
// same change on the other.
QPainterPath mochi(const QRectF& r) {
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x + w / 2, y);
  p.cubicTo(x + w * 0.9, y, x + w, y + h * 0.45, x + w * 0.985, y + h * 0.7);
  p.cubicTo(x + w * 0.97, y + h * 0.97, x + w * 0.72, y + h, x + w / 2, y + h);
  p.cubicTo(x + w * 0.28, y + h, x + w * 0.03, y + h * 0.97, x + w * 0.015, y + h * 0.7);
  p.cubicTo(x, y + h * 0.45, x + w * 0.1, y, x + w / 2, y);
  p.closeSubpath();
  return p;
}

// Like mochi, but the crown is narrower, with control points at 0.82 instead of 0.9 of the width,
// and the sides touch the full width at 0.68 of the height.
QPainterPath egg(const QRectF& r) {
  const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x + w / 2, y);
  p.cubicTo(x + w * 0.82, y, x + w, y + h * 0.42, x + w, y + h * 0.68);
  p.cubicTo(x + w, y + h * 0.93, x + w * 0.76, y + h, x + w / 2, y + h);
  p.cubicTo(x + w * 0.24, y + h, x, y + h * 0.93, x, y + h * 0.68);
  p.cubicTo(x, y + h * 0.42, x + w * 0.18, y, x + w / 2, y);
  p.closeSubpath();
  return p;
}

// Returns the outline of the head and body. Ears or a tuft go to `extra` instead, for shapes 3 to
// 5 only, so that they can be painted first and lie behind the head. `extra` may be null when just
// the main outline is wanted.
QPainterPath bodyPath(int shape, double w, double h, QPainterPath* extra) {
  const ShapeSpec& s = kShapes[shape];
  // Where the head begins below the ears: shape 4 has 540 x 0.14 = 75.6.
  const double top = h * s.topFrac;
  // The 6 units at each side leave room for the outer half of the 9-unit outline, which would
  // otherwise be cut off at the edge of the region.
  const QRectF head(6, top + 4, w - 12, h - top - 8);
  switch (shape) {
    case 1:
      return egg(head);
    case 2: {
      QPainterPath p;
      // A vertical radius of half the height makes both ends fully round, while 0.42 of the width
      // on each side leaves a flat 16 percent along the top and bottom.
      p.addRoundedRect(head, head.width() * 0.42, head.height() * 0.5);
      return p;
    }
    case 3: {
      // A curl of fluff on top.
      QPainterPath tuft;
      // The tuft starts and ends 30 units below `top`, inside the head, which is painted later and
      // hides the base.
      tuft.moveTo(w * 0.42, top + 30);
      tuft.cubicTo(w * 0.36, top - 40, w * 0.56, -10 + 16, w * 0.62, 18);
      tuft.cubicTo(w * 0.6, top - 30, w * 0.66, top - 10, w * 0.6, top + 30);
      tuft.closeSubpath();
      if (extra) *extra = tuft;
      return mochi(head);
    }
    case 4: {
      QPainterPath ears;
      // One set of numbers serves both ears: side is -1 for the left and 1 for the right, and it
      // flips each horizontal offset from cx.
      for (int side = -1; side <= 1; side += 2) {
        const double cx = w / 2 + side * w * 0.3;
        QPainterPath ear;
        ear.moveTo(cx - side * w * 0.16, top + 60);
        ear.quadTo(cx + side * w * 0.02, 0, cx + side * w * 0.06, 10);
        ear.quadTo(cx + side * w * 0.14, 30, cx + side * w * 0.14, top + 70);
        ear.closeSubpath();
        ears.addPath(ear);
      }
      if (extra) *extra = ears;
      return mochi(head);
    }
    case 5: {
      QPainterPath ears;
      for (int side = -1; side <= 1; side += 2) {
        const double cx = w / 2 + side * w * 0.17;
        // Ears run from y = 8 to top + 98. With top = 192 they end at 290, well below the head's
        // upper edge at 196, so the head covers their lower ends.
        ears.addEllipse(QRectF(cx - 42, 8, 84, top + 90));
      }
      if (extra) *extra = ears;
      return mochi(head);
    }
    default:
      return mochi(head);
  }
}

// Paints from back to front: ears or tuft, pink inner ears, the main body over their lower ends,
// and last the belly and highlight. Moving the body earlier would bring the ear bases to the
// front.
void paintBody(QPainter& p, double w, double h, int shape, const QColor& c) {
  QPainterPath extra;
  const QPainterPath main = bodyPath(shape, w, h, &extra);
  const double line = 9;
  if (!extra.isEmpty()) {
    softShape(p, extra, c, line);
    // The tuft of shape 3 has no inner part. The offsets 0.3 and 0.17 below repeat the ear centres
    // of bodyPath, so both places must change together or the pink slides off the ears.
    if (shape == 4 || shape == 5) {
      // Pink inner ears.
      p.save();
      p.setPen(Qt::NoPen);
      p.setBrush(rgb(0xffb3c6, 150));
      const double top = h * kShapes[shape].topFrac;
      for (int side = -1; side <= 1; side += 2) {
        if (shape == 4) {
          const double cx = w / 2 + side * w * 0.3;
          QPainterPath in;
          in.moveTo(cx - side * w * 0.08, top + 50);
          in.quadTo(cx + side * w * 0.03, 30, cx + side * w * 0.06, 34);
          in.quadTo(cx + side * w * 0.1, 50, cx + side * w * 0.09, top + 55);
          in.closeSubpath();
          p.drawPath(in);
        } else {
          const double cx = w / 2 + side * w * 0.17;
          p.drawEllipse(QRectF(cx - 20, 40, 40, top + 20));
        }
      }
      p.restore();
    }
  }
  softShape(p, main, c, line);
  // Measured on the main outline and not on the whole region, so the belly and highlight of eared
  // shapes are placed relative to the head and not to the ear tips.
  const QRectF head = main.boundingRect();
  // Soft belly and a glossy highlight.
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 70));
  // An ellipse from 0.55 to 0.93 of the head's height, centred and a little over half its width.
  p.drawEllipse(QRectF(head.center().x() - head.width() * 0.28, head.top() + head.height() * 0.55,
                       head.width() * 0.56, head.height() * 0.38));
  p.restore();
  gloss(p,
        QRectF(head.left() + head.width() * 0.14, head.top() + head.height() * 0.08, head.width() * 0.28,
               head.height() * 0.2),
        0.55);
}

}  // namespace

// Gives heights in skeleton units, where y grows upward from the ground and the picture's lower
// edge lies at 10. Ears and tufts are left out: shape 3 has a head height of 540 x 0.84 = 453.6,
// hence headTop 457.6 and faceY 236.8.
BodyGeometry bodyGeometry(int shape) {
  const ShapeSpec& s = kShapes[shape];
  BodyGeometry g;
  g.width = s.w;
  g.height = s.h;
  const double headHeight = s.h * (1 - s.topFrac);
  // Sits 6 units below the upper edge of the head area, so that parts placed by it overlap the
  // head a little.
  g.headTop = 10 + headHeight - 6;
  g.faceY = 10 + headHeight * 0.5;
  return g;
}

// Builds one skeleton per body style with the same bones, slots and animation names for each, so a
// face or hat can rely on them whatever the body. Only sizes, colours and derived positions
// differ. Motion offsets are mostly fixed units, so a hop is equally high for a 400-unit and a
// 640-unit body; roll_01 is the exception and uses the height.
std::vector<PartFile> buildBodies() {
  std::vector<PartFile> out;
  for (const BodyStyle& style : bodyStyles()) {
    const BodyGeometry g = bodyGeometry(style.shape);
    const QColor colour = rgb(style.colour);
    // Moves the body colour 12 percent towards its outline, so arms and feet stand out slightly
    // from the body.
    const QColor limb = mix(colour, outlineOf(colour), 0.12);
    Skeleton s;
    s.name = style.name;
    s.addBone("root", "", 0, 0);
    // The body bone has its origin on the ground. Scaling therefore squashes the pet down onto the
    // floor and not towards its middle, and a rotation alone would swing it around the ground
    // point.
    s.addBone("body", "root", 0, 0);
    // Bones with this setting follow the place of the body but do not turn with it, so a face or
    // hat stays upright while roll_01 spins the body.
    const Inherit free = Inherit::noRotationOrReflection;
    s.addBone("body_face_root", "body", 0, g.faceY, free);
    s.addBone("mask", "body", 0, g.faceY, free);
    s.addBone("hat", "body", 0, g.headTop - 14, free);
    // A fifth of the way from the picture's lower edge to headTop: with headTop 464, 10 + 454 x
    // 0.2 = 100.8.
    s.addBone("clothes", "body", 0, 10 + (g.headTop - 10) * 0.2, free);
    s.addBone("back", "body", 0, 10 + (g.headTop - 10) * 0.5, free);
    s.addBone("body_mood", "body", g.width * 0.4, g.headTop + 20, free);
    const double armY = 10 + (g.headTop - 10) * 0.33;
    // Shoulders lie 24 units inside the body's sides, at 226 for a 500-unit body. Here _l is on
    // the positive x side, while in buildFaces the _l bones have negative x.
    s.addBone("arm_l", "body", g.width / 2 - 24, armY);
    s.addBone("arm_r", "body", -(g.width / 2 - 24), armY);
    // A child of arm_r, so whatever is held moves with the arm when kHandAnim turns it.
    s.addBone("prop_r", "arm_r", -34, 18, free);
    // Feet hang on the root and not on the body, so they stay on the ground when the body hops;
    // feetWalk lifts them separately.
    s.addBone("foot_l", "root", g.width * 0.22, 24);
    s.addBone("foot_r", "root", -g.width * 0.22, 24);
    // The bubble sits up and to the left of the pet's centre, where the pointer overlay
    // expects it: (-198, -122) x 0.045 world units = (-297, +183) skeleton units.
    const double total = 10 + g.height;
    // For a 460-unit body the total is 470, its centre 235 and the bone's height 418. Half the
    // total is added because the fixed offset is counted from the centre, while skeleton heights
    // start at the ground.
    s.addBone("talk", "root", -297, total / 2 + 183);

    s.addSlot("arm_l", "arm_l", "arm");
    s.addSlot("arm_r", "arm_r", "arm");
    s.addSlot("body", "body", "body");
    s.addSlot("foot_l", "foot_l", "foot");
    s.addSlot("foot_r", "foot_r", "foot");
    const int shape = style.shape;
    // Centring the region at 10 + height / 2 puts its lower edge at y = 10 for every body height.
    // The painter captures copies, because the skeleton that holds it is moved into `out` and
    // outlives the locals of this loop.
    s.addRegion("body", "body", 0, 10 + g.height / 2, g.width, g.height,
                [shape, colour](QPainter& p, double w, double h) { paintBody(p, w, h, shape, colour); });
    for (const char* side : {"arm_l", "arm_r"}) {
      const bool left = std::string(side) == "arm_l";
      // The region is shifted 22 units outward from the shoulder. On a 500-unit body the left arm
      // spans x 198 to 298, so 48 units show beyond the side at 250. The highlight is placed by
      // side as well.
      s.addRegion(side, "arm", left ? 22 : -22, 0, 100, 78, [limb, left](QPainter& p, double w, double h) {
        QPainterPath nub;
        nub.addEllipse(QRectF(6, 6, w - 12, h - 12));
        softShape(p, nub, limb, 7);
        gloss(p, QRectF(left ? w * 0.45 : w * 0.2, h * 0.18, w * 0.3, h * 0.25), 0.4);
      });
    }
    for (const char* side : {"foot_l", "foot_r"}) {
      // Both feet use the same picture, so the painter needs no side flag. With the bone at 24 and
      // the offset of 4, the foot reaches from y = -4 to 60.
      s.addRegion(side, "foot", 0, 4, 118, 64, [limb](QPainter& p, double w, double h) {
        QPainterPath foot;
        foot.addEllipse(QRectF(5, 5, w - 10, h - 10));
        softShape(p, foot, limb, 7);
      });
    }

    const std::string B = "body";
    // The body grows taller as it gets narrower, by half the amount: 0.03 alternates between 1 x 1
    // and 0.985 x 1.03. It owns the scale channel, so no other scale should be set on the body in
    // the same animation.
    auto breathe = [&](Animation& a, double period, double amount) {
      cyc(a, B, "scale", period, {{1, 1}, {1 - amount * 0.5, 1 + amount}});
    };
    // Lifts the left foot at the second of four values and the right at the fourth, so no key has
    // both feet up. Those positions match the two high points in hop, which gives one step to each
    // hop.
    auto feetWalk = [&](Animation& a, double period, double lift) {
      cyc(a, "foot_l", "translate", period, {{0, 0}, {0, lift}, {0, 0}, {0, 0}});
      cyc(a, "foot_r", "translate", period, {{0, 0}, {0, 0}, {0, 0}, {0, lift}});
    };
    // The signs are opposite because the arms point in opposite directions: a positive turn lifts
    // arm_l and a negative one lifts arm_r, so both rise and sink together.
    auto armsSwing = [&](Animation& a, double period, double angle) {
      cyc(a, "arm_l", "rotate", period, {{0}, {angle}, {0}, {-angle}});
      cyc(a, "arm_r", "rotate", period, {{0}, {-angle}, {0}, {angle}});
    };
    // Makes two hops per period. The four scale values line up with the four heights: wide and low
    // on the ground, narrow and tall in the air. A height of 18 with squash 0.035 gives 1.035 x
    // 0.965 below and 0.9825 x 1.035 above.
    auto hop = [&](Animation& a, double period, double height, double squash, double lean) {
      cyc(a, B, "translate", period, {{0, 0}, {0, height}, {0, 0}, {0, height}});
      cyc(a, B, "scale", period,
          {{1 + squash, 1 - squash},
           {1 - squash * 0.5, 1 + squash},
           {1 + squash, 1 - squash},
           {1 - squash * 0.5, 1 + squash}});
      // The lean eases between its full value and 60 percent, 9 and 5.4 for run_01, and never
      // straightens up. A lean of 0 writes no channel, which leaves shear free for the caller.
      if (lean != 0) cyc(a, B, "shear", period, {{0, lean}, {0, lean * 0.6}});
    };

    // Hungry waiting and the collection preview.
    breathe(s.anim(kHungryBody), 2.4, 0.03);
    // Idle: breathing and small fidgets.
    {
      Animation& a = s.anim("idle_01");
      breathe(a, 2.4, 0.03);
      cyc(a, "arm_l", "rotate", 2.4, {{0}, {8}});
      cyc(a, "arm_r", "rotate", 2.4, {{0}, {-8}});
    }
    {
      Animation& a = s.anim("idle_02");
      breathe(a, 3.2, 0.025);
      cyc(a, B, "shear", 3.2, {{0, 0}, {0, 5}, {0, 0}, {0, -5}});
    }
    {
      Animation& a = s.anim("idle_03");
      // The crouch at 0.3 comes before the body leaves the ground at 0.35. It peaks at 0.6 and
      // lands at 0.85 together with the second squash; the equal keys up to 2.0 are a rest before
      // the next jump.
      seq(a, B, "translate", {{0, {0, 0}}, {0.35, {0, 0}}, {0.6, {0, 46}}, {0.85, {0, 0}}, {2.0, {0, 0}}});
      seq(a, B, "scale",
          {{0, {1, 1}},
           {0.3, {1.08, 0.9}},
           {0.55, {0.95, 1.07}},
           {0.85, {1.07, 0.92}},
           {1.05, {1, 1}},
           {2.0, {1, 1}}});
    }
    {
      Animation& a = s.anim("idle_04");
      // A long stretch: body and arms reach their extreme together at 0.9, hold until 1.7 and are
      // back at rest by 2.4. Changing one of these times means changing it in all three channels.
      seq(a, B, "scale", {{0, {1, 1}}, {0.9, {0.92, 1.1}}, {1.7, {0.92, 1.1}}, {2.4, {1, 1}}, {3.2, {1, 1}}});
      seq(a, "arm_l", "rotate", {{0, {0}}, {0.9, {70}}, {1.7, {70}}, {2.4, {0}}, {3.2, {0}}});
      seq(a, "arm_r", "rotate", {{0, {0}}, {0.9, {-70}}, {1.7, {-70}}, {2.4, {0}}, {3.2, {0}}});
    }
    {
      Animation& a = s.anim("idle_05");
      cyc(a, B, "scale", 3.0, {{1.01, 0.98}, {0.99, 1.02}});
      cyc(a, B, "shear", 6.0, {{0, -3}, {0, 3}});
      cyc(a, B, "translate", 3.0, {{0, 0}, {0, -6}});
    }
    {
      Animation& a = s.anim("idle_06");
      cyc(a, B, "scale", 0.8, {{1, 1}, {1.05, 0.95}, {1, 1}, {0.95, 1.05}});
      armsSwing(a, 0.8, 18);
    }
    {
      Animation& a = s.anim("idle_full_01");
      // Both keys are wider than 1 and lower than 1, so the body stays plump throughout and never
      // returns to its plain shape.
      cyc(a, B, "scale", 2.4, {{1.06, 0.96}, {1.08, 0.95}});
      cyc(a, B, "shear", 2.4, {{0, -4}, {0, 4}});
    }
    {
      Animation& a = s.anim("idle_full_02");
      hop(a, 1.4, 20, 0.04, 0);
      armsSwing(a, 1.4, 20);
    }
    // Walking and running hops (authored facing left: leaning forward is a positive shear).
    {
      Animation& a = s.anim("walk_01");
      // The period covers two hops, one for each foot, so hop and feetWalk must be given the same
      // value to stay in step.
      hop(a, 1.0, 18, 0.035, 3);
      feetWalk(a, 1.0, 14);
    }
    {
      Animation& a = s.anim("walk_02");
      // A waddle without hop: the body rocks from leaning forward at 6 to slightly back at -2,
      // rises by 8 twice per cycle and keeps its scale.
      cyc(a, B, "shear", 1.2, {{0, 6}, {0, -2}});
      cyc(a, B, "translate", 1.2, {{0, 0}, {0, 8}, {0, 0}, {0, 8}});
      feetWalk(a, 1.2, 12);
      armsSwing(a, 1.2, 12);
    }
    {
      Animation& a = s.anim("walk_03");
      hop(a, 0.7, 10, 0.025, 2);
      feetWalk(a, 0.7, 10);
    }
    {
      Animation& a = s.anim("run_01");
      // The same building blocks as the walks, with more height, squash and lean: 38 units up and
      // a lean of 9, against 18 and 3 in walk_01.
      hop(a, 0.72, 38, 0.07, 9);
      feetWalk(a, 0.72, 22);
      armsSwing(a, 0.72, 28);
    }
    {
      Animation& a = s.anim("run_02");
      hop(a, 1.0, 64, 0.08, 7);
      feetWalk(a, 1.0, 26);
      armsSwing(a, 1.0, 35);
    }
    {
      Animation& a = s.anim("run_03");
      // Low, quick hops with the strongest lean of the runs, 11, but only 16 units high and
      // without arm motion.
      hop(a, 0.5, 16, 0.05, 11);
      feetWalk(a, 0.5, 16);
    }
    {
      Animation& a = s.anim("wild_01");
      cyc(a, B, "translate", 1.0, {{0, 0}, {0, 90}, {0, 0}, {0, 90}});
      cyc(a, B, "scale", 1.0, {{1.14, 0.84}, {0.9, 1.12}, {1.14, 0.84}, {0.9, 1.12}});
      cyc(a, B, "shear", 1.0, {{0, 10}, {0, 0}, {0, -10}, {0, 0}});
      armsSwing(a, 0.5, 50);
    }
    {
      Animation& a = s.anim("wild_02");
      // The four keys trace a bounce from side to side: left on the ground, up through the middle,
      // right on the ground and up again.
      cyc(a, B, "translate", 0.4, {{-14, 0}, {0, 30}, {14, 0}, {0, 30}});
      cyc(a, B, "scale", 0.4, {{1.08, 0.92}, {0.94, 1.08}});
      armsSwing(a, 0.4, 45);
    }
    {
      Animation& a = s.anim("wild_03");
      cyc(a, B, "translate", 0.8, {{0, 0}, {0, 55}, {0, 0}, {0, 55}});
      cyc(a, B, "shear", 0.8, {{0, 12}, {0, -12}});
      cyc(a, B, "scale", 0.8, {{1.1, 0.9}, {0.95, 1.08}, {1.1, 0.9}, {0.95, 1.08}});
      feetWalk(a, 0.8, 24);
    }
    // Rolling: a ball spinning about its middle; the feet tuck in.
    {
      // Rotation turns the body around its origin on the ground, so a matching translation is
      // keyed to make it spin about the point at height cy. For a 460-unit body cy is 240; at 90
      // degrees that point swings to (-240, 0), and the shift of (240, 240) brings it back to (0,
      // 240).
      Animation& a = s.anim("roll_01");
      const double cy = 10 + g.height / 2;
      std::vector<std::pair<double, std::vector<double>>> rot, tr;
      // Between keys the shift follows a straight line while the turn follows an arc. With 30
      // degrees per step and cy = 240 the two differ by about 8 units halfway; fewer steps would
      // make the roll wobble more.
      const int steps = 12;
      for (int i = 0; i <= steps; ++i) {
        const double t = 0.6 * i / steps;
        const double deg = 360.0 * i / steps;
        const double r = deg * kPi / 180.0;
        rot.push_back({t, {deg}});
        // Keep the centre still: translate by c - R(c).
        tr.push_back({t, {cy * std::sin(r), cy - cy * std::cos(r)}});
      }
      // Linear easing in both channels keeps turn and shift in step and the speed even, without a
      // pause at each of the 13 keys.
      seq(a, B, "rotate", rot, Ease::linear);
      seq(a, B, "translate", tr, Ease::linear);
      seq(a, B, "scale", {{0, {0.92, 0.92}}, {0.6, {0.92, 0.92}}});
      // The feet belong to the root and would stay on the floor while the body turns, so they are
      // removed for the roll.
      show(a, "foot_l", {{0, ""}});
      show(a, "foot_r", {{0, ""}});
    }
    {
      Animation& a = s.anim("air_01");
      // Stretched tall with raised arms for the time off the ground; the feet dangle below their
      // rest place, one lower than the other by turns.
      cyc(a, B, "scale", 0.8, {{0.94, 1.08}, {0.97, 1.04}});
      cyc(a, "arm_l", "rotate", 0.8, {{60}, {75}});
      cyc(a, "arm_r", "rotate", 0.8, {{-60}, {-75}});
      cyc(a, "foot_l", "translate", 0.8, {{0, -14}, {4, -8}});
      cyc(a, "foot_r", "translate", 0.8, {{0, -8}, {-4, -14}});
    }
    {
      Animation& a = s.anim("fall_01");
      // Starts 40 units up and touches down at 0.12, the moment of the strongest squash, 1.22 x
      // 0.78. The swings after that shrink until 0.62, and the rest is stillness up to 0.9.
      seq(a, B, "translate", {{0, {0, 40}}, {0.12, {0, 0}}, {0.9, {0, 0}}});
      seq(a, B, "scale",
          {{0, {0.94, 1.07}},
           {0.12, {1.22, 0.78}},
           {0.3, {0.95, 1.06}},
           {0.46, {1.04, 0.97}},
           {0.62, {1, 1}},
           {0.9, {1, 1}}});
      seq(a, "arm_l", "rotate", {{0, {60}}, {0.2, {-10}}, {0.5, {0}}});
      seq(a, "arm_r", "rotate", {{0, {-60}}, {0.2, {10}}, {0.5, {0}}});
    }
    // Hit recoil.
    {
      Animation& a = s.anim("hit_01");
      // The blow flattens the body within 0.08 seconds. The side shake below shrinks from 10
      // through 8, 6 and 3 to nothing at 0.55, before the scale and lean settle at 0.8.
      seq(a, B, "scale",
          {{0, {1, 1}}, {0.08, {1.14, 0.85}}, {0.25, {0.96, 1.05}}, {0.45, {1.02, 0.98}}, {0.8, {1, 1}}});
      seq(a, B, "shear", {{0, {0, 0}}, {0.08, {0, -12}}, {0.4, {0, -4}}, {0.8, {0, 0}}});
      seq(a, B, "translate",
          {{0, {0, 0}}, {0.1, {10, 0}}, {0.2, {-8, 0}}, {0.3, {6, 0}}, {0.4, {-3, 0}}, {0.55, {0, 0}}});
    }
    {
      Animation& a = s.anim("hit_02");
      // Knocked up and back: as pets are drawn facing left, positive x is behind them. The landing
      // at 0.42 coincides with the squash key.
      seq(a, B, "translate", {{0, {0, 0}}, {0.2, {36, 44}}, {0.42, {0, 0}}, {0.9, {0, 0}}});
      seq(a, B, "scale",
          {{0, {1, 1}}, {0.2, {0.94, 1.08}}, {0.42, {1.14, 0.86}}, {0.6, {0.98, 1.02}}, {0.9, {1, 1}}});
      seq(a, B, "shear", {{0, {0, 0}}, {0.2, {0, -10}}, {0.5, {0, 0}}});
      seq(a, "arm_l", "rotate", {{0, {0}}, {0.2, {60}}, {0.6, {0}}});
      seq(a, "arm_r", "rotate", {{0, {0}}, {0.2, {-60}}, {0.6, {0}}});
    }
    {
      Animation& a = s.anim("hit_03");
      // Stays pressed flat from 0.06 to 0.3 before springing back; the two equal keys make the
      // hold.
      seq(a, B, "scale",
          {{0, {1, 1}},
           {0.06, {1.26, 0.7}},
           {0.3, {1.26, 0.7}},
           {0.45, {0.9, 1.1}},
           {0.6, {1.05, 0.96}},
           {0.8, {1, 1}}});
    }
    // Being petted.
    {
      Animation& a = s.anim("pet_01");
      cyc(a, B, "shear", 1.2, {{0, 0}, {0, -7}});
      cyc(a, B, "scale", 1.2, {{1, 1}, {1.03, 0.97}});
    }
    {
      Animation& a = s.anim("pet_02");
      hop(a, 1.0, 12, 0.03, 0);
      armsSwing(a, 1.0, 20);
    }
    {
      Animation& a = s.anim("pet_03");
      cyc(a, B, "scale", 1.6, {{1.08, 0.9}, {0.98, 1.03}});
    }
    // Lying prone on another pet.
    {
      Animation& a = s.anim("prone_01");
      // The height drops to about 0.6 while the width grows by a quarter, and the small change
      // between the keys is the breathing. The arms turn the opposite way from a cheer, so they
      // point down.
      cyc(a, B, "scale", 2.4, {{1.25, 0.62}, {1.27, 0.6}});
      seq(a, "arm_l", "rotate", {{0, {-40}}, {2.4, {-40}}});
      seq(a, "arm_r", "rotate", {{0, {40}}, {2.4, {40}}});
    }
    {
      Animation& a = s.anim("prone_02");
      cyc(a, B, "scale", 2.0, {{1.2, 0.66}, {1.22, 0.64}});
      cyc(a, B, "shear", 4.0, {{0, -3}, {0, 3}});
    }
    {
      Animation& a = s.anim("stack_fog_01");
      // Ends at 1.25 x 0.62, the first pose of prone_01, so the body's scale does not jump when
      // that animation follows.
      seq(a, B, "scale",
          {{0, {0.95, 1.06}},
           {0.1, {1.28, 0.66}},
           {0.35, {1.16, 0.76}},
           {0.6, {1.24, 0.64}},
           {1.0, {1.25, 0.62}}});
    }
    // Lying under a load.
    {
      Animation& a = s.anim("stack_down_01");
      // The slow change of scale is the effort of breathing under the weight; the quick sideways
      // shift of 3 units is the trembling.
      cyc(a, B, "scale", 1.4, {{1.16, 0.8}, {1.12, 0.84}});
      cyc(a, B, "translate", 0.35, {{-3, 0}, {3, 0}});
      seq(a, "arm_l", "rotate", {{0, {-30}}, {1.4, {-30}}});
      seq(a, "arm_r", "rotate", {{0, {30}}, {1.4, {30}}});
    }
    // Dangling when caught.
    {
      Animation& a = s.anim("catch_01");
      seq(a, B, "scale", {{0, {0.94, 1.1}}, {1.6, {0.94, 1.1}}});
      cyc(a, B, "shear", 1.6, {{0, 6}, {0, -6}});
      // Both feet get the same keys and hang 16 units low, so they swing together as if limp.
      // catch_02 gives them opposite keys and a shorter period, which reads as kicking.
      cyc(a, "foot_l", "translate", 1.6, {{-8, -16}, {8, -16}});
      cyc(a, "foot_r", "translate", 1.6, {{-8, -16}, {8, -16}});
      seq(a, "arm_l", "rotate", {{0, {45}}, {1.6, {45}}});
      seq(a, "arm_r", "rotate", {{0, {-45}}, {1.6, {-45}}});
    }
    {
      Animation& a = s.anim("catch_02");
      seq(a, B, "scale", {{0, {0.93, 1.11}}, {0.8, {0.93, 1.11}}});
      cyc(a, B, "shear", 0.8, {{0, 10}, {0, -10}});
      cyc(a, "foot_l", "translate", 0.4, {{0, -10}, {0, -26}});
      cyc(a, "foot_r", "translate", 0.4, {{0, -26}, {0, -10}});
      armsSwing(a, 0.4, 40);
    }
    // Food, chewing, enjoying.
    {
      Animation& a = s.anim("food_appear_01");
      // The negative lean tips the pet backwards, opposite to the walking hops, while the arms are
      // held up for the whole cycle.
      hop(a, 1.2, 24, 0.04, -3);
      seq(a, "arm_l", "rotate", {{0, {50}}, {1.2, {50}}});
      seq(a, "arm_r", "rotate", {{0, {-50}}, {1.2, {-50}}});
    }
    {
      Animation& a = s.anim("chew_01");
      // The period of 0.4 equals that of face_chew_01, so body, mouth and cheeks keep the same
      // beat.
      cyc(a, B, "scale", 0.4, {{1.03, 0.96}, {0.99, 1.02}});
    }
    {
      Animation& a = s.anim("enjoy_01");
      cyc(a, B, "shear", 1.6, {{0, -6}, {0, 6}});
      cyc(a, B, "scale", 0.8, {{1, 1}, {1.04, 0.96}});
    }
    {
      Animation& a = s.anim("enjoy_02");
      hop(a, 1.0, 20, 0.04, 0);
      seq(a, "arm_l", "rotate", {{0, {60}}, {1.0, {60}}});
      seq(a, "arm_r", "rotate", {{0, {-60}}, {1.0, {-60}}});
    }
    // Droppings.
    {
      Animation& a = s.anim("pooing_01");
      cyc(a, B, "scale", 0.6, {{1.08, 0.92}, {1.1, 0.9}});
      cyc(a, B, "translate", 0.15, {{-3, 0}, {3, 0}});
    }
    {
      Animation& a = s.anim("wait_clean_01");
      cyc(a, B, "shear", 2.0, {{0, -3}, {0, 3}});
      breathe(a, 2.0, 0.02);
      cyc(a, "foot_l", "translate", 1.0, {{0, 0}, {0, 8}});
      cyc(a, "arm_l", "rotate", 1.0, {{0}, {14}});
    }
    {
      Animation& a = s.anim("poo_removing_01");
      // Leans back until 0.8, is upright again at 1.0 and gives a small jump of 22 units around
      // 1.08; the lean has to be over before the jump peaks.
      seq(a, B, "shear", {{0, {0, 0}}, {0.3, {0, -7}}, {0.8, {0, -7}}, {1.0, {0, 0}}, {1.2, {0, 0}}});
      seq(a, B, "translate", {{0, {0, 0}}, {0.95, {0, 0}}, {1.08, {0, 22}}, {1.2, {0, 0}}});
    }
    {
      Animation& a = s.anim("poo_remove_after_01");
      hop(a, 1.0, 16, 0.03, 0);
      seq(a, "arm_l", "rotate", {{0, {55}}, {1.0, {55}}});
      seq(a, "arm_r", "rotate", {{0, {-55}}, {1.0, {-55}}});
    }
    // Dizzy (played once: the body animation ends the state).
    {
      Animation& a = s.anim("dizzy_01");
      std::vector<std::pair<double, std::vector<double>>> shear, tr;
      // Eleven keys, 0.3 seconds apart, cover 3 seconds. Lean uses sine and sideways shift cosine,
      // so one is near its peak while the other is near zero: at i = 1 the lean is about 9 and the
      // shift about -0.4. Together this makes the body circle instead of just rocking.
      for (int i = 0; i <= 10; ++i) {
        const double t = 0.3 * i;
        // The swing stays at full strength up to the last key, which is set to zero so that the
        // body ends upright.
        const double fade = i == 10 ? 0 : 1;
        shear.push_back({t, {0, fade * 9 * std::sin(i * 1.6)}});
        tr.push_back({t, {fade * 12 * std::cos(i * 1.6), 0}});
      }
      seq(a, B, "shear", shear);
      seq(a, B, "translate", tr);
      seq(a, B, "scale", {{0, {1.06, 0.94}}, {1.5, {1.04, 0.96}}, {3.0, {1, 1}}});
    }
    {
      Animation& a = s.anim("dizzy_02");
      // The sway below has swings of 10, -10 and 8; both channels return to rest at 2.6.
      seq(a, B, "scale", {{0, {1, 1}}, {0.3, {1.1, 0.88}}, {2.2, {1.08, 0.9}}, {2.6, {1, 1}}});
      seq(a, B, "shear", {{0, {0, 0}}, {0.6, {0, 10}}, {1.2, {0, -10}}, {1.8, {0, 8}}, {2.6, {0, 0}}});
    }
    {
      Animation& a = s.anim("dizzy_soul_01");
      // Lies flat from 0.4 to 3.0 with the arms down, then springs up past its normal height
      // before it rests at 3.6.
      seq(a, B, "scale",
          {{0, {1, 1}}, {0.4, {1.22, 0.74}}, {3.0, {1.2, 0.76}}, {3.3, {0.96, 1.05}}, {3.6, {1, 1}}});
      seq(a, "arm_l", "rotate", {{0, {0}}, {0.4, {-50}}, {3.0, {-50}}, {3.6, {0}}});
      seq(a, "arm_r", "rotate", {{0, {0}}, {0.4, {50}}, {3.0, {50}}, {3.6, {0}}});
    }
    // Arrival, merging, leaving.
    {
      Animation& a = s.anim("summon_01");
      // Drops in from 140 units while growing from 0.7. Height zero and the widest squash share
      // the key at 0.35, so a change of landing time must be made in both channels.
      seq(a, B, "translate", {{0, {0, 140}}, {0.35, {0, 0}}, {1.2, {0, 0}}});
      seq(a, B, "scale",
          {{0, {0.7, 0.7}},
           {0.35, {1.22, 0.8}},
           {0.55, {0.92, 1.1}},
           {0.75, {1.04, 0.97}},
           {1.0, {1, 1}},
           {1.2, {1, 1}}});
    }
    {
      Animation& a = s.anim("merge_01");
      // Squash and stretch trade places every 0.3 seconds while the arms stay up, and all channels
      // come to rest together at 2.0.
      seq(a, B, "scale",
          {{0, {1, 1}},
           {0.3, {1.12, 0.88}},
           {0.6, {0.9, 1.12}},
           {0.9, {1.12, 0.88}},
           {1.2, {0.9, 1.12}},
           {1.5, {1.06, 0.94}},
           {2.0, {1, 1}}});
      seq(a, B, "shear", {{0, {0, 0}}, {0.45, {0, 10}}, {1.05, {0, -10}}, {1.6, {0, 4}}, {2.0, {0, 0}}});
      seq(a, "arm_l", "rotate", {{0, {0}}, {0.4, {70}}, {1.6, {70}}, {2.0, {0}}});
      seq(a, "arm_r", "rotate", {{0, {0}}, {0.4, {-70}}, {1.6, {-70}}, {2.0, {0}}});
    }
    {
      Animation& a = s.anim("recycle_01");
      // A goodbye wave: the arm moves between -80 and -55 while the body stands still until 0.8.
      // Only then does the body shrink to 0.86 x 0.9 and rise 24 units.
      seq(a, "arm_r", "rotate",
          {{0, {0}}, {0.2, {-80}}, {0.35, {-55}}, {0.5, {-80}}, {0.65, {-55}}, {0.8, {-80}}, {1.2, {-80}}});
      seq(a, B, "scale", {{0, {1, 1}}, {0.8, {1, 1}}, {1.2, {0.86, 0.9}}});
      seq(a, B, "translate", {{0, {0, 0}}, {0.8, {0, 0}}, {1.2, {0, 24}}});
    }
    // Track 1: the hand holding the right-hand item; it keys only the arm.
    {
      Animation& a = s.anim(kHandAnim);
      // Negative angles lift arm_r, so the hand stays raised between 30 and 38 degrees and bobs
      // gently.
      cyc(a, "arm_r", "rotate", 1.2, {{-38}, {-30}});
    }
    s.anim("talk_new");  // the collection preview measures every part with this animation
    // The skeleton is moved out here, so nothing may be added to `s` after this line; the next
    // style starts with a new one.
    out.push_back(PartFile{"Character", style.name, std::move(s)});
  }
  return out;
}

// ---- Faces ------------------------------------------------------------------------------------

namespace {

// What sets one face apart from another; all other expressions are shared. The iris matters for
// eye styles 1, 3 and 6 only, since the other painters never read it.
struct FaceStyle {
  int eye;         // open-eye style
  int mouth;       // smile style
  unsigned cheek;  // cheek colour
  unsigned iris;   // iris colour where the style has one
};
// Row i belongs to entry i of faceNames(), and buildFaces reads it without a range check. A new
// name therefore needs a row here at the same position.
const FaceStyle kFaces[] = {{0, 0, 0xff9eb5, 0x3a2a30}, {1, 1, 0xffa98a, 0x7a4a2a},
                            {2, 2, 0xff8fa8, 0x3a2a30}, {3, 1, 0xffb0c8, 0x5a3a8a},
                            {4, 3, 0xffa0a0, 0x3a2a30}, {5, 4, 0xff9ec8, 0x3a2a30},
                            {6, 1, 0xffb49a, 0x2a6aa8}, {7, 5, 0xff9eb5, 0x3a2a30}};

// A large spot at the upper left and a small one at the lower right, the same for both eyes, so
// the light seems to come from one side. The painter is left with a white brush and no pen.
void eyeHighlights(QPainter& p, const QRectF& e) {
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(
      QRectF(e.left() + e.width() * 0.22, e.top() + e.height() * 0.16, e.width() * 0.36, e.height() * 0.3));
  p.drawEllipse(
      QRectF(e.left() + e.width() * 0.58, e.top() + e.height() * 0.6, e.width() * 0.16, e.height() * 0.14));
}

// Measures are mostly fractions of the region's width and height, so the eye scales with it.
// Styles 1 and 6 share one drawing and differ by iris colour; a number without a case gets the
// plain round eye.
void paintOpenEye(QPainter& p, double w, double h, const FaceStyle& f, bool left) {
  p.setPen(Qt::NoPen);
  switch (f.eye) {
    case 1:
    case 6: {
      const QRectF e(w * 0.18, h * 0.12, w * 0.64, h * 0.78);
      p.setBrush(kInk);
      p.drawEllipse(e);
      p.setBrush(rgb(f.iris));
      // The iris is inset by 30 percent at the top but only 5 percent at the bottom, so it sits
      // low and leaves a dark band above, where the large highlight begins.
      p.drawEllipse(e.adjusted(e.width() * 0.14, e.height() * 0.3, -e.width() * 0.14, -e.height() * 0.05));
      eyeHighlights(p, e);
      break;
    }
    case 2: {
      const QRectF e(w * 0.3, h * 0.3, w * 0.4, h * 0.42);
      p.setBrush(kInk);
      p.drawEllipse(e);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(e.left() + e.width() * 0.2, e.top() + e.height() * 0.18, e.width() * 0.34,
                           e.height() * 0.32));
      break;
    }
    case 3: {
      const QRectF e(w * 0.12, h * 0.08, w * 0.76, h * 0.86);
      p.setBrush(kInk);
      p.drawEllipse(e);
      p.setBrush(rgb(f.iris));
      p.drawEllipse(e.adjusted(e.width() * 0.12, e.height() * 0.35, -e.width() * 0.12, -e.height() * 0.06));
      p.setBrush(Qt::white);
      p.drawPath(roundedStarPath(QPointF(e.left() + e.width() * 0.38, e.top() + e.height() * 0.3),
                                 e.width() * 0.22, e.width() * 0.09, 4));
      p.drawEllipse(QRectF(e.left() + e.width() * 0.6, e.top() + e.height() * 0.62, e.width() * 0.14,
                           e.height() * 0.12));
      break;
    }
    case 4: {
      // Sleepy: the top of the eye under a soft lid line.
      const QRectF e(w * 0.16, h * 0.2, w * 0.68, h * 0.7);
      QPainterPath eye;
      eye.addEllipse(e);
      QPainterPath cut;
      // Cuts away the upper 38 percent of the eye. In an 88-unit region the eye starts at 17.6 and
      // is 61.6 high, so what remains begins at about 41, exactly where the lid line is drawn.
      cut.addRect(QRectF(0, 0, w, e.top() + e.height() * 0.38));
      p.setBrush(kInk);
      p.drawPath(eye.subtracted(cut));
      strokeLine(
          p,
          [&] {
            QPainterPath lid;
            // The lid overhangs the eye by 4 units on each side; the round caps add 3.5 more and
            // still fit inside the 74-unit region.
            lid.moveTo(e.left() - 4, e.top() + e.height() * 0.38);
            lid.lineTo(e.right() + 4, e.top() + e.height() * 0.38);
            return lid;
          }(),
          kInk, 7);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(e.left() + e.width() * 0.25, e.top() + e.height() * 0.45, e.width() * 0.22,
                           e.height() * 0.18));
      break;
    }
    case 5: {
      const QRectF e(w * 0.22, h * 0.22, w * 0.56, h * 0.64);
      p.setBrush(kInk);
      p.drawEllipse(e);
      eyeHighlights(p, e);
      // Lashes on the outer side.
      QPainterPath lashes;
      // eye_l lies at negative x, so its outer side is the left one and sx flips the lashes there.
      const double sx = left ? -1 : 1;
      const double ox = left ? e.left() + 6 : e.right() - 6;
      for (int i = 0; i < 3; ++i) {
        // The lashes fan out at -60, -35 and -10 degrees, upward because y grows down. The first
        // lash of the left eye goes from its root to (-14, -13.9): 16 units along the angle plus 6
        // further out.
        const double a = (-60 + i * 25) * kPi / 180.0;
        const QPointF from(ox, e.top() + e.height() * 0.3);
        lashes.moveTo(from);
        lashes.lineTo(from + QPointF(sx * 16 * std::cos(a) + sx * 6, 16 * std::sin(a)));
      }
      strokeLine(p, lashes, kInk, 5);
      break;
    }
    case 7: {
      const QRectF e(w * 0.2, h * 0.28, w * 0.6, h * 0.66);
      p.setBrush(kInk);
      p.drawEllipse(e);
      eyeHighlights(p, e);
      QPainterPath brow;
      brow.moveTo(w * 0.2, h * 0.16);
      brow.quadTo(w * 0.5, left ? h * 0.02 : h * 0.02, w * 0.8, h * 0.14);
      strokeLine(p, brow, kInk, 7);
      break;
    }
    default: {
      const QRectF e(w * 0.16, h * 0.1, w * 0.68, h * 0.82);
      p.setBrush(kInk);
      p.drawEllipse(e);
      eyeHighlights(p, e);
    }
  }
}

using EyePainter = void (*)(QPainter&, double, double, bool);

// The control point lies below the ends, so the line sags like a lowered lid. eyeHappy puts it
// above them, and the arc bends up instead.
void eyeClosed(QPainter& p, double w, double h, bool) {
  QPainterPath arc;
  arc.moveTo(w * 0.15, h * 0.55);
  arc.quadTo(w * 0.5, h * 0.85, w * 0.85, h * 0.55);
  strokeLine(p, arc, kInk, 8);
}
void eyeHappy(QPainter& p, double w, double h, bool) {
  QPainterPath arc;
  arc.moveTo(w * 0.15, h * 0.62);
  arc.quadTo(w * 0.5, h * 0.12, w * 0.85, h * 0.62);
  strokeLine(p, arc, kInk, 9);
}
void eyeSpiral(QPainter& p, double w, double h, bool) {
  QPainterPath s;
  const QPointF c(w / 2, h / 2);
  // Sixty short segments make about three turns, 60 x 0.32 = 19.2 radians. The radius grows from 2
  // to 32, which with half the 5-unit stroke stays inside the 37 units from the centre to the
  // region's side.
  for (int i = 0; i <= 60; ++i) {
    const double a = i * 0.32;
    const double r = 2 + i * 0.5;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0)
      s.moveTo(pt);
    else
      s.lineTo(pt);
  }
  strokeLine(p, s, kInk, 5);
}
void eyeX(QPainter& p, double w, double h, bool) {
  QPainterPath x;
  x.moveTo(w * 0.22, h * 0.28);
  x.lineTo(w * 0.78, h * 0.72);
  x.moveTo(w * 0.78, h * 0.28);
  x.lineTo(w * 0.22, h * 0.72);
  strokeLine(p, x, kInk, 8);
}
void eyeSqueeze(QPainter& p, double w, double h, bool left) {
  QPainterPath v;
  // Flips the angle so that both tips point to the nose: the left eye looks like > and the right
  // one like <.
  const double s = left ? 1 : -1;
  const double cx = w / 2;
  v.moveTo(cx - s * w * 0.3, h * 0.25);
  v.lineTo(cx + s * w * 0.25, h * 0.5);
  v.lineTo(cx - s * w * 0.3, h * 0.75);
  strokeLine(p, v, kInk, 8);
}
void eyeWide(QPainter& p, double w, double h, bool) {
  const QRectF e(w * 0.1, h * 0.06, w * 0.8, h * 0.88);
  p.setPen(QPen(kInk, 5));
  p.setBrush(Qt::white);
  p.drawEllipse(e);
  // The outline pen has to go before the pupil is drawn, or the pupil would get a 5-unit rim and
  // look larger.
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QRectF(w * 0.38, h * 0.36, w * 0.24, h * 0.26));
}
void eyeSparkle(QPainter& p, double w, double h, bool) {
  const QRectF e(w * 0.1, h * 0.06, w * 0.8, h * 0.88);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(e);
  p.setBrush(Qt::white);
  p.drawPath(roundedStarPath(QPointF(w * 0.4, h * 0.34), w * 0.2, w * 0.08, 4));
  p.drawPath(roundedStarPath(QPointF(w * 0.64, h * 0.66), w * 0.1, w * 0.04, 4));
}

// Draws the resting mouth of a face. Style 1 has no case of its own and takes the default curve;
// style 5 is also used as mouth_grin, so every face has it whatever its resting smile.
void paintSmile(QPainter& p, double w, double h, int style) {
  switch (style) {
    case 0: {  // a soft "w"
      QPainterPath m;
      m.moveTo(w * 0.2, h * 0.35);
      m.quadTo(w * 0.32, h * 0.75, w * 0.5, h * 0.4);
      m.quadTo(w * 0.68, h * 0.75, w * 0.8, h * 0.35);
      strokeLine(p, m, kInk, 7);
      break;
    }
    case 2: {  // cat mouth
      QPainterPath m;
      m.moveTo(w * 0.25, h * 0.4);
      m.quadTo(w * 0.37, h * 0.7, w * 0.5, h * 0.42);
      m.quadTo(w * 0.63, h * 0.7, w * 0.75, h * 0.4);
      strokeLine(p, m, kInk, 6);
      break;
    }
    case 3: {  // little smile with a tooth
      QPainterPath m;
      m.moveTo(w * 0.3, h * 0.35);
      m.quadTo(w * 0.5, h * 0.75, w * 0.7, h * 0.35);
      strokeLine(p, m, kInk, 7);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      // Painted after the smile line and right of the centre, so the white tooth covers part of
      // the stroke.
      p.drawRoundedRect(QRectF(w * 0.52, h * 0.45, w * 0.1, h * 0.16), 3, 3);
      break;
    }
    case 4: {  // "v"
      QPainterPath m;
      m.moveTo(w * 0.35, h * 0.35);
      m.lineTo(w * 0.5, h * 0.6);
      m.lineTo(w * 0.65, h * 0.35);
      strokeLine(p, m, kInk, 7);
      break;
    }
    case 5: {  // open grin
      QPainterPath m;
      m.moveTo(w * 0.22, h * 0.25);
      m.quadTo(w * 0.5, h * 0.3, w * 0.78, h * 0.25);
      m.quadTo(w * 0.72, h * 0.95, w * 0.5, h * 0.9);
      // Ends at the starting point, so the outline runs all the way round the filled mouth.
      m.quadTo(w * 0.28, h * 0.95, w * 0.22, h * 0.25);
      p.setPen(QPen(kInk, 6));
      p.setBrush(rgb(0xc2405a));
      p.drawPath(m);
      break;
    }
    default: {
      QPainterPath m;
      m.moveTo(w * 0.28, h * 0.35);
      m.quadTo(w * 0.5, h * 0.8, w * 0.72, h * 0.35);
      strokeLine(p, m, kInk, 7);
    }
  }
}

void mouthOpen(QPainter& p, double w, double h) {
  QPainterPath m;
  m.moveTo(w * 0.26, h * 0.25);
  m.quadTo(w * 0.5, h * 0.32, w * 0.74, h * 0.25);
  m.quadTo(w * 0.7, h * 0.92, w * 0.5, h * 0.9);
  m.quadTo(w * 0.3, h * 0.92, w * 0.26, h * 0.25);
  p.setPen(QPen(kInk, 6));
  p.setBrush(rgb(0xc2405a));
  p.drawPath(m);
  p.setPen(Qt::NoPen);
  p.setBrush(rgb(0xff8fa3));
  // The tongue is drawn last and without an outline, low in the mouth and inset so that it does
  // not cover the rim.
  p.drawEllipse(QRectF(w * 0.38, h * 0.6, w * 0.24, h * 0.24));
}

}  // namespace

// Gives every face the same bones, pictures and animation names, so a body animation can be paired
// with any face. The style changes only the open eye, the resting smile and the cheek colour; the
// other eyes and mouths are drawn alike for all.
std::vector<PartFile> buildFaces() {
  std::vector<PartFile> out;
  const auto& names = faceNames();
  for (size_t index = 0; index < names.size(); ++index) {
    const FaceStyle style = kFaces[index];
    Skeleton s;
    s.name = names[index];
    s.addBone("root", "", 0, 0);
    s.addBone("face", "root", 0, 0);
    // The origin is the middle of the face, with y upward. Eyes are 74 units wide and centred at
    // 88 to either side, which leaves 102 units between them.
    s.addBone("eye_l", "face", -88, 18);
    s.addBone("eye_r", "face", 88, 18);
    s.addBone("mouth", "face", 0, -52);
    s.addBone("cheek_l", "face", -150, -36);
    s.addBone("cheek_r", "face", 150, -36);
    s.addSlot("cheek_l", "cheek_l", "cheek");
    s.addSlot("cheek_r", "cheek_r", "cheek");
    // The third argument names the picture for rest. It has to be one of the regions added to that
    // slot below.
    s.addSlot("eye_l", "eye_l", "eye_open");
    s.addSlot("eye_r", "eye_r", "eye_open");
    s.addSlot("mouth", "mouth", "mouth_smile");
    const QColor cheek = rgb(style.cheek, 150);
    for (const char* c : {"cheek_l", "cheek_r"})
      s.addRegion(c, "cheek", 0, 0, 76, 44, [cheek](QPainter& p, double w, double h) {
        QRadialGradient g(QPointF(w / 2, h / 2), w / 2);
        g.setColorAt(0, cheek);
        // Fades to the same colour with alpha 0. The radius is 38 but the ellipse is just 44 high,
        // so some colour is still visible where its upper and lower edges cut the fade.
        g.setColorAt(1, QColor(cheek.red(), cheek.green(), cheek.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(0, 0, w, h));
      });
    // The expressions shared by all faces. To add one, write a painter with the EyePainter
    // signature and give it a row here; the name is then what face() takes.
    const struct {
      const char* name;
      EyePainter paint;
    } eyes[] = {
        {"eye_closed", eyeClosed},   {"eye_happy", eyeHappy}, {"eye_spiral", eyeSpiral},  {"eye_x", eyeX},
        {"eye_squeeze", eyeSqueeze}, {"eye_wide", eyeWide},   {"eye_sparkle", eyeSparkle}};
    for (const char* slot : {"eye_l", "eye_r"}) {
      const bool left = std::string(slot) == "eye_l";
      s.addRegion(slot, "eye_open", 0, 0, 74, 88,
                  [style, left](QPainter& p, double w, double h) { paintOpenEye(p, w, h, style, left); });
      for (const auto& e : eyes) {
        // Copied so that the painter does not refer to the table, which ends with this iteration
        // while the skeleton lives on.
        EyePainter fn = e.paint;
        s.addRegion(slot, e.name, 0, 0, 74, 88,
                    [fn, left](QPainter& p, double w, double h) { fn(p, w, h, left); });
      }
    }
    const int smile = style.mouth;
    s.addRegion("mouth", "mouth_smile", 0, 0, 96, 60,
                [smile](QPainter& p, double w, double h) { paintSmile(p, w, h, smile); });
    s.addRegion("mouth", "mouth_open", 0, 0, 96, 60,
                [](QPainter& p, double w, double h) { mouthOpen(p, w, h); });
    s.addRegion("mouth", "mouth_grin", 0, 0, 96, 60,
                [](QPainter& p, double w, double h) { paintSmile(p, w, h, 5); });
    s.addRegion("mouth", "mouth_o", 0, 0, 96, 60, [](QPainter& p, double w, double h) {
      p.setPen(QPen(kInk, 6));
      p.setBrush(rgb(0xc2405a));
      p.drawEllipse(QRectF(w * 0.38, h * 0.2, w * 0.24, h * 0.6));
    });
    s.addRegion("mouth", "mouth_wavy", 0, 0, 96, 60, [](QPainter& p, double w, double h) {
      QPainterPath m;
      m.moveTo(w * 0.2, h * 0.5);
      m.quadTo(w * 0.3, h * 0.3, w * 0.4, h * 0.5);
      m.quadTo(w * 0.5, h * 0.7, w * 0.6, h * 0.5);
      m.quadTo(w * 0.7, h * 0.3, w * 0.8, h * 0.5);
      strokeLine(p, m, kInk, 6);
    });
    s.addRegion("mouth", "mouth_flat", 0, 0, 96, 60, [](QPainter& p, double w, double h) {
      QPainterPath m;
      m.moveTo(w * 0.34, h * 0.5);
      m.lineTo(w * 0.66, h * 0.5);
      strokeLine(p, m, kInk, 7);
    });
    s.addRegion("mouth", "mouth_chew", 0, 0, 96, 60, [](QPainter& p, double w, double h) {
      QPainterPath m;
      m.moveTo(w * 0.28, h * 0.45);
      m.quadTo(w * 0.39, h * 0.65, w * 0.5, h * 0.45);
      m.quadTo(w * 0.61, h * 0.65, w * 0.72, h * 0.45);
      strokeLine(p, m, kInk, 7);
    });
    s.addRegion("mouth", "mouth_tongue", 0, 0, 96, 60, [](QPainter& p, double w, double h) {
      // The tongue comes first, so that the smile line drawn after it crosses its upper part and
      // the tongue seems to hang out of the mouth.
      p.setPen(QPen(kInk, 5));
      p.setBrush(rgb(0xff7f96));
      p.drawRoundedRect(QRectF(w * 0.42, h * 0.42, w * 0.2, h * 0.42), 8, 8);
      QPainterPath m;
      m.moveTo(w * 0.26, h * 0.35);
      m.quadTo(w * 0.5, h * 0.65, w * 0.74, h * 0.35);
      strokeLine(p, m, kInk, 7);
    });

    // Shuts the eyes by squeezing the picture to 0.12 of its height instead of switching to
    // another one. With a period of 3.0 the eyes stay open until 2.7, are shut at 2.8 and open
    // again at 2.9. The period must be longer than 0.3, and the eyes' scale channel is taken.
    auto blink = [](Animation& a, double period) {
      for (const char* e : {"eye_l", "eye_r"})
        seq(a, e, "scale",
            {{0, {1, 1}},
             {period - 0.3, {1, 1}},
             {period - 0.2, {1, 0.12}},
             {period - 0.1, {1, 1}},
             {period, {1, 1}}},
            Ease::linear);
    };
    // Starts an expression by choosing the pictures at time 0; the returned animation lets the
    // caller add motion. As show appends, it should be called once for each animation name. Both
    // eyes get the same picture, and the painters handle the mirroring.
    auto face = [&](const std::string& name, const std::string& eye, const std::string& mouth) -> Animation& {
      Animation& a = s.anim(name);
      show(a, "eye_l", {{0, eye}});
      show(a, "eye_r", {{0, eye}});
      show(a, "mouth", {{0, mouth}});
      return a;
    };
    blink(face(kHungryFace, "eye_open", "mouth_smile"), 3.0);
    blink(face("face_idle_01", "eye_open", "mouth_smile"), 3.4);
    {
      Animation& a = face("face_look_01", "eye_open", "mouth_smile");
      for (const char* e : {"eye_l", "eye_r"})
        seq(a, e, "translate",
            {{0, {0, 0}}, {0.5, {-14, 2}}, {1.6, {-14, 2}}, {2.1, {12, 0}}, {3.2, {12, 0}}, {3.8, {0, 0}}});
      // Uses the scale channel, so it does not disturb the glance in the translate channel. The
      // period equals the glance's last key, and the blink falls while the eyes return to the
      // middle.
      blink(a, 3.8);
    }
    {
      Animation& a = face("face_happy_01", "eye_happy", "mouth_open");
      cyc(a, "mouth", "scale", 1.2, {{1, 1}, {1.08, 0.9}});
    }
    {
      Animation& a = face("face_excited_01", "eye_sparkle", "mouth_grin");
      for (const char* e : {"eye_l", "eye_r"}) cyc(a, e, "scale", 0.8, {{1, 1}, {1.1, 1.1}});
    }
    {
      Animation& a = face("face_enjoy_01", "eye_happy", "mouth_smile");
      for (const char* c : {"cheek_l", "cheek_r"}) cyc(a, c, "scale", 2.0, {{1.15, 1.15}, {1.3, 1.3}});
      cyc(a, "face", "translate", 2.0, {{0, 0}, {0, 4}});
    }
    {
      Animation& a = face("face_sleep_01", "eye_closed", "mouth_o");
      cyc(a, "mouth", "scale", 2.4, {{0.7, 0.6}, {1, 1}});
    }
    // The eyes jump to 1.3 and the mouth to 1.2 before both settle at time d. That must come after
    // 0.3, the last fixed key, for the keys to stay in order.
    auto surprise = [&](const std::string& name, double d) {
      Animation& a = face(name, "eye_wide", "mouth_o");
      for (const char* e : {"eye_l", "eye_r"})
        seq(a, e, "scale", {{0, {1, 1}}, {0.1, {1.3, 1.3}}, {0.3, {1.05, 1.05}}, {d, {1, 1}}});
      seq(a, "mouth", "scale", {{0, {0.6, 0.6}}, {0.15, {1.2, 1.2}}, {d, {1, 1}}});
    };
    surprise("face_surprise_01", 0.9);
    surprise("face_surprise_loop_01", 1.0);
    // The whole face shakes with shrinking swings of 6, 6, 4 and 2 units and is still from 0.5 on,
    // so d has to be greater than 0.5.
    auto hurt = [&](const std::string& name, double d) {
      Animation& a = face(name, "eye_squeeze", "mouth_wavy");
      seq(a, "face", "translate",
          {{0, {0, 0}},
           {0.1, {6, 0}},
           {0.2, {-6, 0}},
           {0.3, {4, 0}},
           {0.4, {-2, 0}},
           {0.5, {0, 0}},
           {d, {0, 0}}});
    };
    hurt("face_hurt_01", 0.9);
    hurt("face_hurt_loop_01", 1.0);
    {
      // Linear quarter turns spin the spiral evenly, and -360 shows the same picture as 0, so a
      // repeat has no visible jump.
      Animation& a = face("face_dizzy_01", "eye_spiral", "mouth_wavy");
      for (const char* e : {"eye_l", "eye_r"})
        seq(a, e, "rotate", {{0, {0}}, {0.25, {-90}}, {0.5, {-180}}, {0.75, {-270}}, {1.0, {-360}}},
            Ease::linear);
    }
    {
      Animation& a = face("face_soul_01", "eye_x", "mouth_o");
      cyc(a, "mouth", "scale", 1.2, {{1, 1}, {0.8, 1.1}});
    }
    {
      Animation& a = face("face_chew_01", "eye_happy", "mouth_chew");
      // The mouth narrows and flattens while the cheeks puff out, in the 0.4-second beat of the
      // body's chew_01.
      cyc(a, "mouth", "scale", 0.4, {{1, 1}, {0.85, 0.6}});
      for (const char* c : {"cheek_l", "cheek_r"}) cyc(a, c, "scale", 0.4, {{1.1, 1.1}, {1.25, 1.2}});
    }
    {
      Animation& a = face("face_strain_01", "eye_squeeze", "mouth_flat");
      cyc(a, "face", "translate", 0.2, {{-3, 0}, {3, 0}});
    }
    {
      Animation& a = face("face_worried_01", "eye_open", "mouth_wavy");
      for (const char* e : {"eye_l", "eye_r"})
        seq(a, e, "translate", {{0, {0, 0}}, {0.3, {10, -4}}, {0.8, {-8, -4}}, {1.2, {0, 0}}});
    }
    {
      Animation& a = face("face_determined_01", "eye_open", "mouth_flat");
      // Eyes pressed to 0.72 of their height look stern; the two equal keys hold that for the
      // whole half second.
      for (const char* e : {"eye_l", "eye_r"}) seq(a, e, "scale", {{0, {1, 0.72}}, {0.5, {1, 0.72}}});
    }
    {
      Animation& a = face("face_wild_01", "eye_sparkle", "mouth_tongue");
      cyc(a, "face", "translate", 0.4, {{-4, 0}, {0, 4}, {4, 0}, {0, -2}});
    }
    // The call by itself creates the entry, without keys. The bodies do the same, so every part
    // has an animation of this name.
    s.anim("talk_new");
    out.push_back(PartFile{"Face", names[index], std::move(s)});
  }
  return out;
}

}  // namespace assetgen
