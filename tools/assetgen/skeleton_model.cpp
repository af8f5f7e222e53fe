/*
 * Turns an in-memory skeleton into a page image, a text atlas and skeleton JSON, and also poses
 * and draws the same skeleton with QPainter. Bones, slots and regions are gathered in a Skeleton
 * first; buildSkeletonFiles then paints the regions, packs them onto one page and writes the
 * texts. evaluate turns an animation and a time into a Pose, and drawPose paints that Pose with
 * the region images kept in SkeletonFiles, so the build has to come before the drawing. Two orders
 * matter throughout: a parent bone stands before its children, and the keys of a timeline run
 * forward in time, which normalizeTimelines enforces for bone, attachment and colour keys.
 */
#include "skeleton_model.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPadding = 4;  // atlas pixels between regions

double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

double easeFraction(Ease ease, double f) {
  switch (ease) {
    case Ease::linear:
      return f;
    case Ease::stepped:
      return 0;
    case Ease::smooth:
      // The Bézier written for Ease::smooth has its control times at 1/3 and 2/3 of the span
      // and flat tangents, which is exactly this polynomial.
      return f * f * (3 - 2 * f);
  }
  return f;
}

// Value of a timeline at time t. Times before the first key hold its values and times from the
// last key on hold the last ones, so nothing is extrapolated. Keys must be in ascending order,
// because the first span whose end lies after t is taken.
std::vector<double> sample(const std::vector<Key>& keys, double t) {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().values;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const Key& k0 = keys[i];
    const Key& k1 = keys[i + 1];
    // Earlier passes have ruled out times before k0, so checking the end of the span is enough. At
    // exactly k1.time the next span takes over, which makes a stepped key change right on its
    // time.
    if (t < k1.time) {
      const double span = k1.time - k0.time;
      const double f = span > 0 ? easeFraction(k0.ease, (t - k0.time) / span) : 1.0;
      std::vector<double> out(k0.values.size());
      for (size_t j = 0; j < out.size(); ++j) out[j] = lerp(k0.values[j], k1.values[j], f);
      return out;
    }
  }
  return keys.back().values;
}

QString colorHex(const QColor& c) {
  return QString::asprintf("%02x%02x%02x%02x", c.red(), c.green(), c.blue(), c.alpha());
}

// Curve entry for the span from k0 to k1, or null for linear, which the caller leaves out. A
// smooth span gets four numbers per value: two control points as absolute time and value, not as
// fractions. From value 0 at time 0 to value 10 at time 1.5 the points are (0.5, 0) and (1, 10).
Json curveJson(const Key& k0, const Key& k1) {
  if (k0.ease == Ease::linear) return nullptr;
  if (k0.ease == Ease::stepped) return "stepped";
  const double dt = k1.time - k0.time;
  Json curve = Json::array();
  for (size_t j = 0; j < k0.values.size(); ++j) {
    // Thirds of the span make time run evenly along the curve, and reusing the end values makes
    // the tangents flat. easeFraction depends on both, so a change here needs the same change
    // there or the sheets stop matching the JSON.
    curve.push_back(num(k0.time + dt / 3.0));
    curve.push_back(num(k0.values[j]));
    curve.push_back(num(k1.time - dt / 3.0));
    curve.push_back(num(k1.values[j]));
  }
  return curve;
}

// Rotate keys carry one number under "value", the other kinds carry "x" and "y". A key with too
// few values makes at() throw instead of writing a broken file.
Json timelineJson(const std::string& kind, const std::vector<Key>& keys) {
  Json out = Json::array();
  for (size_t i = 0; i < keys.size(); ++i) {
    Json key;
    key["time"] = num(keys[i].time);
    if (kind == "rotate") {
      key["value"] = num(keys[i].values.at(0));
    } else {
      key["x"] = num(keys[i].values.at(0));
      key["y"] = num(keys[i].values.at(1));
    }
    // The last key has no following key to ease towards, so it gets no curve.
    if (i + 1 < keys.size()) {
      Json curve = curveJson(keys[i], keys[i + 1]);
      if (!curve.is_null()) key["curve"] = curve;
    }
    out.push_back(key);
  }
  return out;
}

const char* inheritName(Inherit inherit) {
  return inherit == Inherit::noRotationOrReflection ? "noRotationOrReflection" : "normal";
}

}  // namespace

// Time of the latest key or event, 0 when there is none. Timelines are judged by their last key
// alone, so they must be in order; events are all compared, so their order does not matter here.
double Animation::duration() const {
  double d = 0;
  for (const auto& [bone, timelines] : bones)
    for (const auto& [kind, ks] : timelines)
      if (!ks.empty()) d = std::max(d, ks.back().time);
  for (const auto& [slot, ks] : attachments)
    if (!ks.empty()) d = std::max(d, ks.back().time);
  for (const auto& [slot, ks] : colors)
    if (!ks.empty()) d = std::max(d, ks.back().time);
  for (const auto& [t, name] : events) d = std::max(d, t);
  return d;
}

// For callers that know the bone exists: a missing name throws, where findBone returns null. The
// reference points into the bones vector and can dangle once another bone is added.
Bone& Skeleton::bone(const std::string& name) {
  for (Bone& b : bones)
    if (b.name == name) return b;
  throw std::runtime_error("no bone " + name + " in " + this->name);
}

const Bone* Skeleton::findBone(const std::string& name) const {
  for (const Bone& b : bones)
    if (b.name == name) return &b;
  return nullptr;
}

// Add parents before their children: evaluate walks the bones in this order and looks up the
// parent's finished transform. The returned reference is good only until the next bone is added,
// since the vector may move its elements.
Bone& Skeleton::addBone(const std::string& name, const std::string& parent, double x, double y,
                        Inherit inherit) {
  Bone b;
  b.name = name;
  b.parent = parent;
  b.x = x;
  b.y = y;
  b.inherit = inherit;
  bones.push_back(b);
  return bones.back();
}

void Skeleton::addSlot(const std::string& name, const std::string& boneName, const std::string& setup,
                       const std::string& blend) {
  slots.push_back(Slot{name, boneName, setup, blend});
}

// cx and cy are the centre of the region relative to the slot's bone, in skeleton units. Slot
// "eye" with placeholder "open" makes the region "eye/open"; buildSkeletonFiles writes that name
// as the attachment's path because it differs from the placeholder.
void Skeleton::addRegion(const std::string& slot, const std::string& placeholder, double cx, double cy,
                         double width, double height, RegionPainter paint) {
  const std::string regionName = slot + "/" + placeholder;
  regions.push_back(Region{regionName, width, height, std::move(paint)});
  skins["default"][slot][placeholder] = Attachment{regionName, cx, cy, width, height, 0};
}

namespace keys {

// Needs at least one value. Two values a and b over a period of 2 give a at 0, b at 1 and a again
// at 2, so the closing key lands on the opening value and the loop has no jump.
std::vector<Key> cycle(double period, const std::vector<std::vector<double>>& values, double start) {
  std::vector<Key> out;
  const double step = period / static_cast<double>(values.size());
  for (size_t i = 0; i < values.size(); ++i) out.push_back(Key{start + step * i, values[i], Ease::smooth});
  out.push_back(Key{start + period, values.front(), Ease::smooth});
  return out;
}

// Keys keep the order of the pairs and share one ease; nothing is sorted here, so list the times
// in ascending order.
std::vector<Key> at(const std::vector<std::pair<double, std::vector<double>>>& pairs, Ease ease) {
  std::vector<Key> out;
  for (const auto& [t, v] : pairs) out.push_back(Key{t, v, ease});
  return out;
}

}  // namespace keys

// Box around the skeleton in its own units. With y up, the rectangle's y is its lower edge.
// Explicit bounds win over measuring, and a skeleton without attachments gets a 1 by 1 box so the
// size is never zero.
QRectF setupBounds(const Skeleton& skeleton) {
  if (skeleton.bounds) return *skeleton.bounds;
  const Pose pose = evaluate(skeleton, "", 0, false);
  QRectF box;
  bool any = false;
  auto addAttachment = [&](const std::string& slotName, const std::string& boneName, const Attachment& a) {
    (void)slotName;
    // A slot that names an unknown bone makes at() throw here.
    const WorldBone& wb = pose.bones.at(boneName);
    // The two bits of corner choose the sides: bit 0 picks right or left, bit 1 top or bottom, so
    // 0 to 3 visit all four corners.
    for (int corner = 0; corner < 4; ++corner) {
      const double u = a.x + ((corner & 1) ? a.width / 2 : -a.width / 2);
      const double v = a.y + ((corner & 2) ? a.height / 2 : -a.height / 2);
      const QPointF p(wb.a * u + wb.b * v + wb.x, wb.c * u + wb.d * v + wb.y);
      // The tiny size is needed because QRectF::united ignores a rectangle of zero width and
      // height, and a bare point would be lost.
      box = any ? box.united(QRectF(p, QSizeF(0.001, 0.001))) : QRectF(p, QSizeF(0.001, 0.001));
      any = true;
    }
  };
  // Setup attachments first; a skeleton that shows nothing in its setup pose is measured by
  // everything it can show.
  for (const Slot& slot : skeleton.slots) {
    if (slot.setupAttachment.empty()) continue;
    for (const auto& [skin, slots] : skeleton.skins) {
      auto s = slots.find(slot.name);
      if (s == slots.end()) continue;
      auto a = s->second.find(slot.setupAttachment);
      if (a != s->second.end()) {
        addAttachment(slot.name, slot.bone, a->second);
        // One skin per slot is enough: the first in map order that has the setup attachment is
        // measured.
        break;
      }
    }
  }
  if (!any) {
    for (const Slot& slot : skeleton.slots)
      for (const auto& [skin, slots] : skeleton.skins) {
        auto s = slots.find(slot.name);
        if (s == slots.end()) continue;
        for (const auto& [ph, a] : s->second) addAttachment(slot.name, slot.bone, a);
      }
  }
  return any ? box : QRectF(0, 0, 1, 1);
}

void normalizeTimelines(Skeleton& skeleton) {
  // Key times must grow strictly; of keys at the same time the later one wins.
  auto tidy = [](auto& list) {
    using K = typename std::decay_t<decltype(list)>::value_type;
    // Taking keys off the back until the new one comes strictly later settles both repeats and
    // keys out of order: times 0, 1, 0.5 end up as 0, 0.5. The 1e-9 margin treats times that
    // differ by rounding alone as equal.
    std::vector<K> out;
    for (const K& k : list) {
      while (!out.empty() && out.back().time >= k.time - 1e-9) out.pop_back();
      out.push_back(k);
    }
    list = out;
  };
  // Events are left as they are. buildSkeletonFiles writes timelines unchanged, so call this
  // before it when lists may hold repeated times.
  for (auto& [name, a] : skeleton.animations) {
    for (auto& [bone, tl] : a.bones)
      for (auto& [kind, ks] : tl) tidy(ks);
    for (auto& [slot, ks] : a.attachments) tidy(ks);
    for (auto& [slot, ks] : a.colors) tidy(ks);
  }
}

// Works in stages that feed each other: paint the regions, place them on the page, write the atlas
// from the placements, then write the JSON and hash it. The skeleton is only read, and the same
// input packs the same way.
SkeletonFiles buildSkeletonFiles(const Skeleton& skeleton) {
  SkeletonFiles files;
  const double k = skeleton.pixelsPerUnit;

  // Region images.
  struct Packed {
    const Region* region;
    QImage image;
    QRect rect;
  };
  std::vector<Packed> packed;
  for (const Region& region : skeleton.regions) {
    // Rounded up so no part of a region is cut off, and at least one pixel so the image is valid.
    // At 0.6 pixels per unit, 101 units give 60.6 and so 61 pixels.
    const int w = std::max(1, static_cast<int>(std::ceil(region.width * k)));
    const int h = std::max(1, static_cast<int>(std::ceil(region.height * k)));
    QImage image = newCanvas(w, h);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      // Scales by the rounded size instead of k, so the painting fills the image to its edge: 61 /
      // 101 in the case above, not 0.6.
      p.scale(w / region.width, h / region.height);
      region.paint(p, region.width, region.height);
    }
    // Holds a pointer into skeleton.regions, which stays valid because the skeleton is const for
    // the whole call. The rectangle is filled in by the packing.
    packed.push_back(Packed{&region, image, QRect()});
  }

  // Shelf packing, tallest first; ties keep declaration order so runs are identical.
  std::vector<size_t> order(packed.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return packed[a].image.height() > packed[b].image.height(); });
  double area = 0;
  int widest = 0;
  for (const Packed& p : packed) {
    area += double(p.image.width() + kPadding) * (p.image.height() + kPadding);
    widest = std::max(widest, p.image.width() + 2 * kPadding);
  }
  // Doubles from 64 until the widest image fits with padding on both sides and a square page would
  // hold the padded area plus 15 percent for gaps. An area of 20000 asks for 23000, so 128 (16384)
  // is too small and 256 is taken.
  int pageWidth = 64;
  while (pageWidth < widest || double(pageWidth) * pageWidth < area * 1.15) pageWidth *= 2;
  int x = kPadding, y = kPadding, shelf = 0;
  for (size_t i : order) {
    Packed& p = packed[i];
    // Starts a new shelf when the image and its right padding would not fit. On a 64 wide page,
    // two images of 30 by 20 go to x = 4 and then x = 38; 38 + 30 + 4 = 72 is too wide, so the
    // second moves to x = 4, y = 4 + 20 + 4 = 28.
    if (x + p.image.width() + kPadding > pageWidth) {
      x = kPadding;
      y += shelf + kPadding;
      shelf = 0;
    }
    p.rect = QRect(x, y, p.image.width(), p.image.height());
    x += p.image.width() + kPadding;
    shelf = std::max(shelf, p.image.height());
  }
  int pageHeight = y + shelf + kPadding;
  // Rounds up to a multiple of 4: 53 becomes 56, while 52 stays.
  pageHeight = (pageHeight + 3) / 4 * 4;

  QImage page = newCanvas(pageWidth, pageHeight);
  {
    QPainter painter(&page);
    // Source mode copies the pixels with their alpha as they are, instead of blending them into
    // the page.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Packed& p : packed) painter.drawImage(p.rect.topLeft(), p.image);
  }
  files.page = page;
  files.pageName = QString::fromStdString(skeleton.name) + ".png";
  for (const Packed& p : packed) {
    files.regionImages[p.region->name] = p.image;
    files.regionRects[p.region->name] = p.rect;
  }

  // Atlas text (the newer syntax; no whitespace is stripped, so no offsets are needed).
  std::string atlas = files.pageName.toStdString() + "\n";
  atlas += "size: " + std::to_string(pageWidth) + ", " + std::to_string(pageHeight) + "\n";
  atlas += "filter: Linear, Linear\n";
  atlas += "pma: false\n";
  // Written in declaration order, not packing order; the bounds tie each name to its place on the
  // page.
  for (const Packed& p : packed) {
    atlas += p.region->name + "\n";
    atlas += "bounds: " + std::to_string(p.rect.x()) + ", " + std::to_string(p.rect.y()) + ", " +
             std::to_string(p.rect.width()) + ", " + std::to_string(p.rect.height()) + "\n";
  }
  files.atlas = atlas;

  // Skeleton JSON.
  const QRectF box = setupBounds(skeleton);
  Json root;
  Json head;
  head["hash"] = "";
  head["spine"] = "4.2.00";
  head["x"] = num(box.x());
  head["y"] = num(box.y());
  head["width"] = num(box.width());
  head["height"] = num(box.height());
  head["images"] = "./";
  head["audio"] = "";
  root["skeleton"] = head;

  Json bones = Json::array();
  // Order is kept, so parents stay ahead of children in the file. Fields that still hold the
  // defaults of Bone are left out.
  for (const Bone& b : skeleton.bones) {
    Json j;
    j["name"] = b.name;
    if (!b.parent.empty()) j["parent"] = b.parent;
    if (b.length != 0) j["length"] = num(b.length);
    if (b.x != 0) j["x"] = num(b.x);
    if (b.y != 0) j["y"] = num(b.y);
    if (b.rotation != 0) j["rotation"] = num(b.rotation);
    if (b.scaleX != 1) j["scaleX"] = num(b.scaleX);
    if (b.scaleY != 1) j["scaleY"] = num(b.scaleY);
    if (b.shearY != 0) j["shearY"] = num(b.shearY);
    if (b.inherit != Inherit::normal) j["inherit"] = inheritName(b.inherit);
    bones.push_back(j);
  }
  root["bones"] = bones;

  Json slots = Json::array();
  for (const Slot& s : skeleton.slots) {
    Json j;
    j["name"] = s.name;
    j["bone"] = s.bone;
    if (!s.setupAttachment.empty()) j["attachment"] = s.setupAttachment;
    if (s.blend != "normal") j["blend"] = s.blend;
    slots.push_back(j);
  }
  root["slots"] = slots;

  Json skins = Json::array();
  // Walks the skeleton's slots, so skin entries for a slot that was never added are not written.
  // The skin name must exist, or at() throws.
  auto skinJson = [&](const std::string& skinName) {
    Json skin;
    skin["name"] = skinName;
    Json attachments = Json::object();
    // Slots in draw order keep the file readable.
    for (const Slot& s : skeleton.slots) {
      auto found = skeleton.skins.at(skinName).find(s.name);
      if (found == skeleton.skins.at(skinName).end()) continue;
      Json perSlot = Json::object();
      for (const auto& [placeholder, a] : found->second) {
        Json j;
        if (a.region != placeholder) j["path"] = a.region;
        j["x"] = num(a.x);
        j["y"] = num(a.y);
        if (a.rotation != 0) j["rotation"] = num(a.rotation);
        j["width"] = num(a.width);
        j["height"] = num(a.height);
        perSlot[placeholder] = j;
      }
      attachments[s.name] = perSlot;
    }
    skin["attachments"] = attachments;
    return skin;
  };
  // The default skin goes first, the others follow in name order.
  if (skeleton.skins.count("default")) skins.push_back(skinJson("default"));
  for (const auto& [skinName, unused] : skeleton.skins)
    if (skinName != "default") skins.push_back(skinJson(skinName));
  root["skins"] = skins;

  Json events = Json::object();
  for (const std::string& e : skeleton.events) events[e] = Json::object();
  root["events"] = events;

  Json animations = Json::object();
  for (const auto& [animName, a] : skeleton.animations) {
    Json anim = Json::object();
    if (!a.bones.empty()) {
      Json bonesJ = Json::object();
      for (const auto& [boneName, timelines] : a.bones) {
        Json tl = Json::object();
        for (const auto& [kind, ks] : timelines) tl[kind] = timelineJson(kind, ks);
        bonesJ[boneName] = tl;
      }
      anim["bones"] = bonesJ;
    }
    if (!a.attachments.empty() || !a.colors.empty()) {
      Json slotsJ = Json::object();
      // Timelines for slots the skeleton does not have are dropped here, and slots without any
      // timeline get no entry.
      for (const Slot& s : skeleton.slots) {
        Json tl = Json::object();
        if (auto it = a.attachments.find(s.name); it != a.attachments.end()) {
          Json arr = Json::array();
          for (const AttachmentKey& k : it->second) {
            Json key;
            key["time"] = num(k.time);
            // A null name is how a key empties the slot.
            key["name"] = k.name ? Json(*k.name) : Json(nullptr);
            arr.push_back(key);
          }
          tl["attachment"] = arr;
        }
        if (auto it = a.colors.find(s.name); it != a.colors.end()) {
          Json arr = Json::array();
          for (size_t i = 0; i < it->second.size(); ++i) {
            const ColorKey& k = it->second[i];
            Json key;
            key["time"] = num(k.time);
            key["color"] = colorHex(k.color).toStdString();
            // Other eases are written without a curve, which means linear; evaluate also blends
            // them linearly.
            if (k.ease == Ease::stepped && i + 1 < it->second.size()) key["curve"] = "stepped";
            arr.push_back(key);
          }
          tl["rgba"] = arr;
        }
        if (!tl.empty()) slotsJ[s.name] = tl;
      }
      anim["slots"] = slotsJ;
    }
    if (!a.events.empty()) {
      Json ev = Json::array();
      for (const auto& [t, name] : a.events) {
        Json e;
        e["time"] = num(t);
        e["name"] = name;
        ev.push_back(e);
      }
      anim["events"] = ev;
    }
    animations[animName] = anim;
  }
  root["animations"] = animations;

  // A content hash, like the editor's, lets tools notice changed files.
  const std::string body = root.dump();
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray(body.data(), qsizetype(body.size())), QCryptographicHash::Sha1);
  // The first 11 characters of the Base64 digest are kept.
  root["skeleton"]["hash"] = digest.toBase64(QByteArray::OmitTrailingEquals).left(11).toStdString();
  files.json = root.dump(1, '\t') + "\n";
  return files;
}

// --- Evaluation -------------------------------------------------------------------------------

double WorldBone::rotationDegrees() const {
  return std::atan2(c, a) * 180.0 / kPi;
}

// Starts from the setup pose, applies the animation, then the overlay, and last turns the local
// bone values into world transforms. Names of animations that do not exist are ignored and leave
// the setup pose in place.
Pose evaluate(const Skeleton& skeleton, const std::string& animation, double time, bool loop,
              const std::string& overlay) {
  struct Local {
    double x, y, rotation, scaleX, scaleY, shearY;
  };
  std::map<std::string, Local> locals;
  for (const Bone& b : skeleton.bones)
    locals[b.name] = Local{b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.shearY};

  Pose pose;
  for (const Slot& s : skeleton.slots) {
    pose.attachments[s.name] = s.setupAttachment;
    pose.colors[s.name] = QColor(255, 255, 255, 255);
  }

  // Timelines are applied to the setup values, not to what an earlier animation left. An overlay
  // therefore replaces the timelines it has and keeps the rest of the first animation.
  auto apply = [&](const Animation& a, double t) {
    for (const auto& [boneName, timelines] : a.bones) {
      const Bone* setup = skeleton.findBone(boneName);
      if (!setup) continue;
      Local& l = locals[boneName];
      for (const auto& [kind, ks] : timelines) {
        const std::vector<double> v = sample(ks, t);
        // Rotation, translation and shear are added to the setup value, scale multiplies it: a
        // setup scale of 2 with a key of 0.5 gives 1.
        if (kind == "rotate") l.rotation = setup->rotation + v[0];
        if (kind == "translate") {
          l.x = setup->x + v[0];
          l.y = setup->y + v[1];
        }
        if (kind == "scale") {
          l.scaleX = setup->scaleX * v[0];
          l.scaleY = setup->scaleY * v[1];
        }
        if (kind == "shear") l.shearY = setup->shearY + v[1];
      }
    }
    for (const auto& [slotName, ks] : a.attachments) {
      // The last key at or before t wins. Before the first key, found stays false and the slot
      // keeps what it showed, which differs from a key without a name: that one empties the slot.
      std::optional<std::string> current;
      bool found = false;
      for (const AttachmentKey& k : ks)
        if (k.time <= t + 1e-9) {
          current = k.name;
          found = true;
        }
      if (found) pose.attachments[slotName] = current.value_or("");
    }
    for (const auto& [slotName, ks] : a.colors) {
      if (ks.empty()) continue;
      // Before the first key its colour already applies, as sample does for bone timelines.
      QColor c = ks.front().color;
      for (size_t i = 0; i + 1 < ks.size(); ++i) {
        if (t >= ks[i].time && t < ks[i + 1].time) {
          const double f = ks[i].ease == Ease::stepped ? 0 : (t - ks[i].time) / (ks[i + 1].time - ks[i].time);
          c = QColor::fromRgbF(lerp(ks[i].color.redF(), ks[i + 1].color.redF(), f),
                               lerp(ks[i].color.greenF(), ks[i + 1].color.greenF(), f),
                               lerp(ks[i].color.blueF(), ks[i + 1].color.blueF(), f),
                               lerp(ks[i].color.alphaF(), ks[i + 1].color.alphaF(), f));
        }
      }
      if (t >= ks.back().time) c = ks.back().color;
      pose.colors[slotName] = c;
    }
  };

  // Looping wraps the time, so 2.5 in an animation of length 2 becomes 0.5; otherwise the end pose
  // is held. A length of 0 is caught first, since fmod by zero gives no number.
  auto localTime = [&](const Animation& a, double t, bool looping) {
    const double d = a.duration();
    if (d <= 0) return 0.0;
    return looping ? std::fmod(t, d) : std::min(t, d);
  };
  if (!animation.empty()) {
    auto it = skeleton.animations.find(animation);
    if (it != skeleton.animations.end()) apply(it->second, localTime(it->second, time, loop));
  }
  if (!overlay.empty()) {
    auto it = skeleton.animations.find(overlay);
    // The overlay loops on its own length, whatever loop says for the main animation.
    if (it != skeleton.animations.end()) apply(it->second, localTime(it->second, time, true));
  }

  for (const Bone& b : skeleton.bones) {
    const Local& l = locals[b.name];
    const double rx = l.rotation * kPi / 180.0;
    // The y axis stands 90 degrees ahead of the x axis, plus the shear. The columns (la, lc) and
    // (lb, ld) are these axes: a rotation of 90 gives (0, 1) and (-1, 0).
    const double ry = (l.rotation + 90 + l.shearY) * kPi / 180.0;
    const double la = std::cos(rx) * l.scaleX, lb = std::cos(ry) * l.scaleY;
    const double lc = std::sin(rx) * l.scaleX, ld = std::sin(ry) * l.scaleY;
    WorldBone w;
    if (b.parent.empty()) {
      w = WorldBone{la, lb, lc, ld, l.x, l.y};
    } else {
      // The parent must already be in the pose; if it comes later in the list, at() throws.
      const WorldBone& p = pose.bones.at(b.parent);
      w.x = p.a * l.x + p.b * l.y + p.x;
      w.y = p.c * l.x + p.d * l.y + p.y;
      if (b.inherit == Inherit::normal) {
        // Matrix product of parent and local, so rotation, scale and shear of the parent carry
        // over to the child.
        w.a = p.a * la + p.b * lc;
        w.b = p.a * lb + p.b * ld;
        w.c = p.c * la + p.d * lc;
        w.d = p.c * lb + p.d * ld;
      } else {
        // Keeps the parent's scale, drops its rotation (good enough for review sheets).
        const double sx = std::hypot(p.a, p.c), sy = std::hypot(p.b, p.d);
        w.a = la * sx;
        w.b = lb * sy;
        w.c = lc * sx;
        w.d = ld * sy;
      }
    }
    pose.bones[b.name] = w;
  }
  return pose;
}

// Slots are painted in list order, later ones on top. The pose must come from the same skeleton,
// because its slots and bones are looked up with at().
void drawPose(QPainter& painter, const Skeleton& skeleton, const SkeletonFiles& files, const Pose& pose,
              const QTransform& view, const std::string& skin) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Slot& slot : skeleton.slots) {
    const std::string& placeholder = pose.attachments.at(slot.name);
    if (placeholder.empty()) continue;
    const Attachment* att = nullptr;
    // The chosen skin is searched first and "default" fills in what it lacks. A placeholder found
    // in neither is skipped.
    for (const std::string& skinName : {skin, std::string("default")}) {
      auto s = skeleton.skins.find(skinName);
      if (s == skeleton.skins.end()) continue;
      auto sl = s->second.find(slot.name);
      if (sl == s->second.end()) continue;
      auto a = sl->second.find(placeholder);
      if (a != sl->second.end()) {
        att = &a->second;
        break;
      }
    }
    if (!att) continue;
    auto img = files.regionImages.find(att->region);
    if (img == files.regionImages.end()) continue;
    const QImage& image = img->second;
    const QColor colour = pose.colors.at(slot.name);
    if (colour.alphaF() <= 0.001) continue;
    const WorldBone& wb = pose.bones.at(slot.bone);
    const double r = att->rotation * kPi / 180.0;
    // Maps image pixels to attachment units with the origin at the centre, and flips y because
    // images run downwards. For 61 pixels showing 101 units, pixel 0 lands at -50.5 and the right
    // edge at 50.5.
    const QTransform toAttachment(att->width / image.width(), 0, 0, -att->height / image.height(),
                                  -att->width / 2, att->height / 2);
    const QTransform place(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), att->x, att->y);
    // QTransform multiplies row vectors, so the matrix goes in transposed: a, c and then b, d.
    const QTransform bone(wb.a, wb.c, wb.b, wb.d, wb.x, wb.y);
    // The leftmost transform is applied first: pixels to attachment, to bone, to skeleton, to
    // canvas. It replaces the painter's own transform, so view has to hold the full mapping to the
    // canvas.
    painter.setTransform(toAttachment * place * bone * view);
    painter.setOpacity(colour.alphaF());
    painter.setCompositionMode(slot.blend == "additive" ? QPainter::CompositionMode_Plus
                                                        : QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, image);
  }
  painter.restore();
}

}  // namespace assetgen
