// Parts every pet shares: mood symbols, effects above and below, the appearance effect, the
// speech bubble, food and droppings. Their setup pose shows nothing; animations show them.
#include "catalog_data.h"
#include "paint_kit.h"
#include "pet_parts.h"

#include <cmath>
#include <set>

namespace assetgen {

namespace {

using namespace anim;
constexpr double kPi = 3.14159265358979323846;

QPainterPath ellipse(double x, double y, double w, double h) {
  QPainterPath p;
  p.addEllipse(QRectF(x, y, w, h));
  return p;
}

// Draws a four-pointed star whose outer and inner radii are 0.46 and 0.14 of the width, with an
// edge colour mixed halfway towards a dark gold. Height only centres the star, so callers pass
// square sizes.
void sparkleShape(QPainter& p, double w, double h, const QColor& c) {
  softShape(p, roundedStarPath(QPointF(w / 2, h / 2), w * 0.46, w * 0.14, 4), c, 3,
            mix(c, rgb(0xb08a3a), 0.5));
}

// Gives each name a bone and a slot of the same name, hung directly on the root. That is why the
// animations below can pass one string both to show and alpha, which take a slot, and to seq and
// cyc, which take a bone. The order of the names is the order of the slots, and so the order in
// which they are drawn: a later name covers an earlier one.
Skeleton shared(const std::string& name, const std::vector<std::string>& icons) {
  Skeleton s;
  s.name = name;
  s.addBone("root", "", 0, 0);
  for (const std::string& b : icons) {
    s.addBone(b, "root", 0, 0);
    s.addSlot(b, b);
  }
  return s;
}

// ---- Mood -------------------------------------------------------------------------------------

Skeleton mood() {
  Skeleton s = shared(kMood, {"m_a", "m_b", "m_c"});
  // Each icon carries its own size because the shapes differ. The painters work in Qt coordinates,
  // with the origin at the top left and y running down, while the bone positions in the animations
  // have y running up.
  const struct {
    const char* name;
    double w, h;
    std::function<void(QPainter&, double, double)> paint;
  } icons[] = {
      {"heart", 84, 76,
       [](QPainter& p, double w, double h) {
         softShape(p, heartPath(QRectF(4, 4, w - 8, h - 8)), rgb(0xff6b8a), 5);
         gloss(p, QRectF(w * 0.2, h * 0.18, 20, 14), 0.8);
       }},
      {"note", 70, 90,
       [](QPainter& p, double w, double h) {
         softShape(p, ellipse(4, h - 36, 40, 32), rgb(0x6fa8ff), 4);
         // The lambda runs at once and only serves to build the stem as an expression. It is 10
         // wide from x 34 to 44, so its right edge meets the right edge of the note head, which
         // spans x 4 to 44.
         softShape(p, QPainterPath([&] {
                     QPainterPath q;
                     q.addRoundedRect(QRectF(34, 8, 10, h - 30), 4, 4);
                     return q;
                   }()),
                   rgb(0x6fa8ff), 3);
         QPainterPath flag;
         flag.moveTo(40, 8);
         flag.quadTo(w, 16, w - 6, 44);
         flag.quadTo(w - 14, 28, 44, 30);
         flag.closeSubpath();
         softShape(p, flag, rgb(0x6fa8ff), 3);
       }},
      {"sweat", 56, 80,
       [](QPainter& p, double w, double h) {
         softShape(p, dropPath(QRectF(4, 4, w - 8, h - 8)), rgb(0x8fd0ff), 4);
         gloss(p, QRectF(w * 0.3, h * 0.45, 14, 18), 0.9);
       }},
      {"exclaim", 50, 110,
       [](QPainter& p, double w, double h) {
         QPainterPath bar;
         bar.addRoundedRect(QRectF(w / 2 - 14, 6, 28, h * 0.62), 14, 14);
         softShape(p, bar, rgb(0xff7a5c), 4);
         softShape(p, ellipse(w / 2 - 15, h - 36, 30, 30), rgb(0xff7a5c), 4);
       }},
      {"question", 80, 110,
       [](QPainter& p, double w, double h) {
         drawText(p, QRectF(0, 0, w, h), "?", 100, rgb(0x8f7aff), Qt::AlignCenter, true, Qt::white, 8);
       }},
      {"zzz", 90, 90,
       [](QPainter& p, double w, double h) {
         drawText(p, QRectF(0, 0, w, h), "z", 84, rgb(0x8fa8ff), Qt::AlignCenter, true, Qt::white, 8);
       }},
      {"sparkle", 80, 80, [](QPainter& p, double w, double h) { sparkleShape(p, w, h, rgb(0xffe27a)); }},
      {"anger", 80, 80,
       [](QPainter& p, double w, double h) {
         QPainterPath a;
         for (int i = 0; i < 4; ++i) {
           p.save();
           p.translate(w / 2, h / 2);
           // Draws the same bent stroke four times, at 45, 135, 225 and 315 degrees around the
           // centre. The save and restore around each pass keep the rotations from adding up.
           p.rotate(i * 90 + 45);
           QPainterPath arc;
           arc.moveTo(8, -26);
           arc.quadTo(10, -10, 26, -8);
           strokeLine(p, arc, rgb(0xff4a5c), 10);
           p.restore();
         }
       }},
      {"swirl", 90, 90,
       [](QPainter& p, double w, double h) {
         QPainterPath sp;
         for (int i = 0; i <= 50; ++i) {
           // A spiral of 50 short segments: the angle reaches 18 radians, nearly three turns,
           // while the radius grows from 3 to 40.5. With half of the 8 wide stroke it extends to
           // 44.5, just inside the 45 available in a 90 by 90 region, so a larger step or more
           // points would be cut off.
           const double a = i * 0.36, r = 3 + i * 0.75;
           const QPointF pt(w / 2 + r * std::cos(a), h / 2 + r * std::sin(a));
           if (i == 0)
             sp.moveTo(pt);
           else
             sp.lineTo(pt);
         }
         strokeLine(p, sp, rgb(0xa88aff), 8);
       }},
  };
  // Every slot gets every icon, so an animation may show any icon on any of the three slots, and
  // the same icon on several at once.
  for (const char* slot : {"m_a", "m_b", "m_c"})
    for (const auto& icon : icons) s.addRegion(slot, icon.name, 0, 0, icon.w, icon.h, icon.paint);

  // Makes one icon wait unseen until delay, pop up to full size, climb to the height given by the
  // rise parameter and fade out in the last fifth of the period. Alpha is 0 at both ends, so the
  // jump back down on a repeat is not seen. The delay plus 0.2 must stay below 0.8 of the period
  // to keep the alpha keys in order: the latest one, 1.6 in 2.4, gives 1.8 against 1.92. With
  // delay 0 the first two keys share a time and a value.
  auto rise = [&](Animation& a, const std::string& slot, const std::string& icon, double period, double delay,
                  double dx, double rise) {
    show(a, slot, {{0, icon}});
    seq(a, slot, "translate", {{0, {dx, 0}}, {delay, {dx, 0}}, {period, {dx + 10, rise}}}, Ease::linear);
    seq(a, slot, "scale", {{0, {0.3, 0.3}}, {delay, {0.3, 0.3}}, {delay + 0.25, {1, 1}}, {period, {1, 1}}});
    alpha(a, slot, {{0, 0}, {delay, 0}, {delay + 0.2, 1}, {period * 0.8, 1}, {period, 0}});
  };
  {
    Animation& a = s.anim("mood_heart");
    rise(a, "m_a", "heart", 1.6, 0, 0, 90);
    rise(a, "m_b", "heart", 1.6, 0.6, 60, 70);
  }
  {
    Animation& a = s.anim("mood_note");
    rise(a, "m_a", "note", 1.6, 0, 0, 80);
    rise(a, "m_b", "note", 1.6, 0.8, 70, 60);
    // The rocking period is half of the 1.6 second rise. Rotation is a separate timeline, so it
    // does not disturb the translate and scale keys written by rise.
    cyc(a, "m_a", "rotate", 0.8, {{-12}, {12}});
  }
  {
    Animation& a = s.anim("mood_zzz");
    // Delays of 0, 0.8 and 1.6 are thirds of the 2.4 second period, which spaces the letters
    // evenly. Each one starts further to the side and climbs higher, so they form a slanting
    // trail.
    rise(a, "m_a", "zzz", 2.4, 0, 0, 90);
    rise(a, "m_b", "zzz", 2.4, 0.8, 40, 100);
    rise(a, "m_c", "zzz", 2.4, 1.6, 80, 110);
  }
  {
    Animation& a = s.anim("mood_sparkle");
    for (int i = 0; i < 3; ++i) {
      const std::string slot = i == 0 ? "m_a" : i == 1 ? "m_b" : "m_c";
      show(a, slot, {{0, "sparkle"}});
      // Two equal keys pin each sparkle in place, at (-30, 0), (20, 30) and (70, 60); only its
      // scale changes.
      seq(a, slot, "translate", {{0, {i * 50.0 - 30, i * 30.0}}, {1.2, {i * 50.0 - 30, i * 30.0}}});
      const double o = i * 0.4;
      seq(a, slot, "scale",
          {{0, {0.2, 0.2}}, {o, {0.2, 0.2}}, {o + 0.3, {1, 1}}, {o + 0.6, {0.2, 0.2}}, {1.2, {0.2, 0.2}}});
    }
  }
  {
    Animation& a = s.anim("mood_exclaim");
    show(a, "m_a", {{0, "exclaim"}});
    // Overshoots to 1.3 before settling at 1. The hold up to 0.8 gives the symbol time to be read,
    // since the last key sets how long the movement lasts.
    seq(a, "m_a", "scale", {{0, {0, 0}}, {0.15, {1.3, 1.3}}, {0.3, {1, 1}}, {0.8, {1, 1}}});
    seq(a, "m_a", "translate", {{0, {0, 0}}, {0.15, {0, 20}}, {0.8, {0, 20}}});
  }
  {
    Animation& a = s.anim("mood_question");
    show(a, "m_a", {{0, "question"}});
    seq(a, "m_a", "scale", {{0, {0, 0}}, {0.2, {1.1, 1.1}}, {0.35, {1, 1}}, {1.0, {1, 1}}});
    // The tilt begins and ends at 0, so a repeat does not jerk the angle.
    seq(a, "m_a", "rotate", {{0, {0}}, {0.35, {-12}}, {0.65, {12}}, {1.0, {0}}});
  }
  {
    Animation& a = s.anim("mood_sweat");
    show(a, "m_a", {{0, "sweat"}});
    seq(a, "m_a", "translate", {{0, {-20, 0}}, {1.2, {-20, -60}}}, Ease::linear);
    // The drop is transparent at both ends of its fall, which hides the jump from the bottom back
    // to the top.
    alpha(a, "m_a", {{0, 0}, {0.15, 1}, {0.9, 1}, {1.2, 0}});
  }
  {
    Animation& a = s.anim("mood_anger");
    show(a, "m_a", {{0, "anger"}});
    seq(a, "m_a", "scale",
        {{0, {0.6, 0.6}}, {0.15, {1.2, 1.2}}, {0.3, {0.9, 0.9}}, {0.45, {1.15, 1.15}}, {0.8, {1, 1}}});
  }
  {
    Animation& a = s.anim("mood_swirl");
    show(a, "m_a", {{0, "swirl"}});
    // Two equal halves with linear easing keep the speed at one turn a second. The end angle of
    // -360 looks the same as 0, so the turn can repeat without a visible jump.
    seq(a, "m_a", "rotate", {{0, {0}}, {0.5, {-180}}, {1.0, {-360}}}, Ease::linear);
  }
  return s;
}

// ---- Effects above the pet (attached at the feet) ------------------------------------------------

Skeleton efxTop() {
  Skeleton s = shared(kEfxTop, {"t_a", "t_b", "t_c", "t_d", "t_e"});
  // Must hold the same names as the call above. The animations index this list with their loop
  // counter, so none of them can use more than five images at a time.
  const std::vector<std::string> slots = {"t_a", "t_b", "t_c", "t_d", "t_e"};
  for (const std::string& slot : slots) {
    s.addRegion(slot, "star", 0, 0, 80, 80, [](QPainter& p, double w, double h) {
      softShape(p, roundedStarPath(QPointF(w / 2, h / 2 + 3), w * 0.46, w * 0.22), rgb(0xffe27a), 4);
    });
    s.addRegion(slot, "speed", 0, 0, 160, 24, [](QPainter& p, double w, double h) {
      // The streak fades from clear on the left to nearly opaque on the right. The efx_top_speed
      // animation moves it towards larger x, so the solid end leads and the clear end trails.
      QLinearGradient g(0, 0, w, 0);
      g.setColorAt(0, QColor(255, 255, 255, 0));
      g.setColorAt(1, QColor(255, 255, 255, 230));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawRoundedRect(QRectF(0, 4, w, h - 8), 8, 8);
    });
    s.addRegion(slot, "puff", 0, 0, 150, 110, [](QPainter& p, double w, double h) {
      softShape(p, cloudPath(QRectF(6, 6, w - 12, h - 12)), rgb(0xf6f0ea), 5, rgb(0xd8ccc0));
    });
    s.addRegion(slot, "sparkle", 0, 0, 90, 90,
                [](QPainter& p, double w, double h) { sparkleShape(p, w, h, rgb(0xfff3a0)); });
    s.addRegion(slot, "heart", 0, 0, 64, 58, [](QPainter& p, double w, double h) {
      softShape(p, heartPath(QRectF(4, 4, w - 8, h - 8)), rgb(0xff8fb1), 4);
    });
    s.addRegion(slot, "impact", 0, 0, 150, 150, [](QPainter& p, double w, double h) {
      softShape(p, starPath(QPointF(w / 2, h / 2), w * 0.48, w * 0.24, 8), rgb(0xfff1a8), 5, rgb(0xffb45c));
    });
  }
  // Only t_a gets this region, so the soul animation has to use that slot.
  s.addRegion("t_a", "soul", 0, 0, 170, 200, [](QPainter& p, double w, double h) {
    QPainterPath g;
    g.moveTo(w / 2, 8);
    g.cubicTo(w - 10, 8, w - 14, h * 0.6, w - 20, h * 0.75);
    g.quadTo(w * 0.7, h - 6, w * 0.55, h * 0.85);
    g.quadTo(w * 0.4, h - 6, w * 0.3, h * 0.82);
    g.quadTo(10, h - 20, 20, h * 0.6);
    g.cubicTo(14, h * 0.3, 20, 8, w / 2, 8);
    softShape(p, g, QColor(240, 246, 255, 220), 6, rgb(0xa8b8e0));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x6a7aa8));
    p.drawEllipse(QRectF(w * 0.3, h * 0.3, 20, 26));
    p.drawEllipse(QRectF(w * 0.56, h * 0.3, 20, 26));
  });

  {
    Animation& a = s.anim("efx_top_stars");
    // The stars circle on a flattened ellipse centred 560 above the feet, which makes the orbit
    // look like a ring seen from slightly above the side.
    const double cy = 560, rx = 150, ry = 40;
    for (int i = 0; i < 3; ++i) {
      std::vector<std::pair<double, std::vector<double>>> path;
      for (int k = 0; k <= 8; ++k) {
        // Nine points cover one full turn in steps of 45 degrees and 0.15 seconds, and i / 3 sets
        // the three stars 120 degrees apart. Star 0 at k = 2 is at time 0.3 and 90 degrees, which
        // gives (0, 600). The point for k = 8 falls on the one for k = 0, so the loop closes.
        const double ang = 2 * kPi * (k / 8.0 + i / 3.0);
        path.push_back({1.2 * k / 8, {rx * std::cos(ang), cy + ry * std::sin(ang)}});
      }
      show(a, slots[i], {{0, "star"}});
      seq(a, slots[i], "translate", path, Ease::linear);
      seq(a, slots[i], "rotate", {{0, {0}}, {1.2, {-360}}}, Ease::linear);
    }
  }
  {
    Animation& a = s.anim("efx_top_soul");
    show(a, "t_a", {{0, "soul"}});
    seq(a, "t_a", "translate",
        {{0, {0, 300}}, {1.0, {-20, 520}}, {2.0, {20, 660}}, {3.0, {-10, 780}}, {3.6, {0, 820}}});
    seq(a, "t_a", "scale", {{0, {0.4, 0.4}}, {0.6, {1, 1}}, {3.6, {1, 1}}});
    // The fade out starts at 2.8 while the translate keys run on to 3.6, so the figure is still
    // drifting upwards as it disappears.
    alpha(a, "t_a", {{0, 0}, {0.4, 0.9}, {2.8, 0.9}, {3.6, 0}});
  }
  {
    Animation& a = s.anim("efx_top_speed");
    for (int i = 0; i < 3; ++i) {
      // The streaks lie at heights 140, 270 and 400 and start 0.12 seconds apart. The last one
      // starts at 0.24 and is gone at 0.49, inside the 0.6 second length; longer delays must keep
      // that margin or the closing keys fall out of order.
      const double y = 140 + i * 130, o = i * 0.12;
      show(a, slots[i], {{0, "speed"}});
      seq(a, slots[i], "translate", {{0, {260, y}}, {o, {260, y}}, {o + 0.25, {380, y}}, {0.6, {380, y}}},
          Ease::linear);
      alpha(a, slots[i], {{0, 0}, {o, 0}, {o + 0.05, 1}, {o + 0.25, 0}, {0.6, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_top_fog");
    for (int i = 0; i < 4; ++i) {
      const double side = i % 2 == 0 ? -1 : 1;
      // Even indices go left and odd ones right, and the integer division i / 2 makes the second
      // pair start further out and higher. Index 3 starts at (210, 90) and drifts to (330, 130),
      // always away from the pet.
      const double x0 = side * (150 + (i / 2) * 60), y0 = 40 + (i / 2) * 50;
      show(a, slots[i], {{0, "puff"}});
      seq(a, slots[i], "translate", {{0, {x0, y0}}, {1.0, {x0 + side * 120, y0 + 40}}});
      seq(a, slots[i], "scale", {{0, {0.5, 0.5}}, {0.3, {1.2, 1.2}}, {1.0, {1.4, 1.4}}});
      alpha(a, slots[i], {{0, 1}, {0.5, 0.9}, {1.0, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_top_sparkle");
    for (int i = 0; i < 5; ++i) {
      // Five directions 72 degrees apart, turned by 0.3 radians so that none points exactly
      // sideways. The end points lie on an ellipse around (0, 280), 300 wide and 260 high to each
      // side.
      const double ang = 2 * kPi * i / 5 + 0.3;
      const double x1 = 300 * std::cos(ang), y1 = 280 + 260 * std::sin(ang);
      show(a, slots[i], {{0, "sparkle"}});
      // Each sparkle starts at 30 percent of its way out from the centre. The height has to be
      // scaled relative to 280, not to the feet: sparkle 0 goes from about (86, 303) to (287,
      // 357).
      seq(a, slots[i], "translate", {{0, {x1 * 0.3, 280 + (y1 - 280) * 0.3}}, {1.5, {x1, y1}}});
      seq(a, slots[i], "scale", {{0, {0.2, 0.2}}, {0.4, {1.2, 1.2}}, {1.5, {0.3, 0.3}}});
      seq(a, slots[i], "rotate", {{0, {0}}, {1.5, {180}}});
      alpha(a, slots[i], {{0, 1}, {1.1, 1}, {1.5, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_top_hearts");
    for (int i = 0; i < 3; ++i) {
      // Spreads the hearts to x -130, 0 and 130.
      const double x = (i - 1) * 130, o = i * 0.5;
      show(a, slots[i], {{0, "heart"}});
      seq(a, slots[i], "translate",
          {{0, {x, 420}}, {o, {x, 420}}, {o + 1.0, {x + 20, 600}}, {1.5, {x + 20, 600}}}, Ease::linear);
      alpha(a, slots[i], {{0, 0}, {o, 0}, {o + 0.1, 1}, {o + 0.8, 1}, {o + 1.0, 0}, {1.5, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_top_impact");
    show(a, "t_a", {{0, "impact"}});
    // The bone rests at the root in the setup pose, so the place of the hit has to be keyed even
    // though it does not move.
    seq(a, "t_a", "translate", {{0, {-150, 420}}, {0.5, {-150, 420}}});
    seq(a, "t_a", "scale", {{0, {0.3, 0.3}}, {0.12, {1.2, 1.2}}, {0.5, {0.8, 0.8}}});
    alpha(a, "t_a", {{0, 1}, {0.3, 1}, {0.5, 0}});
  }
  return s;
}

// ---- Effects below the pet --------------------------------------------------------------------

Skeleton efxBot() {
  Skeleton s = shared(kEfxBot, {"b_a", "b_b", "b_c", "b_d"});
  const std::vector<std::string> slots = {"b_a", "b_b", "b_c", "b_d"};
  for (const std::string& slot : slots) {
    s.addRegion(slot, "dust", 0, 0, 110, 80, [](QPainter& p, double w, double h) {
      softShape(p, cloudPath(QRectF(5, 5, w - 10, h - 10)), rgb(0xf3ebe2), 4, rgb(0xd8c8b8));
    });
    s.addRegion(slot, "crumb", 0, 0, 30, 26, [](QPainter& p, double w, double h) {
      softShape(p, ellipse(3, 3, w - 6, h - 6), rgb(0xe0b070), 3);
    });
  }
  // Glow and swirl exist only on b_d, the last slot. The same slot also has dust and crumb,
  // because efx_bot_land needs all four slots for dust.
  s.addRegion("b_d", "glow", 0, 0, 560, 160, [](QPainter& p, double w, double h) {
    QRadialGradient g(QPointF(w / 2, h / 2), w / 2);
    g.setColorAt(0, QColor(255, 250, 200, 220));
    g.setColorAt(0.6, QColor(255, 220, 240, 140));
    g.setColorAt(1, QColor(255, 220, 240, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.save();
    p.scale(1, h / w);
    p.drawEllipse(QRectF(0, 0, w, w));
    p.restore();
  });
  s.addRegion("b_d", "swirl", 0, 0, 560, 170, [](QPainter& p, double w, double h) {
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
      // Three nested arcs, each fainter than the one around it: the alpha falls from 200 to 150 to
      // 100. Qt counts arc angles in sixteenths of a degree, hence the factor 16. Every arc spans
      // 240 degrees and starts 120 after the previous one, so their gaps point in different
      // directions.
      p.setPen(QPen(QColor(200, 170, 255, 200 - i * 50), 12));
      p.drawArc(QRectF(20 + i * 40, 14 + i * 14, w - 40 - i * 80, h - 28 - i * 28), (i * 120) * 16, 240 * 16);
    }
  });
  {
    Animation& a = s.anim("efx_bot_dust");
    for (int i = 0; i < 2; ++i) {
      // The second cloud follows half a second after the first and ends at 0.95, just inside the
      // 1.0 second length. Each one returns to its start only while its alpha is 0.
      const double o = i * 0.5;
      show(a, slots[i], {{0, "dust"}});
      seq(a, slots[i], "translate",
          {{0, {160, 20}}, {o, {160, 20}}, {o + 0.45, {230, 40}}, {1.0, {230, 40}}});
      seq(a, slots[i], "scale", {{0, {0.4, 0.4}}, {o, {0.4, 0.4}}, {o + 0.45, {1, 1}}, {1.0, {1, 1}}});
      alpha(a, slots[i], {{0, 0}, {o, 0}, {o + 0.05, 0.9}, {o + 0.45, 0}, {1.0, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_bot_dust_run");
    for (int i = 0; i < 3; ++i) {
      const double o = i * 0.12;
      show(a, slots[i], {{0, "dust"}});
      seq(a, slots[i], "translate",
          {{0, {150, 20}}, {o, {150, 20}}, {o + 0.3, {280, 50}}, {0.36, {280, 50}}});
      seq(a, slots[i], "scale",
          {{0, {0.5, 0.5}}, {o, {0.5, 0.5}}, {o + 0.3, {1.3, 1.3}}, {0.36, {1.3, 1.3}}});
      alpha(a, slots[i], {{0, 0}, {o, 0}, {o + 0.03, 1}, {o + 0.3, 0}, {0.36, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_bot_land");
    for (int i = 0; i < 4; ++i) {
      // Two clouds leave to each side from 140 out. The first pair travels to 260 and the second,
      // where i / 2 is 1, to 320, so the pairs separate as they fade.
      const double side = i % 2 == 0 ? -1 : 1;
      show(a, slots[i], {{0, "dust"}});
      seq(a, slots[i], "translate",
          {{0, {side * 140, 20}}, {0.1, {side * 140, 20}}, {0.6, {side * (260 + (i / 2) * 60), 40}}});
      seq(a, slots[i], "scale", {{0, {0.3, 0.3}}, {0.1, {0.6, 0.6}}, {0.6, {1.3, 1.3}}});
      alpha(a, slots[i], {{0, 0}, {0.1, 1}, {0.6, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_bot_crumbs");
    for (int i = 0; i < 3; ++i) {
      // The crumbs start at x -120, -150 and -180, 0.2 seconds apart, and each falls from 220 to
      // 10 in half a second. The last one runs from 0.4 to 0.9, which still fits before the
      // closing key at 1.0.
      const double x = -120 - i * 30, o = i * 0.2;
      show(a, slots[i], {{0, "crumb"}});
      seq(a, slots[i], "translate",
          {{0, {x, 220}}, {o, {x, 220}}, {o + 0.5, {x - 20, 10}}, {1.0, {x - 20, 10}}}, Ease::linear);
      alpha(a, slots[i], {{0, 0}, {o, 0}, {o + 0.02, 1}, {o + 0.5, 0}, {1.0, 0}});
    }
  }
  {
    Animation& a = s.anim("efx_bot_glow");
    show(a, "b_d", {{0, "glow"}});
    seq(a, "b_d", "translate", {{0, {0, 20}}, {1.4, {0, 20}}});
    seq(a, "b_d", "scale", {{0, {0.4, 0.4}}, {0.4, {1.1, 1.1}}, {1.4, {1.2, 1.2}}});
    alpha(a, "b_d", {{0, 0}, {0.3, 1}, {0.9, 1}, {1.4, 0}});
  }
  {
    Animation& a = s.anim("efx_bot_swirl");
    show(a, "b_d", {{0, "swirl"}});
    seq(a, "b_d", "translate", {{0, {0, 20}}, {2.0, {0, 20}}});
    seq(a, "b_d", "scale",
        {{0, {0.5, 0.5}}, {0.4, {1, 1}}, {1.0, {1.1, 0.9}}, {1.6, {1, 1}}, {2.0, {1.2, 1.2}}});
    alpha(a, "b_d", {{0, 0}, {0.3, 1}, {1.6, 1}, {2.0, 0}});
  }
  return s;
}

// ---- Appearance effect ------------------------------------------------------------------------

Skeleton appear() {
  Skeleton s = shared(kEfxAppear, {"ring", "c_1", "c_2", "c_3", "c_4", "c_5", "s_1", "s_2", "s_3", "s_4"});
  // Relies on ring being the first name in the list above; putting another name in front would
  // give that one the blend mode. Additive blending adds the ring's light to what is behind it
  // instead of covering it.
  s.slots[0].blend = "additive";
  // Declares the event on the skeleton; recycle_01 places a key for it at the end of its block,
  // and a Spine event key refers to an event declared this way.
  s.events.push_back(kRecycleEvent);
  s.addRegion("ring", "ring", 0, 0, 520, 520, [](QPainter& p, double w, double h) {
    // The centre is left clear and the colour is strongest at 0.7 of the radius, about 182 of 260.
    // It drops to nothing at the rim, so the region shows no hard edge.
    QRadialGradient g(QPointF(w / 2, h / 2), w / 2);
    g.setColorAt(0, QColor(255, 240, 200, 0));
    g.setColorAt(0.7, QColor(255, 230, 160, 150));
    g.setColorAt(0.85, QColor(255, 200, 230, 110));
    g.setColorAt(1, QColor(255, 200, 230, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, w, h));
  });
  const char* clouds[] = {"c_1", "c_2", "c_3", "c_4", "c_5"};
  const unsigned tints[] = {0xfff6fb, 0xf6f0ff, 0xfffaf0, 0xf0f8ff, 0xfff0f6};
  for (int i = 0; i < 5; ++i) {
    const QColor tint = rgb(tints[i]);
    // The tint is captured by value because the painter is kept in the skeleton, while the local
    // variable ends with each pass of the loop.
    s.addRegion(clouds[i], "cloud", 0, 0, 260, 200, [tint](QPainter& p, double w, double h) {
      softShape(p, cloudPath(QRectF(8, 8, w - 16, h - 16)), tint, 6, rgb(0xe0cfe8));
    });
  }
  for (const char* sp : {"s_1", "s_2", "s_3", "s_4"})
    s.addRegion(sp, "sparkle", 0, 0, 100, 100,
                [](QPainter& p, double w, double h) { sparkleShape(p, w, h, rgb(0xfff3a0)); });

  // Both animations are centred 280 above the feet. The two offset tables below run parallel to
  // the list of cloud slots, so all three must keep the same order and length.
  const double cy = 280;
  const double cloudX[] = {-150, 150, 0, -90, 100};
  const double cloudY[] = {-60, -40, 110, 180, 140};
  {
    Animation& a = s.anim("appear_01");
    show(a, "ring", {{0, "ring"}});
    seq(a, "ring", "translate", {{0, {0, cy}}, {1.5, {0, cy}}});
    seq(a, "ring", "scale", {{0, {0.2, 0.2}}, {0.6, {1.2, 1.2}}, {1.5, {1.4, 1.4}}});
    alpha(a, "ring", {{0, 1}, {0.6, 0.8}, {1.5, 0}});
    for (int i = 0; i < 5; ++i) {
      const double x = cloudX[i], y = cy + cloudY[i] - 40;
      show(a, clouds[i], {{0, "cloud"}});
      // The clouds burst from near the centre to their place in 0.2 seconds, then drift further
      // out for a second. The height is stretched relative to cy: cloud 0 goes from (-45, 280) to
      // (-150, 180) and on to (-285, 120), while clouds above the centre rise instead.
      seq(a, clouds[i], "translate",
          {{0, {x * 0.3, cy}}, {0.2, {x, y}}, {1.2, {x * 1.9, y + (y - cy) * 0.6}}});
      seq(a, clouds[i], "scale", {{0, {0.6, 0.6}}, {0.2, {1.3, 1.3}}, {1.2, {0.7, 0.7}}});
      alpha(a, clouds[i], {{0, 1}, {0.45, 1}, {1.2, 0}});
    }
    for (int i = 0; i < 4; ++i) {
      const std::string sp = "s_" + std::to_string(i + 1);
      const double ang = kPi / 4 + i * kPi / 2;
      // The sparkles leave one after another, 0.12 seconds apart, along the four diagonals. The
      // last starts at 0.56 and arrives at 1.16, before the closing key at 1.5. Until its start
      // each one sits at the centre with scale 0, so it cannot be seen waiting.
      const double o = 0.2 + i * 0.12;
      show(a, sp, {{0, "sparkle"}});
      seq(a, sp, "translate",
          {{0, {0, cy}},
           {o, {0, cy}},
           {o + 0.6, {260 * std::cos(ang), cy + 260 * std::sin(ang)}},
           {1.5, {260 * std::cos(ang), cy + 260 * std::sin(ang)}}});
      seq(a, sp, "scale",
          {{0, {0, 0}}, {o, {0, 0}}, {o + 0.25, {1.2, 1.2}}, {o + 0.6, {0.3, 0.3}}, {1.5, {0, 0}}});
    }
  }
  {
    Animation& a = s.anim("recycle_01");
    show(a, "ring", {{0, "ring"}});
    seq(a, "ring", "translate", {{0, {0, cy}}, {1.6, {0, cy}}});
    // Runs opposite to appear_01: the ring closes in from 1.4 to 0.1 instead of spreading.
    seq(a, "ring", "scale", {{0, {1.4, 1.4}}, {0.7, {0.6, 0.6}}, {1.6, {0.1, 0.1}}});
    alpha(a, "ring", {{0, 0}, {0.3, 0.9}, {1.2, 0.6}, {1.6, 0}});
    for (int i = 0; i < 4; ++i) {
      const std::string sp = "s_" + std::to_string(i + 1);
      std::vector<std::pair<double, std::vector<double>>> path;
      for (int k = 0; k <= 6; ++k) {
        const double t = 0.7 * k / 6;
        // Spirals inwards in 0.7 seconds: the radius falls from 330 to 30 while the angle advances
        // 0.7 radians a step, about 240 degrees in all. At k = 3 the time is 0.35 and the radius
        // 180. The four sparkles stay a quarter turn apart throughout.
        const double r = 300 * (1 - k / 6.0) + 30;
        const double ang = i * kPi / 2 + k * 0.7;
        path.push_back({t, {r * std::cos(ang), cy + r * std::sin(ang)}});
      }
      // From the end of the spiral the sparkle heads straight up. Its alpha reaches 0 at 1.0, so
      // only the first part of this climb is seen and the key mainly carries the path to the full
      // 1.6 seconds.
      path.push_back({1.6, {0, cy + 300}});
      show(a, sp, {{0, "sparkle"}});
      seq(a, sp, "translate", path, Ease::linear);
      seq(a, sp, "scale", {{0, {0.5, 0.5}}, {0.6, {1, 1}}, {0.75, {0.2, 0.2}}, {1.6, {0.2, 0.2}}});
      alpha(a, sp, {{0, 1}, {0.75, 1}, {1.0, 0}, {1.6, 0}});
    }
    for (int i = 0; i < 5; ++i) {
      const double x = cloudX[i], y = cy + cloudY[i] - 40;
      show(a, clouds[i], {{0, "cloud"}});
      seq(a, clouds[i], "translate", {{0, {x * 0.5, y}}, {0.55, {x, y}}, {1.6, {x * 1.6, y + 80}}});
      seq(a, clouds[i], "scale", {{0, {0.2, 0.2}}, {0.55, {1.35, 1.35}}, {1.6, {0.8, 0.8}}});
      // The clouds are fully opaque from 0.45 to 0.9 and largest at 0.55. The event below fires at
      // 0.65, inside that window; if these times change, the event has to move with them or the
      // figure vanishes in plain view.
      alpha(a, clouds[i], {{0, 0}, {0.45, 1}, {0.9, 1}, {1.6, 0}});
    }
    // The pet's figure leaves under the thickest cloud.
    a.events.push_back({0.65, kRecycleEvent});
  }
  return s;
}

// ---- Speech bubble ----------------------------------------------------------------------------

Skeleton talk() {
  // The bubble comes before the icon so that the icon is drawn on top of it.
  Skeleton s = shared(kTalk, {"bubble", "icon"});
  s.addRegion("bubble", "bubble", 10, -6, 250, 230, [](QPainter& p, double w, double h) {
    QPainterPath b;
    b.addRoundedRect(QRectF(8, 8, w - 16, h * 0.78), 70, 70);
    QPainterPath tail;
    tail.moveTo(w * 0.62, h * 0.7);
    tail.quadTo(w * 0.8, h * 0.9, w * 0.88, h - 8);
    tail.quadTo(w * 0.7, h * 0.9, w * 0.48, h * 0.76);
    tail.closeSubpath();
    // Uniting the body and the tail first gives one outline around both. Drawn separately, the
    // edge of one would cross the other. The tail starts at 0.7 and 0.76 of the height, inside the
    // body, which reaches to about 187 of 230, so the two do overlap.
    softShape(p, b.united(tail), rgb(0xfffdf8), 8, rgb(0xc8a8a0));
  });
  s.addRegion("icon", "food", 0, 20, 130, 120, [](QPainter& p, double w, double h) {
    // A rice ball.
    QPainterPath tri;
    tri.moveTo(w / 2, 8);
    tri.quadTo(w - 4, h * 0.7, w - 12, h - 10);
    tri.lineTo(12, h - 10);
    tri.quadTo(4, h * 0.7, w / 2, 8);
    softShape(p, tri, rgb(0xffffff), 6, rgb(0xb8b0a8));
    p.fillRect(QRectF(w * 0.3, h * 0.55, w * 0.4, h * 0.35), rgb(0x3a5a4a));
  });
  s.addRegion("icon", "broom", 0, 20, 130, 130, [](QPainter& p, double w, double h) {
    // Moves the origin to the middle of the region, so the handle and the head below use
    // coordinates around 0 and tilt together about the centre.
    p.save();
    p.translate(w / 2, h / 2);
    p.rotate(-30);
    softShape(p, QPainterPath([] {
                QPainterPath q;
                q.addRoundedRect(QRectF(-6, -60, 12, 80), 6, 6);
                return q;
              }()),
              rgb(0xc8a070), 3);
    QPainterPath head;
    head.moveTo(-30, 14);
    head.lineTo(30, 14);
    head.lineTo(40, 58);
    head.lineTo(-40, 58);
    head.closeSubpath();
    softShape(p, head, rgb(0xffd45e), 4);
    p.restore();
  });
  s.addRegion("icon", "new", 0, 20, 180, 90, [](QPainter& p, double w, double h) {
    drawText(p, QRectF(0, 0, w, h), "NEW!", 64, rgb(0xff6b8a), Qt::AlignCenter, true, Qt::white, 6);
  });
  // Writes what all talk animations share and returns the animation so that the caller can add the
  // icon's own movement. The pointer refers to an entry in s, and each caller uses it up in the
  // same statement, before another animation is requested.
  auto bubble = [&](const std::string& name, const std::string& icon) {
    Animation& a = s.anim(name);
    show(a, "bubble", {{0, "bubble"}});
    show(a, "icon", {{0, icon}});
    // Bubble and icon are both children of the root, so the icon does not follow the bubble by
    // itself. Both need the same period and the same values to bob as one.
    cyc(a, "bubble", "translate", 1.2, {{0, 0}, {0, 8}});
    cyc(a, "icon", "translate", 1.2, {{0, 0}, {0, 8}});
    return &a;
  };
  // The added movement uses scale or rotate, never translate, which already carries the bob.
  cyc(*bubble("talk_hungry", "food"), "icon", "scale", 0.6, {{1, 1}, {1.08, 1.08}});
  cyc(*bubble("talk_broom", "broom"), "icon", "rotate", 0.8, {{-12}, {12}});
  cyc(*bubble("talk_new", "new"), "icon", "scale", 0.8, {{1, 1}, {1.12, 1.12}});
  // One key per slot at time 0 takes effect at once, whichever talk animation ran before. The
  // resting position, scale and rotation are added later by completeAnimations.
  Animation& hide = s.anim(kHideAll);
  show(hide, "bubble", {{0, ""}});
  show(hide, "icon", {{0, ""}});
  return s;
}

// ---- Food -------------------------------------------------------------------------------------

Skeleton food() {
  Skeleton s = shared(kFood, {"food", "shine"});
  const struct {
    const char* name;
    std::function<void(QPainter&, double, double)> paint;
  } foods[] = {
      {"cookie",
       [](QPainter& p, double w, double h) {
         softShape(p, ellipse(6, 6, w - 12, h - 12), rgb(0xe8b070), 6);
         p.setPen(Qt::NoPen);
         p.setBrush(rgb(0x6a4030));
         // The pairs are fractions of the region size; 0.3, 0.3 puts a chip at (36, 33) in the 120
         // by 110 image. Naming the type of the first pair fixes it for the rest of the list.
         for (auto [x, y] : {std::pair{0.3, 0.3}, {0.6, 0.25}, {0.45, 0.55}, {0.7, 0.6}, {0.28, 0.68}})
           p.drawEllipse(QRectF(w * x, h * y, 14, 12));
       }},
      {"apple",
       [](QPainter& p, double w, double h) {
         softShape(p, ellipse(6, 16, w - 12, h - 22), rgb(0xff6b6b), 6);
         softShape(p, ellipse(w * 0.55, 2, 34, 20), rgb(0x7fcf8a), 3);
         gloss(p, QRectF(w * 0.22, h * 0.3, 24, 30), 0.7);
       }},
      {"cupcake",
       [](QPainter& p, double w, double h) {
         QPainterPath cup;
         cup.moveTo(16, h * 0.5);
         cup.lineTo(w - 16, h * 0.5);
         cup.lineTo(w - 28, h - 6);
         cup.lineTo(28, h - 6);
         cup.closeSubpath();
         softShape(p, cup, rgb(0x8fc8ff), 5);
         // Painted after the cup so that it covers the rim: the icing reaches down to about 68,
         // while the cup starts at 55. The cherry goes on last.
         softShape(p, cloudPath(QRectF(8, 8, w - 16, h * 0.55)), rgb(0xffc4e0), 5);
         softShape(p, ellipse(w / 2 - 12, 0, 24, 24), rgb(0xff4a6a), 3);
       }},
      {"onigiri",
       [](QPainter& p, double w, double h) {
         QPainterPath tri;
         tri.moveTo(w / 2, 6);
         tri.quadTo(w - 2, h * 0.7, w - 10, h - 8);
         tri.lineTo(10, h - 8);
         tri.quadTo(2, h * 0.7, w / 2, 6);
         softShape(p, tri, rgb(0xffffff), 6, rgb(0xb8b0a8));
         p.fillRect(QRectF(w * 0.3, h * 0.55, w * 0.4, h * 0.36), rgb(0x3a5a4a));
       }},
  };
  // All foods share one size and one slot, so the same movement fits each of them.
  for (const auto& f : foods) s.addRegion("food", f.name, 0, 0, 120, 110, f.paint);
  s.addRegion("shine", "sparkle", 0, 0, 70, 70,
              [](QPainter& p, double w, double h) { sparkleShape(p, w, h, rgb(0xfff3a0)); });
  // The count must match the foods table, which is indexed by i. The position in the table decides
  // the name: the third entry, the cupcake, becomes food_appear_03, so reordering the table
  // changes what an existing name shows.
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "food_appear_%02d", i + 1);
    Animation& a = s.anim(name);
    show(a, "food", {{0, foods[i].name}});
    show(a, "shine", {{0, "sparkle"}});
    // Falls in front of the pet, bounces at mouth height, then is gobbled up.
    seq(a, "food", "translate",
        {{0, {-150, 720}},
         {0.45, {-150, 250}},
         {0.6, {-150, 300}},
         {0.75, {-150, 250}},
         {1.3, {-150, 250}},
         {1.6, {-60, 230}}});
    // Uses the same key times as the fall. The food is squashed on contact at 0.45, stretched at
    // the top of the bounce at 0.6 and back in shape at 0.75. It shrinks to nothing while moving
    // towards the pet, from 1.3 to 1.6.
    seq(a, "food", "scale",
        {{0, {1, 1}},
         {0.45, {1.15, 0.85}},
         {0.6, {0.95, 1.05}},
         {0.75, {1, 1}},
         {1.3, {1, 1}},
         {1.6, {0, 0}}});
    seq(a, "shine", "translate", {{0, {-110, 330}}, {1.6, {-110, 330}}});
    // The sparkle is visible only between 0.75 and 1.15, while the food rests after its bounce;
    // outside that time scale 0 hides it.
    seq(a, "shine", "scale", {{0, {0, 0}}, {0.75, {0, 0}}, {0.95, {1, 1}}, {1.15, {0, 0}}, {1.6, {0, 0}}});
  }
  return s;
}

// ---- Droppings ----------------------------------------------------------------------------------

Skeleton poo() {
  // The broom follows poo in this list so that it sweeps in front of it, and the shine lies over
  // both.
  Skeleton s = shared(kPoo, {"stink", "poo", "broom", "shine"});
  // The droppings themselves live in the skins; the state picks "poo_01".
  auto pooPainter = [](unsigned colour) {
    // The colour is copied into the returned painter, because the parameter is gone by the time
    // the painter runs.
    return [colour](QPainter& p, double w, double h) {
      const QColor c = rgb(colour);
      softShape(p, ellipse(10, h * 0.6, w - 20, h * 0.36), c, 6);
      softShape(p, ellipse(w * 0.2, h * 0.34, w * 0.6, h * 0.34), c, 6);
      QPainterPath tip;
      tip.moveTo(w * 0.35, h * 0.38);
      tip.quadTo(w * 0.5, 0, w * 0.62, h * 0.12);
      tip.quadTo(w * 0.6, h * 0.3, w * 0.68, h * 0.4);
      tip.closeSubpath();
      softShape(p, tip, c, 6);
      p.setPen(Qt::NoPen);
      p.setBrush(rgb(0x3a2020));
      p.drawEllipse(QRectF(w * 0.36, h * 0.66, 12, 14));
      p.drawEllipse(QRectF(w * 0.56, h * 0.66, 12, 14));
      gloss(p, QRectF(w * 0.25, h * 0.4, 30, 16), 0.6);
    };
  };
  s.regions.push_back(Region{"poo_01", 150, 130, pooPainter(0xb07a52)});
  s.regions.push_back(Region{"poo_02", 150, 130, pooPainter(0xf0b0c8)});
  // Both skins store their image under the same slot and attachment name, so the animations key
  // just "poo" and the active skin decides which region appears. The sizes repeat those of the
  // regions above and must change together with them.
  s.skins["poo_01"]["poo"]["poo"] = Attachment{"poo_01", 0, 0, 150, 130, 0};
  s.skins["poo_02"]["poo"]["poo"] = Attachment{"poo_02", 0, 0, 150, 130, 0};
  // The image sits 100 above its bone, so the stink bone can be given the same position as the poo
  // bone and still appear over the pile.
  s.addRegion("stink", "stink", 0, 100, 120, 100, [](QPainter& p, double, double h) {
    QPainterPath lines;
    for (int i = 0; i < 3; ++i) {
      // Three wavy lines at x 24, 60 and 96. Their control points swing 16 to either side, which
      // keeps the curves inside the 120 wide region.
      const double x = 24 + i * 36;
      lines.moveTo(x, h - 8);
      lines.cubicTo(x - 16, h * 0.6, x + 16, h * 0.4, x, 8);
    }
    strokeLine(p, lines, rgb(0xa8c878, 200), 7);
  });
  s.addRegion("broom", "broom", -20, 90, 150, 200, [](QPainter& p, double w, double h) {
    softShape(p, QPainterPath([&] {
                QPainterPath q;
                q.addRoundedRect(QRectF(w / 2 - 7, 4, 14, h * 0.6), 7, 7);
                return q;
              }()),
              rgb(0xc8a070), 3);
    QPainterPath head;
    head.moveTo(w * 0.25, h * 0.58);
    head.lineTo(w * 0.75, h * 0.58);
    head.lineTo(w - 8, h - 6);
    head.lineTo(8, h - 6);
    head.closeSubpath();
    softShape(p, head, rgb(0xffd45e), 5);
  });
  s.addRegion("shine", "sparkle", 0, 0, 90, 90,
              [](QPainter& p, double w, double h) { sparkleShape(p, w, h, rgb(0xfff3a0)); });
  // The place of the pile beside the pet. All droppings animations derive their positions from
  // these two values, so changing them moves the whole scene.
  const double x = 260, y = 60;
  // The bones rest at the root, between the pet's feet, so animations that show the pile have to
  // move it to its place first.
  auto base = [&](Animation& a) {
    seq(a, "poo", "translate", {{0, {x, y}}, {0.1, {x, y}}});
    seq(a, "stink", "translate", {{0, {x, y}}, {0.1, {x, y}}});
  };
  {
    Animation& a = s.anim("poo_pooing_01");
    base(a);
    show(a, "poo", {{0, ""}, {0.5, "poo"}});
    show(a, "stink", {{0, ""}, {1.0, "stink"}});
    // The scale grows unseen until 0.5, when the attachment appears at a fifth of its size. It
    // then overshoots into a squash and a stretch before it settles at 1.1.
    seq(a, "poo", "scale",
        {{0, {0, 0}},
         {0.5, {0.2, 0.2}},
         {0.7, {1.25, 0.8}},
         {0.9, {0.92, 1.08}},
         {1.1, {1, 1}},
         {1.6, {1, 1}}});
    // The stink is attached at 1.0 with alpha 0 and fades in from there, so it does not pop up.
    alpha(a, "stink", {{0, 0}, {1.0, 0}, {1.6, 1}});
  }
  {
    Animation& a = s.anim("poo_wait_01");
    base(a);
    show(a, "poo", {{0, "poo"}});
    show(a, "stink", {{0, "stink"}});
    cyc(a, "poo", "scale", 1.5, {{1, 1}, {1.05, 0.95}});
    // The bob is written around x and y; values around 0 would carry the stink back to the pet's
    // feet.
    cyc(a, "stink", "translate", 1.5, {{x, y}, {x + 8, y + 10}});
    alpha(a, "stink", {{0, 0.9}, {0.75, 0.5}, {1.5, 0.9}});
  }
  {
    Animation& a = s.anim("poo_removing_01");
    base(a);
    show(a, "poo", {{0, "poo"}, {1.0, ""}});
    // The broom is taken away at 1.1, exactly when its last translate key brings it back to its
    // starting point.
    show(a, "broom", {{0, "broom"}, {1.1, ""}});
    show(a, "shine", {{0, ""}, {0.9, "sparkle"}});
    // Two sweeps across the pile, with the broom nearest at 0.3 and 0.7. The rotate keys below use
    // the same times so that it tips over with each stroke; shift both lists together.
    seq(a, "broom", "translate",
        {{0, {x + 140, y + 40}},
         {0.3, {x + 40, y}},
         {0.5, {x + 120, y + 10}},
         {0.7, {x + 20, y}},
         {1.1, {x + 140, y + 40}}});
    seq(a, "broom", "rotate", {{0, {20}}, {0.3, {-10}}, {0.5, {20}}, {0.7, {-15}}, {1.1, {20}}});
    // The pile starts to shrink at 0.6, as the second stroke comes in, and reaches 0 at 1.0, the
    // moment its attachment is removed.
    seq(a, "poo", "scale", {{0, {1, 1}}, {0.6, {1, 1}}, {1.0, {0, 0}}});
    seq(a, "shine", "translate", {{0, {x, y + 30}}, {1.4, {x, y + 30}}});
    seq(a, "shine", "scale", {{0, {0, 0}}, {0.9, {0.2, 0.2}}, {1.1, {1.3, 1.3}}, {1.4, {0, 0}}});
  }
  {
    Animation& a = s.anim("poo_remove_after_01");
    show(a, "shine", {{0, "sparkle"}});
    // Starts at the point where poo_removing_01 leaves the shine, so playing the two in sequence
    // shows no jump. The pile is not shown here, which is why base is not called.
    seq(a, "shine", "translate", {{0, {x, y + 30}}, {0.6, {x - 30, y + 80}}, {1.2, {x + 20, y + 50}}});
    seq(a, "shine", "scale",
        {{0, {0.6, 0.6}}, {0.3, {1, 1}}, {0.6, {0.5, 0.5}}, {0.9, {1, 1}}, {1.2, {0, 0}}});
  }
  return s;
}

}  // namespace

// The skeletons leave here with only the keys their animations wrote. Completing and normalizing
// them happens in buildAllPetParts, so a direct caller gets them without those steps.
std::vector<PartFile> buildSharedParts() {
  std::vector<PartFile> out;
  out.push_back(PartFile{"Effect", kMood, mood()});
  out.push_back(PartFile{"Effect", kEfxTop, efxTop()});
  out.push_back(PartFile{"Effect", kEfxBot, efxBot()});
  out.push_back(PartFile{"Effect", "fluzz_efx_appear", appear()});
  out.push_back(PartFile{"Dialog", kTalk, talk()});
  out.push_back(PartFile{"Effect", kFood, food()});
  out.push_back(PartFile{"Effect", kPoo, poo()});
  return out;
}

// Every animation keys every bone property, slot attachment and colour that any animation of
// the skeleton keys (at its setup value when it has nothing to say), so switching animations
// never leaves a previous pose behind. The hand animation plays on a second track over the
// body's and must key only its arm.

void completeAnimations(Skeleton& s) {
  // The first pass collects the union over all animations and the second fills the gaps. Both are
  // needed in full, since a later animation may key something an earlier one lacks.
  std::set<std::pair<std::string, std::string>> boneKinds;
  std::set<std::string> attachmentSlots, colourSlots;
  for (const auto& [name, a] : s.animations) {
    // Left out of the union as well as of the filling; otherwise keys that only this animation has
    // would spread to the others.
    if (name == kHandAnim) continue;
    for (const auto& [bone, tl] : a.bones)
      for (const auto& [kind, ks] : tl) boneKinds.insert({bone, kind});
    for (const auto& [slot, ks] : a.attachments) attachmentSlots.insert(slot);
    for (const auto& [slot, ks] : a.colors) colourSlots.insert(slot);
  }
  for (auto& [name, a] : s.animations) {
    if (name == kHandAnim) continue;
    for (const auto& [bone, kind] : boneKinds) {
      if (a.bones[bone].count(kind)) continue;
      // Bone timelines are relative to the setup pose, so the resting value is 0 for a rotation,
      // 1, 1 for a scale and 0, 0 for the remaining kinds. A scale filled with zeros would make
      // the bone's images vanish.
      std::vector<double> identity = (kind == "rotate")  ? std::vector<double>{0}
                                     : (kind == "scale") ? std::vector<double>{1, 1}
                                                         : std::vector<double>{0, 0};
      // A single key at time 0 holds for the whole animation. After mood_question, for example,
      // mood_heart gets a rotate key of 0 for m_a and does not inherit the tilt.
      a.bones[bone][kind] = {Key{0, identity, Ease::stepped}};
    }
    for (const std::string& slot : attachmentSlots) {
      if (a.attachments.count(slot)) continue;
      // Stays empty when the slot has no setup attachment; the key is then added without setting
      // its name.
      std::string setup;
      for (const Slot& sl : s.slots)
        if (sl.name == slot) setup = sl.setupAttachment;
      AttachmentKey k;
      if (!setup.empty()) k.name = setup;
      a.attachments[slot] = {k};
    }
    // Opaque white leaves the image as painted. Without it, mood_exclaim, which keys no colour,
    // would stay invisible after mood_heart, whose last key sets the alpha of m_a to 0.
    for (const std::string& slot : colourSlots)
      if (!a.colors.count(slot)) a.colors[slot] = {ColorKey{0, QColor(255, 255, 255, 255), Ease::linear}};
  }
}

std::vector<PartFile> buildAllPetParts() {
  // Bodies come first, followed by faces, wearables and shared parts; the parts are moved out of
  // their lists, which are not used again.
  std::vector<PartFile> all = buildBodies();
  std::vector<std::vector<PartFile>> more;
  more.push_back(buildFaces());
  more.push_back(buildWearables());
  more.push_back(buildSharedParts());
  for (std::vector<PartFile>& list : more)
    for (PartFile& f : list) all.push_back(std::move(f));
  for (PartFile& f : all) {
    // Completion comes first so that the keys it adds are normalized along with the rest. It works
    // on one skeleton at a time and never carries keys from one part to another.
    completeAnimations(f.skeleton);
    normalizeTimelines(f.skeleton);
  }
  return all;
}

}  // namespace assetgen
