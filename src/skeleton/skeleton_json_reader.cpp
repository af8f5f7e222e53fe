// Reads the skeleton JSON format into SkeletonData.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <nlohmann/json.hpp>

#include "skeleton/file_text.h"
#include "skeleton/skeleton_data.h"
#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

using Json = nlohmann::json;

// Fills one SkeletonData in place from a parsed JSON document. The helpers check types and resolve
// names to indices, and they report problems through fail, which adds the place held in _where.
// After a throw the data is only partly filled, so it must not be used; parse returns it only when
// read has finished.
class SkeletonJsonReader {
 public:
  SkeletonJsonReader(SkeletonData& data, float scale) : _d(data), _scale(scale) {}

  // The sections are read in dependency order: slots name bones, path constraints name slots,
  // attachments need bone and slot indices, and animations refer to everything before them. Names
  // are resolved on the spot, so moving a section ahead of one it refers to would turn valid names
  // into errors.
  void read(const Json& root) {
    if (!root.is_object()) fail("the document is not a JSON object");
    readHeader(root);
    readBones(root);
    readSlots(root);
    readIkConstraints(root);
    readTransformConstraints(root);
    readPathConstraints(root);
    // Needs the three constraint lists complete, because it sorts them together into one sequence
    // of steps.
    orderConstraints();
    readSkins(root);
    // Waits until the last skin is read, since a linked mesh may name a parent in a later skin. It
    // must also come before the animations, whose deform keys ask a mesh for its deform length.
    resolveLinkedMeshes();
    // Event keys store pointers to elements of _events, so the vector must have its final size
    // before the animations are read.
    readEvents(root);
    readAnimations(root);
    if (root.contains("physics") && !root["physics"].empty())
      std::fprintf(stderr, "%s: physics constraints are not applied\n", _d._fileName.c_str());
  }

 private:
  // ----- errors and typed access -------------------------------------------------------------
  [[noreturn]] void fail(const std::string& what) const {
    // Builds "file: place: problem", for example "hero.json: bone 'arm': is defined twice". With
    // an empty _where the middle part is left out.
    throw SkeletonError(_d._fileName + (_where.empty() ? "" : ": " + _where) + ": " + what);
  }

  // A missing key and an explicit null both give the default, while a value of the wrong type is
  // an error. If j is not an object, find returns end and the default is used as well.
  float num(const Json& j, const char* key, float def) const {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return def;
    if (!it->is_number()) fail(std::string("'") + key + "' is not a number");
    return it->get<float>();
  }

  // A whole number read from the file; a value outside [lo, hi] is an error, not a cast.
  int whole(float v, int lo, int hi, const char* what) const {
    // Written as a negated test so that NaN, for which both comparisons are false, is rejected
    // too. A fraction inside the range is cut toward zero: 2.7 gives 2.
    if (!(v >= static_cast<float>(lo) && v <= static_cast<float>(hi))) {
      fail(std::string(what) + " is out of range");
    }
    return static_cast<int>(v);
  }

  int integer(const Json& j, const char* key, int def) const {
    // The limits fit in a 32-bit int, so the cast in whole cannot overflow.
    return whole(num(j, key, static_cast<float>(def)), -1000000000, 1000000000, key);
  }

  bool boolean(const Json& j, const char* key, bool def) const {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return def;
    if (!it->is_boolean()) fail(std::string("'") + key + "' is not true or false");
    return it->get<bool>();
  }

  std::string str(const Json& j, const char* key, const std::string& def = {}) const {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return def;
    if (!it->is_string()) fail(std::string("'") + key + "' is not a string");
    return it->get<std::string>();
  }

  // Returns a reference into the document or to one of the static empty values, so the result
  // stays valid after the call as long as the document lives. A missing or null section therefore
  // becomes a loop that runs zero times, and callers need no separate check.
  const Json& objectOrArray(const Json& j, const char* key, bool array) const {
    static const Json emptyObject = Json::object();
    static const Json emptyArray = Json::array();
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return array ? emptyArray : emptyObject;
    if (array ? !it->is_array() : !it->is_object()) {
      fail(std::string("'") + key + "' is not " + (array ? "an array" : "an object"));
    }
    return *it;
  }

  Color color(const std::string& hex, bool hasAlpha) const {
    // With alpha, 8 digits are wanted but exactly 6 are accepted, leaving alpha at 1; 7 digits
    // fail. Digits beyond the wanted count are ignored, which lets a caller pass "ffffffff" for a
    // colour without alpha.
    const size_t want = hasAlpha ? 8 : 6;
    if (hex.size() < want && !(hasAlpha && hex.size() == 6)) fail("colour '" + hex + "' is not RRGGBB[AA]");
    float parts[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 < std::min(hex.size(), want); ++i) {
      unsigned v = 0;
      for (size_t k = 0; k < 2; ++k) {
        const char ch = hex[i * 2 + k];
        // Two digits make one byte, high digit first: "80" gives 8, then 8 * 16 + 0 = 128, which
        // is stored as 128 / 255, about 0.502.
        v <<= 4;
        if (ch >= '0' && ch <= '9')
          v |= static_cast<unsigned>(ch - '0');
        else if (ch >= 'a' && ch <= 'f')
          v |= static_cast<unsigned>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F')
          v |= static_cast<unsigned>(ch - 'A' + 10);
        else
          fail("colour '" + hex + "' is not hexadecimal");
      }
      parts[i] = static_cast<float>(v) / 255.0f;
    }
    return {parts[0], parts[1], parts[2], parts[3]};
  }

  // Gives equal names the same id whatever slot, skin or animation uses them. The id is the name's
  // position in _attachmentNames, so the vector and the map must grow together and entries must
  // not be removed or reordered.
  int intern(const std::string& name) {
    const auto it = _d._attachmentIds.find(name);
    if (it != _d._attachmentIds.end()) return it->second;
    const int id = static_cast<int>(_d._attachmentNames.size());
    _d._attachmentNames.push_back(name);
    _d._attachmentIds.emplace(name, id);
    return id;
  }

  // Unknown names end in an exception here, so callers can use the result as an index into _bones
  // without checking it.
  int boneIndex(const std::string& name) const {
    const BoneData* b = _d.findBone(name);
    if (!b) fail("unknown bone '" + name + "'");
    return b->index;
  }

  int slotIndex(const std::string& name) const {
    const SlotData* s = _d.findSlot(name);
    if (!s) fail("unknown slot '" + name + "'");
    return s->index;
  }

  // ----- setup data ------------------------------------------------------------------------------
  void readHeader(const Json& root) {
    _where = "skeleton";
    // A document without this section yields an empty object, and the fields then take their
    // defaults.
    const Json& sk = objectOrArray(root, "skeleton", false);
    _d._version = str(sk, "spine");
    _d._hash = str(sk, "hash");
    // The box is in the same length unit as the bones, so it gets the same load scale.
    _d._x = num(sk, "x", 0) * _scale;
    _d._y = num(sk, "y", 0) * _scale;
    _d._width = num(sk, "width", 0) * _scale;
    _d._height = num(sk, "height", 0) * _scale;
    _d._scale = _scale;
  }

  // Reports an unknown word through ok instead of failing, since a static function has no access
  // to _where; the caller must check ok before it trusts the returned Normal.
  static Inherit inheritFrom(const std::string& s, bool& ok) {
    ok = true;
    if (s == "normal") return Inherit::Normal;
    if (s == "onlyTranslation") return Inherit::OnlyTranslation;
    if (s == "noRotationOrReflection") return Inherit::NoRotationOrReflection;
    if (s == "noScale") return Inherit::NoScale;
    if (s == "noScaleOrReflection") return Inherit::NoScaleOrReflection;
    ok = false;
    return Inherit::Normal;
  }

  void readBones(const Json& root) {
    _where = "bones";
    const Json& bones = objectOrArray(root, "bones", true);
    for (const Json& jb : bones) {
      BoneData b;
      // The index equals the bone's position in _bones. Parents, constraints, weighted vertices
      // and timelines all store this number, so the vector must keep file order.
      b.index = static_cast<int>(_d._bones.size());
      // The number identifies the bone in messages until its name has been read.
      _where = "bone #" + std::to_string(b.index);
      if (!jb.is_object()) fail("is not an object");
      b.name = str(jb, "name");
      if (b.name.empty()) fail("has no name");
      _where = "bone '" + b.name + "'";
      if (_d.findBone(b.name)) fail("is defined twice");
      const std::string parent = str(jb, "parent");
      if (!parent.empty()) {
        // The search sees only bones already stored, so a parent that comes later in the file is
        // rejected. As a result a parent's index is smaller than its child's, and orderConstraints
        // depends on that for its single forward pass.
        const BoneData* p = _d.findBone(parent);
        if (!p) fail("names an unknown parent '" + parent + "' (parents must come first)");
        b.parent = p->index;
      }
      // Lengths and positions are multiplied by the load scale; angles, shears and scale factors
      // have no length unit and stay as they are.
      b.length = num(jb, "length", 0) * _scale;
      b.x = num(jb, "x", 0) * _scale;
      b.y = num(jb, "y", 0) * _scale;
      b.rotation = num(jb, "rotation", 0);
      b.scaleX = num(jb, "scaleX", 1);
      b.scaleY = num(jb, "scaleY", 1);
      b.shearX = num(jb, "shearX", 0);
      b.shearY = num(jb, "shearY", 0);
      // "inherit" wins over the alternative key "transform", and with neither the mode is
      // "normal". Both keys are read in any case, so a "transform" that is not a string fails even
      // when "inherit" is present.
      const std::string mode = str(jb, "inherit", str(jb, "transform", "normal"));
      bool ok = false;
      b.inherit = inheritFrom(mode, ok);
      if (!ok) fail("unknown inheritance mode '" + mode + "'");
      // Stored last, so the duplicate check above cannot find the bone itself.
      _d._bones.push_back(std::move(b));
    }
  }

  void readSlots(const Json& root) {
    _where = "slots";
    const Json& slots = objectOrArray(root, "slots", true);
    for (const Json& js : slots) {
      SlotData s;
      s.index = static_cast<int>(_d._slots.size());
      _where = "slot #" + std::to_string(s.index);
      if (!js.is_object()) fail("is not an object");
      s.name = str(js, "name");
      if (s.name.empty()) fail("has no name");
      _where = "slot '" + s.name + "'";
      if (_d.findSlot(s.name)) fail("is defined twice");
      // A slot without "bone" looks up the empty name, which no bone can have, and so fails as an
      // unknown bone.
      s.bone = boneIndex(str(js, "bone"));
      if (js.contains("color")) s.color = color(str(js, "color"), true);
      if (js.contains("dark")) {
        s.darkColor = color(str(js, "dark"), false);
        s.darkColor.a = 1;
        s.hasDarkColor = true;
      }
      const std::string attachment = str(js, "attachment");
      // Just the id of the name is kept, because the skins that hold the actual attachments are
      // read later.
      if (!attachment.empty()) s.attachmentName = intern(attachment);
      const std::string blend = str(js, "blend", "normal");
      if (blend == "normal")
        s.blend = BlendMode::Normal;
      else if (blend == "additive")
        s.blend = BlendMode::Additive;
      else if (blend == "multiply")
        s.blend = BlendMode::Multiply;
      else if (blend == "screen")
        s.blend = BlendMode::Screen;
      else
        fail("unknown blend mode '" + blend + "'");
      _d._slots.push_back(std::move(s));
    }
  }

  // ----- constraints ---------------------------------------------------------------------------
  // name, order, skin, bones (names), target (a bone name) of any constraint.
  template <typename Data>
  void readConstraintCommon(const Json& j, const char* kind, int index, Data& c, bool boneTarget = true) {
    // Shared by the three constraint kinds. The caller passes the current list size as index,
    // which serves only to name the entry in messages until its own name is known.
    _where = std::string(kind) + " constraint #" + std::to_string(index);
    if (!j.is_object()) fail("is not an object");
    c.name = str(j, "name");
    if (c.name.empty()) fail("has no name");
    _where = std::string(kind) + " constraint '" + c.name + "'";
    c.order = integer(j, "order", 0);
    c.skinRequired = boolean(j, "skin", false);
    for (const Json& b : objectOrArray(j, "bones", true)) {
      if (!b.is_string()) fail("'bones' holds something that is not a bone name");
      // File order is kept because it carries meaning: the IK reader requires the first bone to be
      // the parent of the second.
      c.bones.push_back(boneIndex(b.get<std::string>()));
    }
    if (c.bones.empty()) fail("constrains no bones");
    // Path constraints leave here, since their target is a slot and would fail the bone lookup
    // below.
    if (!boneTarget) return;
    const std::string target = str(j, "target");
    if (target.empty()) fail("has no target");
    c.target = boneIndex(target);
    // A bone that is both target and constrained would have to follow itself, so this is treated
    // as bad input.
    for (int b : c.bones) {
      if (b == c.target) fail("constrains its own target '" + target + "'");
    }
  }

  void readIkConstraints(const Json& root) {
    _where = "ik";
    for (const Json& j : objectOrArray(root, "ik", true)) {
      IkConstraintData c;
      readConstraintCommon(j, "IK", static_cast<int>(_d._ik.size()), c);
      // The constraint is not stored yet, so a match can only be an earlier one of the same name.
      if (_d.findIkConstraint(c.name)) fail("is defined twice");
      if (c.bones.size() > 2) fail("constrains more than two bones");
      // Two-bone IK works on a joint, so the bones must be directly connected and listed parent
      // first. A grandchild is rejected as well.
      if (c.bones.size() == 2 && _d._bones[static_cast<size_t>(c.bones[1])].parent != c.bones[0])
        fail("its second bone is not a child of the first");
      c.mix = num(j, "mix", 1);
      // Softness is a distance and takes the load scale; mix is a fraction and does not.
      c.softness = num(j, "softness", 0) * _scale;
      c.bendDirection = boolean(j, "bendPositive", true) ? 1 : -1;
      c.compress = boolean(j, "compress", false);
      c.stretch = boolean(j, "stretch", false);
      c.uniform = boolean(j, "uniform", false);
      _d._ik.push_back(std::move(c));
    }
  }

  void readTransformConstraints(const Json& root) {
    _where = "transform";
    for (const Json& j : objectOrArray(root, "transform", true)) {
      TransformConstraintData c;
      readConstraintCommon(j, "transform", static_cast<int>(_d._transform.size()), c);
      if (_d.findTransformConstraint(c.name)) fail("is defined twice");
      c.offsetRotation = num(j, "rotation", 0);
      // Just the x and y offsets are lengths; the rotation, scale and shear offsets keep their
      // file values.
      c.offsetX = num(j, "x", 0) * _scale;
      c.offsetY = num(j, "y", 0) * _scale;
      c.offsetScaleX = num(j, "scaleX", 0);
      c.offsetScaleY = num(j, "scaleY", 0);
      c.offsetShearY = num(j, "shearY", 0);
      // Older files name the mixes rotateMix, translateMix, scaleMix and shearMix.
      c.mixRotate = num(j, "mixRotate", num(j, "rotateMix", 1));
      c.mixX = num(j, "mixX", num(j, "translateMix", 1));
      // An absent mixY follows mixX when that key exists, otherwise translateMix, otherwise 1. So
      // {"mixX": 0.5} gives 0.5 for both axes, and {"translateMix": 0.3} gives 0.3 for both. The
      // scale mixes below work the same way with scaleMix.
      c.mixY = num(j, "mixY", j.contains("mixX") ? c.mixX : num(j, "translateMix", 1));
      c.mixScaleX = num(j, "mixScaleX", num(j, "scaleMix", 1));
      c.mixScaleY = num(j, "mixScaleY", j.contains("mixScaleX") ? c.mixScaleX : num(j, "scaleMix", 1));
      c.mixShearY = num(j, "mixShearY", num(j, "shearMix", 1));
      c.local = boolean(j, "local", false);
      c.relative = boolean(j, "relative", false);
      _d._transform.push_back(std::move(c));
    }
  }

  void readPathConstraints(const Json& root) {
    _where = "path";
    for (const Json& j : objectOrArray(root, "path", true)) {
      PathConstraintData c;
      // The false keeps the common reader from looking the target up among the bones; it is
      // resolved as a slot below.
      readConstraintCommon(j, "path", static_cast<int>(_d._path.size()), c, false);  // targets a slot
      if (_d.findPathConstraint(c.name)) fail("is defined twice");
      const std::string target = str(j, "target");
      if (target.empty()) fail("has no target");
      c.target = slotIndex(target);
      using P = PathConstraintData;
      // For this mode and the two after it, the default word assigns nothing and leaves the value
      // PathConstraintData starts with. The last branch therefore has to exclude that word before
      // it fails.
      const std::string position = str(j, "positionMode", "percent");
      if (position == "fixed")
        c.positionMode = P::PositionMode::Fixed;
      else if (position != "percent")
        fail("unknown position mode '" + position + "'");
      const std::string spacing = str(j, "spacingMode", "length");
      if (spacing == "fixed")
        c.spacingMode = P::SpacingMode::Fixed;
      else if (spacing == "percent")
        c.spacingMode = P::SpacingMode::Percent;
      else if (spacing == "proportional")
        c.spacingMode = P::SpacingMode::Proportional;
      else if (spacing != "length")
        fail("unknown spacing mode '" + spacing + "'");
      const std::string rotate = str(j, "rotateMode", "tangent");
      if (rotate == "chain")
        c.rotateMode = P::RotateMode::Chain;
      else if (rotate == "chainScale")
        c.rotateMode = P::RotateMode::ChainScale;
      else if (rotate != "tangent")
        fail("unknown rotate mode '" + rotate + "'");
      c.offsetRotation = num(j, "rotation", 0);
      // positionScale and spacingScale look at the modes in c, so both modes must be set before
      // these two lines. At load scale 0.5 a fixed position of 100 becomes 50, while a percent
      // position of 0.25 stays 0.25.
      c.position = num(j, "position", 0) * positionScale(c);
      c.spacing = num(j, "spacing", 0) * spacingScale(c);
      c.mixRotate = num(j, "mixRotate", num(j, "rotateMix", 1));
      c.mixX = num(j, "mixX", num(j, "translateMix", 1));
      c.mixY = num(j, "mixY", j.contains("mixX") ? c.mixX : num(j, "translateMix", 1));
      _d._path.push_back(std::move(c));
    }
  }

  // Lengths in the file are scaled at load; fractions are not.
  float positionScale(const PathConstraintData& c) const {
    return c.positionMode == PathConstraintData::PositionMode::Fixed ? _scale : 1;
  }
  float spacingScale(const PathConstraintData& c) const {
    using S = PathConstraintData::SpacingMode;
    // Length and Fixed spacing are distances in file units; Percent and Proportional are ratios
    // and keep their value.
    return c.spacingMode == S::Length || c.spacingMode == S::Fixed ? _scale : 1;
  }

  // The per-frame pass: constraints by ascending order (IK before transform, then file order,
  // when orders are equal), each with the bones below its constrained bones.
  void orderConstraints() {
    // One constraint of whichever kind, reduced to what sorting and the descendant search need.
    // The bones pointer refers into the constraint lists, which do not change while this method
    // runs.
    struct Entry {
      int order;
      ConstraintStep::Kind kind;
      int index;
      const std::vector<int>* bones;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < _d._ik.size(); ++i)
      entries.push_back({_d._ik[i].order, ConstraintStep::Kind::Ik, static_cast<int>(i), &_d._ik[i].bones});
    for (size_t i = 0; i < _d._transform.size(); ++i)
      entries.push_back({_d._transform[i].order, ConstraintStep::Kind::Transform, static_cast<int>(i),
                         &_d._transform[i].bones});
    for (size_t i = 0; i < _d._path.size(); ++i)
      entries.push_back(
          {_d._path[i].order, ConstraintStep::Kind::Path, static_cast<int>(i), &_d._path[i].bones});
    // The sort must be stable, because equal orders rely on the insertion order above: IK,
    // transform, then path, each in file order. With IK at 1, transform at 0 and path at 1 the
    // result is transform, IK, path.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return x.order < y.order; });
    const size_t n = _d._bones.size();
    for (const Entry& e : entries) {
      // Both are indexed by bone: constrained marks the bones the constraint names, below marks
      // those with a constrained ancestor.
      std::vector<char> constrained(n, 0), below(n, 0);
      for (int b : *e.bones) constrained[static_cast<size_t>(b)] = 1;
      ConstraintStep step;
      step.kind = e.kind;
      step.index = e.index;
      for (size_t i = 0; i < n; ++i) {
        const int parent = _d._bones[i].parent;
        // One forward pass is enough because a parent comes before its children, so its flags are
        // final here. With bone 1 under 0, 2 under 1 and 3 under 0, constraining bone 1 marks just
        // bone 2.
        below[i] =
            parent >= 0 && (constrained[static_cast<size_t>(parent)] || below[static_cast<size_t>(parent)]);
        // A constrained bone under another constrained one is left out, as the step already names
        // it, but its flag stays set so that its own children are still found.
        if (below[i] && !constrained[i]) step.descendants.push_back(static_cast<int>(i));
      }
      // Steps are appended in sorted order, so their position in _constraintSteps is the order in
      // which they are to run.
      _d._constraintSteps.push_back(std::move(step));
    }
  }

  void readSkins(const Json& root) {
    const auto it = root.find("skins");
    // A skeleton without skins is valid; it has no attachments and no default skin.
    if (it == root.end() || it->is_null()) return;
    if (it->is_array()) {
      for (const Json& js : *it) {
        _where = "skins";
        if (!js.is_object()) fail("an entry is not an object");
        readSkin(str(js, "name"), objectOrArray(js, "attachments", false));
        // Skin-required constraints this skin turns on.
        for (const char* kind : {"ik", "transform", "path", "physics"}) {
          for (const Json& name : objectOrArray(js, kind, true)) {
            if (!name.is_string()) fail(std::string("'") + kind + "' holds something that is not a name");
            // readSkin has just appended this skin, so back() is the one the names belong to. The
            // names are not checked against the constraint lists here.
            _d._skins.back()->addConstraint(name.get<std::string>());
          }
        }
      }
    } else if (it->is_object()) {  // older form: { skinName: { slot: { ... } } }
      // This form maps a skin name straight to its slots and has no place for constraint lists.
      for (const auto& [name, js] : it->items()) readSkin(name, js);
    } else {
      _where = "skins";
      fail("is neither an array nor an object");
    }
    // The skins are owned through unique pointers, so the raw pointer stored here remains valid
    // even if the vector moves its elements. Without a skin named "default" the member keeps its
    // initial value.
    for (const auto& skin : _d._skins) {
      if (skin->name() == "default") {
        _d._defaultSkin = skin.get();
        break;
      }
    }
  }

  void readSkin(const std::string& name, const Json& slots) {
    _where = "skin '" + name + "'";
    if (name.empty()) fail("a skin has no name");
    if (!slots.is_object()) fail("attachments are not an object");
    // The skin is built on the side and joins _skins after its last attachment, so a linked mesh
    // cannot look up its parent at this point; that is done in resolveLinkedMeshes.
    auto skin = std::make_unique<Skin>(name);
    for (const auto& [slotName, placeholders] : slots.items()) {
      _where = "skin '" + name + "', slot '" + slotName + "'";
      const int slot = slotIndex(slotName);
      if (!placeholders.is_object()) fail("is not an object");
      for (const auto& [placeholder, ja] : placeholders.items()) {
        // _where is renewed for each attachment, so that errors from the nested readers name the
        // exact entry.
        _where = "skin '" + name + "', slot '" + slotName + "', attachment '" + placeholder + "'";
        if (!ja.is_object()) fail("is not an object");
        // Stored under the slot and the placeholder's id, not under the attachment's own name,
        // which may differ. Lookups by slot and name must use the placeholder.
        skin->add(slot, intern(placeholder), readAttachment(*skin, slot, placeholder, ja));
      }
    }
    _d._skins.push_back(std::move(skin));
  }

  // Does not return null: a missing region and a missing atlas both fail, the latter without an
  // atlas name in the message. The skeleton data holds the shared atlas, so the region's source
  // lives as long as the attachments that point to it.
  const AtlasRegion* region(const std::string& path) const {
    const AtlasRegion* r = _d._atlas ? _d._atlas->findRegion(path) : nullptr;
    if (!r) {
      fail("region '" + path + "' is missing from the atlas" +
           (_d._atlas ? " " + _d._atlas->fileName() : std::string()));
    }
    return r;
  }

  std::vector<float> floats(const Json& j, const char* key) const {
    // A missing list becomes an empty vector; callers that need values must check the size.
    const Json& arr = objectOrArray(j, key, true);
    std::vector<float> out;
    out.reserve(arr.size());
    for (const Json& v : arr) {
      if (!v.is_number()) fail(std::string("'") + key + "' holds a value that is not a number");
      out.push_back(v.get<float>());
    }
    return out;
  }

  std::shared_ptr<Attachment> readAttachment(const Skin& skin, int slot, const std::string& placeholder,
                                             const Json& j) {
    // The defaults form a chain: no type means region, no name means the placeholder, and no path
    // means the name. A placeholder "head" with name "heads/a" and no path uses the atlas region
    // "heads/a".
    const std::string type = str(j, "type", "region");
    const std::string name = str(j, "name", placeholder);
    if (type == "region") {
      auto a = std::make_shared<RegionAttachment>();
      a->name = name;
      a->path = str(j, "path", name);
      a->region = region(a->path);
      a->x = num(j, "x", 0) * _scale;
      a->y = num(j, "y", 0) * _scale;
      a->rotation = num(j, "rotation", 0);
      a->scaleX = num(j, "scaleX", 1);
      a->scaleY = num(j, "scaleY", 1);
      // The default of 32 is in file units, so it is scaled like a given size.
      a->width = num(j, "width", 32) * _scale;
      a->height = num(j, "height", 32) * _scale;
      if (j.contains("color")) a->color = color(str(j, "color"), true);
      // Must come last, because the corners are computed from the region, size, scale, rotation
      // and position set above.
      computeRegionCorners(*a);
      return a;
    }
    if (type == "mesh" || type == "linkedmesh") {
      auto m = std::make_shared<MeshAttachment>();
      m->name = name;
      m->path = str(j, "path", name);
      m->region = region(m->path);
      if (j.contains("color")) m->color = color(str(j, "color"), true);
      if (type == "linkedmesh") {
        // Timelines are inherited unless the file says false; a missing or non-boolean value
        // counts as true.
        const auto timelines = j.find("timelines");
        // The mesh is returned without geometry and completed later from this record. The record
        // copies _where, because by then the reader will have moved on and errors should still
        // name this attachment.
        _linked.push_back({m.get(), skin.name(), slot, str(j, "skin", "default"), str(j, "parent"),
                           timelines == j.end() || !timelines->is_boolean() || timelines->get<bool>(),
                           _where});
        if (_linked.back().parent.empty()) fail("linked mesh has no parent");
        return m;
      }
      readMeshGeometry(*m, j);
      return m;
    }
    // The name is the one property of a point that is kept; its position is not read.
    if (type == "point") return named(std::make_shared<OtherAttachment>(AttachmentType::Point), name);
    if (type == "boundingbox" || type == "clipping") {
      auto p = std::make_shared<PolygonAttachment>(type == "clipping" ? AttachmentType::Clipping
                                                                      : AttachmentType::BoundingBox);
      p->name = name;
      p->vertexCount = integer(j, "vertexCount", 0);
      // Checked before readVertices, which converts the count to size_t, where a negative number
      // would become huge.
      if (p->vertexCount < 0 || p->vertexCount > 65535) fail(type + " 'vertexCount' is out of range");
      readVertices(p->vertexCount, floats(j, "vertices"), p->vertices, p->bones, type);
      // The slot is resolved to an index at load, so a wrong name fails here. Without "end" the
      // attachment keeps its initial endSlot.
      if (type == "clipping" && j.contains("end")) p->endSlot = slotIndex(str(j, "end"));
      return p;
    }
    if (type == "path") {
      auto p = std::make_shared<PathAttachment>();
      p->name = name;
      p->closed = boolean(j, "closed", false);
      p->constantSpeed = boolean(j, "constantSpeed", true);
      p->vertexCount = integer(j, "vertexCount", 0);
      if (p->vertexCount < 0 || p->vertexCount > 65535) fail("path 'vertexCount' is out of range");
      readVertices(p->vertexCount, floats(j, "vertices"), p->vertices, p->bones, "path");
      // The vertices come in groups of three per path point, so 6 is the smallest valid count and
      // 7 or 8 are rejected.
      if (p->vertexCount < 6 || p->vertexCount % 3 != 0)
        fail("a path needs three vertices per point and at least two points");
      for (float l : floats(j, "lengths")) p->lengths.push_back(l * _scale);
      // One length per curve: an open path of n points has n - 1 curves, a closed one n.
      const size_t curves = static_cast<size_t>(p->vertexCount / 3 - (p->closed ? 0 : 1));
      if (p->lengths.size() < curves)
        fail("path 'lengths' has " + std::to_string(p->lengths.size()) + " entries for " +
             std::to_string(curves) + " curves");
      return p;
    }
    fail("unknown attachment type '" + type + "'");
  }

  // Lets the caller create, name and return an attachment in one expression.
  static std::shared_ptr<Attachment> named(std::shared_ptr<Attachment> a, const std::string& name) {
    a->name = name;
    return a;
  }

  // Precomputes the four corners relative to the bone, together with their page positions, so that
  // the region's trimming and the attachment's own transform are dealt with once at load.
  void computeRegionCorners(RegionAttachment& a) const {
    const AtlasRegion& r = *a.region;
    // Attachment units per pixel of the untrimmed image. With width 100 and an original width of
    // 50, sx is 2.
    const float sx = a.width / r.originalWidth;
    const float sy = a.height / r.originalHeight;
    // The attachment size covers the untrimmed image centred on the origin, and the atlas holds
    // only a part of it. With width 100, sx 2, offsetX 5 and a region width of 40, left is -50 +
    // 10 = -40 and right is -40 + 80 = 40.
    const float left = -a.width / 2 + r.offsetX * sx;
    const float bottom = -a.height / 2 + r.offsetY * sy;
    const float right = left + static_cast<float>(r.width) * sx;
    const float top = bottom + static_cast<float>(r.height) * sy;
    const float rad = a.rotation * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Corner order is top left, top right, bottom right, bottom left, with y up. The uv array
    // below has to list the same corners in the same order.
    const float local[8] = {left, top, right, top, right, bottom, left, bottom};
    for (int i = 0; i < 4; ++i) {
      // Scale comes first, then rotation, then translation; another order would skew a rotated
      // region or move its centre.
      const float px = local[i * 2] * a.scaleX, py = local[i * 2 + 1] * a.scaleY;
      a.corners[i * 2] = px * cs - py * sn + a.x;
      a.corners[i * 2 + 1] = px * sn + py * cs + a.y;
    }
    // Here v runs down, so the top left corner is (0, 0) although its y is the larger one.
    // pagePoint turns these fractions of the region into page coordinates.
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) r.pagePoint(uv[i * 2], uv[i * 2 + 1], a.uvs[i * 2], a.uvs[i * 2 + 1]);
  }

  // Mesh UVs (0..1 over the original image, v down) to page pixels.
  void mapMeshUVs(MeshAttachment& m, const std::vector<float>& uvs) const {
    const AtlasRegion& r = *m.region;
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    // offsetY counts from the bottom, as in computeRegionCorners, but v counts from the top, so
    // the gap trimmed off at the top is needed. With original height 100, offsetY 10 and region
    // height 60 the gap is 30, and v 0.5 becomes (50 - 30) / 60, about 0.33 of the region.
    const float topGap = r.originalHeight - r.offsetY - h;
    // The result has the same layout as the input, two numbers per vertex, so the vertex index
    // works for both.
    m.uvs.resize(uvs.size());
    for (size_t i = 0; i + 1 < uvs.size(); i += 2) {
      const float pu = (uvs[i] * r.originalWidth - r.offsetX) / w;
      const float pv = (uvs[i + 1] * r.originalHeight - topGap) / h;
      r.pagePoint(pu, pv, m.uvs[i], m.uvs[i + 1]);
    }
  }

  // Unweighted: x, y per vertex (scaled). Weighted: per vertex [count, (bone, bindX, bindY,
  // weight) x count] into bones (count, indices...) and out (bindX, bindY, weight triples).
  void readVertices(int vertexCount, const std::vector<float>& vertices, std::vector<float>& out,
                    std::vector<int>& bones, const std::string& what) const {
    // The length alone tells the two forms apart. A weighted vertex takes at least 5 numbers (a
    // count and one group of 4), so a well-formed weighted list cannot have exactly 2 per vertex.
    // In the unweighted form bones stays empty.
    if (vertices.size() == static_cast<size_t>(vertexCount) * 2) {
      out = vertices;
      for (float& v : out) v *= _scale;
      return;
    }
    size_t i = 0;
    for (int v = 0; v < vertexCount; ++v) {
      if (i >= vertices.size()) fail("weighted " + what + " 'vertices' ends early");
      const int count = whole(vertices[i++], 0, 1 << 16, "a weighted vertex's bone count");
      // i already points past the count, so this checks that the whole group of influences is
      // present before it is read. A vertex bound to no bone is rejected too.
      if (count <= 0 || i + static_cast<size_t>(count) * 4 > vertices.size()) {
        fail("weighted " + what + " 'vertices' are malformed at vertex " + std::to_string(v));
      }
      bones.push_back(count);
      for (int k = 0; k < count; ++k) {
        // The lower limit is -1 instead of 0 so that -1 passes this test and gets the message
        // below, which names the index.
        const int bone = whole(vertices[i], -1, 1 << 16, "a weighted vertex's bone index");
        if (bone < 0 || bone >= static_cast<int>(_d._bones.size())) {
          fail("weighted " + what + " names bone index " + std::to_string(bone) + " that does not exist");
        }
        bones.push_back(bone);
        // Bind positions are lengths and are scaled, the weight is not. At scale 0.5 the input 1,
        // 3, 10, 20, 1 adds 1, 3 to bones and 5, 10, 1 to out.
        out.push_back(vertices[i + 1] * _scale);
        out.push_back(vertices[i + 2] * _scale);
        out.push_back(vertices[i + 3]);
        i += 4;
      }
    }
    // Leftover numbers mean that the counts and the list disagree, so the vertices read so far
    // cannot be relied on.
    if (i != vertices.size()) fail("weighted " + what + " 'vertices' has extra values");
  }

  void readMeshGeometry(MeshAttachment& m, const Json& j) {
    // The UV list defines the vertex count, so it is read first; the vertices, triangles and hull
    // are checked against that count.
    const std::vector<float> uvs = floats(j, "uvs");
    if (uvs.empty() || uvs.size() % 2 != 0) fail("mesh 'uvs' must hold x, y pairs");
    // Triangle indices are stored as uint16_t; with at most 65535 vertices the highest index is
    // 65534, which fits.
    if (uvs.size() / 2 > 65535) fail("mesh has more than 65535 vertices");
    m.vertexCount = static_cast<int>(uvs.size() / 2);
    readVertices(m.vertexCount, floats(j, "vertices"), m.vertices, m.bones, "mesh");
    const std::vector<float> triangles = floats(j, "triangles");
    if (triangles.size() % 3 != 0) fail("mesh 'triangles' is not a list of index triples");
    for (float t : triangles) {
      // Tested on the float before the cast, because a value outside the range of uint16_t must
      // not reach the conversion.
      if (t < 0 || t >= static_cast<float>(m.vertexCount)) fail("mesh triangle index out of range");
      m.triangles.push_back(static_cast<uint16_t>(t));
    }
    m.hullLength = whole(num(j, "hull", 0), 0, m.vertexCount * 2, "'hull'");
    mapMeshUVs(m, uvs);
    // Keeps the UVs as they were in the file. m.uvs now holds page pixels of this mesh's region,
    // which would be useless for a linked mesh drawn from a different region. An entry here also
    // marks the mesh as having its own geometry.
    _meshUVs[&m] = uvs;
  }

  void resolveLinkedMeshes() {
    for (const LinkedMesh& l : _linked) {
      // Brings back the place where the linked mesh was read, so that errors point to it and not
      // to the last skin.
      _where = l.where;
      const Skin* skin = _d.findSkin(l.parentSkin);
      if (!skin) fail("linked mesh names unknown skin '" + l.parentSkin + "'");
      const auto id = _d._attachmentIds.find(l.parent);
      // The parent is looked up in the linked mesh's own slot, but in the skin the record names,
      // which may be a different one.
      const Attachment* parent = id == _d._attachmentIds.end() ? nullptr : skin->find(l.slot, id->second);
      if (!parent || parent->type != AttachmentType::Mesh)
        fail("linked mesh parent '" + l.parent + "' is not a mesh");
      const auto& p = static_cast<const MeshAttachment&>(*parent);
      // Meshes read with their own geometry have an entry in _meshUVs. Requiring one rules out
      // chains of linked meshes, so the order of _linked does not matter: a parent is complete
      // before this loop starts.
      if (!_meshUVs.count(&p)) fail("linked mesh parent '" + l.parent + "' is itself linked");
      l.mesh->vertexCount = p.vertexCount;
      // The geometry is copied, so the linked mesh can be drawn without consulting its parent.
      // Vertices are already scaled and must not be scaled again.
      l.mesh->vertices = p.vertices;
      l.mesh->bones = p.bones;
      l.mesh->triangles = p.triangles;
      l.mesh->hullLength = p.hullLength;
      // The parent's file UVs are mapped through the linked mesh's own region, whose size,
      // trimming and page position may differ.
      mapMeshUVs(*l.mesh, _meshUVs[&p]);
      // Points to the parent when timelines are inherited and otherwise to the mesh itself, so it
      // is set in both cases. The parent is held by a skin of the same data.
      l.mesh->deformSource = l.inheritTimelines ? &p : l.mesh;
    }
  }

  void readEvents(const Json& root) {
    _where = "events";
    for (const auto& [name, je] : objectOrArray(root, "events", false).items()) {
      _where = "event '" + name + "'";
      EventData e;
      e.name = name;
      // These values double as defaults: readEventKeys falls back to them for whatever a key
      // leaves out.
      e.intValue = integer(je, "int", 0);
      e.floatValue = num(je, "float", 0);
      e.stringValue = str(je, "string");
      e.audioPath = str(je, "audio");
      e.volume = num(je, "volume", 1);
      e.balance = num(je, "balance", 0);
      _d._events.push_back(std::move(e));
    }
  }

  // ----- animations ----------------------------------------------------------------------------
  // Reads the curve of key `k` (to the next key) for `n` values into curves[k * n ...]. Bézier
  // control values are multiplied by valueScale.
  void readCurve(const Json& key, int n, float valueScale, std::vector<CurveSegment>& curves) const {
    const auto it = key.find("curve");
    const size_t base = curves.size();
    // The segments are added before the curve is looked at, so a key without a curve still takes n
    // places, left at their default. Otherwise the k * n indexing would shift for the keys that
    // follow.
    curves.resize(base + static_cast<size_t>(n));
    if (it == key.end() || it->is_null()) return;
    if (it->is_string()) {
      if (it->get<std::string>() != "stepped") fail("unknown curve '" + it->get<std::string>() + "'");
      // One word applies to the whole key, so its n values step together.
      for (int i = 0; i < n; ++i) curves[base + i].type = CurveType::Stepped;
      return;
    }
    // There is no shared form: two values need 8 numbers. Extra numbers are accepted and ignored.
    if (!it->is_array() || it->size() < static_cast<size_t>(4 * n)) {
      fail("a curve needs 4 numbers per value (" + std::to_string(4 * n) + ")");
    }
    // Value i owns the numbers 4i to 4i + 3. For a translate key, 0 to 3 describe x and 4 to 7
    // describe y.
    for (int i = 0; i < n; ++i) {
      CurveSegment& c = curves[base + i];
      const Json& a = *it;
      for (int k = 0; k < 4; ++k) {
        if (!a[4 * i + k].is_number()) fail("a curve holds a value that is not a number");
      }
      c.type = CurveType::Bezier;
      c.cx1 = a[4 * i].get<float>();
      // Of each control point only the second number is on the value axis and takes valueScale;
      // the first lies on the time axis and must stay unscaled.
      c.cy1 = a[4 * i + 1].get<float>() * valueScale;
      c.cx2 = a[4 * i + 2].get<float>();
      c.cy2 = a[4 * i + 3].get<float>() * valueScale;
    }
  }

  // Both arrays must have at least t.valueCount elements. Values are stored interleaved, so value
  // i of key k is at k * valueCount + i, the same position as its curve segment.
  void readCurveKeys(CurveTimeline& t, const Json& keys, const char* const* names, const float* defaults,
                     float valueScale) {
    if (!keys.is_array()) fail("keys are not an array");
    for (const Json& key : keys) {
      if (!key.is_object()) fail("a key is not an object");
      t.times.push_back(num(key, "time", 0));
      // Defaults are multiplied as well. For the bone timelines this has no effect, because the
      // scaled ones default to 0.
      for (int i = 0; i < t.valueCount; ++i) t.values.push_back(num(key, names[i], defaults[i]) * valueScale);
      readCurve(key, t.valueCount, valueScale, t.curves);
    }
    checkTimes(t);
  }

  void checkTimes(const Timeline& t) const {
    // Equal neighbours are allowed, so 0, 1, 1, 2 passes and 0, 2, 1 fails. A missing time counts
    // as 0 and thus fails after a key with a later time. Lists of zero or one key pass without a
    // comparison.
    for (size_t i = 1; i < t.times.size(); ++i) {
      if (t.times[i] < t.times[i - 1]) fail("key times are not in ascending order");
    }
  }

  void readColorKeys(SlotColorTimeline& t, const Json& keys) {
    if (!keys.is_array()) fail("keys are not an array");
    for (const Json& key : keys) {
      if (!key.is_object()) fail("a key is not an object");
      t.times.push_back(num(key, "time", 0));
      using K = SlotColorTimeline::Kind;
      if (t.kind == K::Alpha) {
        // An alpha key holds a plain number, not a colour string, so it bypasses the hex parser.
        t.values.push_back(num(key, "value", 1));
      } else {
        const bool twoColor = t.kind == K::Rgba2 || t.kind == K::Rgb2;
        const bool hasAlpha = t.kind == K::Rgba || t.kind == K::Rgba2;
        // The default is white with full alpha. It has 8 digits, and color reads just the first 6
        // of them for the kinds without alpha.
        const Color c = color(str(key, twoColor ? "light" : "color", "ffffffff"), hasAlpha);
        t.values.push_back(c.r);
        t.values.push_back(c.g);
        t.values.push_back(c.b);
        // The number of values per key depends on the kind: 3 for Rgb, 4 for Rgba, 6 for Rgb2, 7
        // for Rgba2. It has to agree with t.valueCount, which readCurve uses to place the
        // segments.
        if (hasAlpha) t.values.push_back(c.a);
        if (twoColor) {
          const Color d = color(str(key, "dark", "000000"), false);
          t.values.push_back(d.r);
          t.values.push_back(d.g);
          t.values.push_back(d.b);
        }
      }
      readCurve(key, t.valueCount, 1, t.curves);
    }
    checkTimes(t);
  }

  void readAnimations(const Json& root) {
    _where = "animations";
    for (const auto& [name, ja] : objectOrArray(root, "animations", false).items()) {
      _where = "animation '" + name + "'";
      if (!ja.is_object()) fail("is not an object");
      // The readers append to this one list, so their order below is also the order of the
      // timelines inside the Animation.
      std::vector<std::unique_ptr<Timeline>> timelines;
      readBoneTimelines(name, ja, timelines);
      readSlotTimelines(name, ja, timelines);
      readDeformTimelines(name, ja, timelines);
      readConstraintTimelines(name, ja, timelines);
      readDrawOrder(name, ja, timelines);
      readEventKeys(name, ja, timelines);
      // The animation lasts until its last key of any kind, also of timelines we read but do
      // not apply (physics constraints): it loops at the length the editor gave it.
      float duration = latestKeyTime(ja);
      for (const auto& t : timelines) duration = std::max(duration, t->lastKeyTime());
      _d._animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
    }
  }

  // The latest "time" of any key (an object in an array) anywhere below `j`; 0 when none.
  float latestKeyTime(const Json& j) const {
    float latest = 0;
    if (j.is_array()) {
      for (const Json& v : j) {
        // Time is taken from objects that sit directly in an array, since that is the shape of a
        // key. Nested lists, such as the offsets of a draw order key, are searched too.
        if (v.is_object()) latest = std::max(latest, num(v, "time", 0));
        if (v.is_structured()) latest = std::max(latest, latestKeyTime(v));
      }
    } else if (j.is_object()) {
      // The object's own "time" entry is not read here, so a bone that happens to be called "time"
      // is searched like other names and not mistaken for a number.
      for (const Json& v : j)
        if (v.is_structured()) latest = std::max(latest, latestKeyTime(v));
    }
    return latest;
  }

  void readBoneTimelines(const std::string& anim, const Json& ja,
                         std::vector<std::unique_ptr<Timeline>>& out) {
    using K = BoneTimeline::Kind;
    static const char* const kValue[] = {"value"};
    static const char* const kXY[] = {"x", "y"};
    static const float kZero[] = {0, 0};
    static const float kOne[] = {1, 1};
    for (const auto& [boneName, jt] : objectOrArray(ja, "bones", false).items()) {
      _where = "animation '" + anim + "', bone '" + boneName + "'";
      const int bone = boneIndex(boneName);
      if (!jt.is_object()) fail("is not an object");
      for (const auto& [type, keys] : jt.items()) {
        _where = "animation '" + anim + "', bone '" + boneName + "', timeline '" + type + "'";
        // One row per timeline type: its kind, the JSON keys of its values, their defaults, and
        // whether the values are lengths. A new type needs a row whose names and defaults cover
        // the timeline's valueCount.
        struct TimelineShape {
          const char* name;
          K kind;
          const char* const* names;
          const float* defaults;
          bool scaled;
        };
        // Scale values default to 1 because they are factors, the others to 0. The translations
        // are the only rows marked as scaled, since rotation and shear are angles.
        static const TimelineShape shapes[] = {
            {"rotate", K::Rotate, kValue, kZero, false},
            {"translate", K::Translate, kXY, kZero, true},
            {"translatex", K::TranslateX, kValue, kZero, true},
            {"translatey", K::TranslateY, kValue, kZero, true},
            {"scale", K::Scale, kXY, kOne, false},
            {"scalex", K::ScaleX, kValue, kOne, false},
            {"scaley", K::ScaleY, kValue, kOne, false},
            {"shear", K::Shear, kXY, kZero, false},
            {"shearx", K::ShearX, kValue, kZero, false},
            {"sheary", K::ShearY, kValue, kZero, false},
        };
        const TimelineShape* shape = nullptr;
        for (const TimelineShape& s : shapes)
          if (type == s.name) shape = &s;
        if (!shape) fail("unknown bone timeline type");
        auto t = std::make_unique<BoneTimeline>(shape->kind, bone);
        // Rotation keys may use "angle" in place of "value". The first key decides for the whole
        // timeline; if it has neither, "value" is assumed. The checks before keys[0] are needed
        // because its type is not yet known.
        if (shape->kind == K::Rotate && keys.is_array() && !keys.empty() && keys[0].is_object() &&
            !keys[0].contains("value") && keys[0].contains("angle")) {
          static const char* const kAngle[] = {"angle"};
          readCurveKeys(*t, keys, kAngle, kZero, 1);
        } else {
          readCurveKeys(*t, keys, shape->names, shape->defaults, shape->scaled ? _scale : 1);
        }
        out.push_back(std::move(t));
      }
    }
  }

  void readSlotTimelines(const std::string& anim, const Json& ja,
                         std::vector<std::unique_ptr<Timeline>>& out) {
    for (const auto& [slotName, jt] : objectOrArray(ja, "slots", false).items()) {
      _where = "animation '" + anim + "', slot '" + slotName + "'";
      const int slot = slotIndex(slotName);
      if (!jt.is_object()) fail("is not an object");
      for (const auto& [type, keys] : jt.items()) {
        _where = "animation '" + anim + "', slot '" + slotName + "', timeline '" + type + "'";
        if (type == "attachment") {
          if (!keys.is_array()) fail("keys are not an array");
          auto t = std::make_unique<AttachmentTimeline>(slot);
          for (const Json& key : keys) {
            if (!key.is_object()) fail("a key is not an object");
            t->times.push_back(num(key, "time", 0));
            const std::string n = str(key, "name");
            // A missing, null or empty name is stored as -1 and so differs from a real id, which
            // starts at 0. Other names are interned even if no skin has defined them.
            t->names.push_back(n.empty() ? -1 : intern(n));
          }
          checkTimes(*t);
          out.push_back(std::move(t));
        } else if (type == "rgba" || type == "color" || type == "rgb" || type == "alpha") {
          // "color" is handled exactly like "rgba" and ends in the last branch.
          const auto kind = type == "rgb"     ? SlotColorTimeline::Kind::Rgb
                            : type == "alpha" ? SlotColorTimeline::Kind::Alpha
                                              : SlotColorTimeline::Kind::Rgba;
          auto t = std::make_unique<SlotColorTimeline>(kind, slot);
          readColorKeys(*t, keys);
          out.push_back(std::move(t));
        } else if (type == "rgba2" || type == "rgb2") {
          auto t = std::make_unique<SlotColorTimeline>(
              type == "rgba2" ? SlotColorTimeline::Kind::Rgba2 : SlotColorTimeline::Kind::Rgb2, slot);
          readColorKeys(*t, keys);
          out.push_back(std::move(t));
        } else {
          fail("unknown slot timeline type");
        }
      }
    }
  }

  void readConstraintTimelines(const std::string& anim, const Json& ja,
                               std::vector<std::unique_ptr<Timeline>>& out) {
    for (const auto& [name, keys] : objectOrArray(ja, "ik", false).items()) {
      _where = "animation '" + anim + "', IK constraint '" + name + "'";
      const IkConstraintData* c = _d.findIkConstraint(name);
      if (!c) fail("unknown IK constraint");
      if (!keys.is_array()) fail("keys are not an array");
      // The constraints lie in one vector, so subtracting its start from the found pointer gives
      // the index. The path and transform readers below do the same.
      auto t = std::make_unique<IkConstraintTimeline>(static_cast<int>(c - _d._ik.data()));
      for (const Json& key : keys) {
        if (!key.is_object()) fail("a key is not an object");
        t->times.push_back(num(key, "time", 0));
        // Two interpolated values are stored per key, mix then softness. The bend, compress and
        // stretch settings go into lists of their own with one entry per key, so they share the
        // index of times.
        t->values.push_back(num(key, "mix", 1));
        t->values.push_back(num(key, "softness", 0) * _scale);
        t->bendDirections.push_back(boolean(key, "bendPositive", true) ? 1 : -1);
        t->compress.push_back(boolean(key, "compress", false));
        t->stretch.push_back(boolean(key, "stretch", false));
        // Read with scale 1 because the mix curve must not be scaled; the softness curve is the
        // second segment just added, which is why back() finds it.
        readCurve(key, 2, 1, t->curves);
        CurveSegment& soft = t->curves.back();  // softness is a length
        soft.cy1 *= _scale;
        soft.cy2 *= _scale;
      }
      checkTimes(*t);
      out.push_back(std::move(t));
    }
    for (const auto& [name, jc] : objectOrArray(ja, "path", false).items()) {
      _where = "animation '" + anim + "', path constraint '" + name + "'";
      const PathConstraintData* c = _d.findPathConstraint(name);
      if (!c) fail("unknown path constraint");
      if (!jc.is_object()) fail("is not an object");
      const int index = static_cast<int>(c - _d._path.data());
      for (const auto& [type, keys] : jc.items()) {
        using K = PathConstraintTimeline::Kind;
        // Unknown types fall through to Mix here and are rejected by the next line, so kind can be
        // trusted after that.
        const K kind = type == "position" ? K::Position : type == "spacing" ? K::Spacing : K::Mix;
        if (type != "position" && type != "spacing" && type != "mix") fail("unknown timeline '" + type + "'");
        if (!keys.is_array()) fail("keys are not an array");
        auto t = std::make_unique<PathConstraintTimeline>(kind, index);
        // Depends on the constraint's own modes: the same position keys are scaled for a fixed
        // position and left alone for a percent one. The curve values further down must use the
        // same factor as the key values.
        const float valueScale = kind == K::Position  ? positionScale(*c)
                                 : kind == K::Spacing ? spacingScale(*c)
                                                      : 1;
        for (const Json& key : keys) {
          if (!key.is_object()) fail("a key is not an object");
          t->times.push_back(num(key, "time", 0));
          if (kind == K::Mix) {
            const float rotate = num(key, "mixRotate", num(key, "rotateMix", 1));
            const float x = num(key, "mixX", num(key, "translateMix", 1));
            // Three values per key in this order: rotate, x, y. An absent mixY takes the x already
            // resolved, including a value that came from translateMix.
            for (float v : {rotate, x, num(key, "mixY", x)}) t->values.push_back(v);
          } else {
            t->values.push_back(num(key, "value", 0) * valueScale);
          }
          readCurve(key, t->valueCount, valueScale, t->curves);
        }
        checkTimes(*t);
        out.push_back(std::move(t));
      }
    }
    for (const auto& [name, keys] : objectOrArray(ja, "transform", false).items()) {
      _where = "animation '" + anim + "', transform constraint '" + name + "'";
      const TransformConstraintData* c = _d.findTransformConstraint(name);
      if (!c) fail("unknown transform constraint");
      if (!keys.is_array()) fail("keys are not an array");
      auto t = std::make_unique<TransformConstraintTimeline>(static_cast<int>(c - _d._transform.data()));
      for (const Json& key : keys) {
        if (!key.is_object()) fail("a key is not an object");
        t->times.push_back(num(key, "time", 0));
        const float rotate = num(key, "mixRotate", num(key, "rotateMix", 1));
        const float x = num(key, "mixX", num(key, "translateMix", 1));
        // y follows x and scaleY follows scaleX when absent. A key with mixRotate 0 and mixX 0.5
        // is stored as 0, 0.5, 0.5, 1, 1, 1.
        const float y = num(key, "mixY", x);
        const float scaleX = num(key, "mixScaleX", num(key, "scaleMix", 1));
        const float scaleY = num(key, "mixScaleY", scaleX);
        const float shearY = num(key, "mixShearY", num(key, "shearMix", 1));
        for (float v : {rotate, x, y, scaleX, scaleY, shearY}) t->values.push_back(v);
        // The 6 must match the number of values pushed just above, otherwise curve segments and
        // values no longer line up.
        readCurve(key, 6, 1, t->curves);
      }
      checkTimes(*t);
      out.push_back(std::move(t));
    }
  }

  void readDeformKeys(const std::string& skinName, const std::string& slotName, const std::string& attName,
                      const Json& keys, std::vector<std::unique_ptr<Timeline>>& out) {
    const Skin* skin = _d.findSkin(skinName);
    if (!skin) fail("unknown skin '" + skinName + "'");
    const int slot = slotIndex(slotName);
    const auto id = _d._attachmentIds.find(attName);
    // An unknown name is not interned: a deform needs an attachment that exists in this skin and
    // slot, so a new id could not match.
    const Attachment* a = id == _d._attachmentIds.end() ? nullptr : skin->find(slot, id->second);
    if (!a) fail("unknown attachment '" + attName + "'");
    if (!hasVertices(a->type)) fail("attachment '" + attName + "' has no vertices to deform");
    // The downcast relies on the hasVertices test just before it, so the two must stay together.
    const auto* attachment = static_cast<const VertexAttachment*>(a);
    if (!keys.is_array()) fail("deform keys are not an array");
    auto t = std::make_unique<DeformTimeline>(slot, attachment);
    const size_t n = static_cast<size_t>(attachment->deformLength());
    for (const Json& key : keys) {
      if (!key.is_object()) fail("a key is not an object");
      t->times.push_back(num(key, "time", 0));
      // A key lists one run of changed numbers; it is widened to the full length with zeros so
      // that keys can be combined index by index. With n 8, offset 2, vertices 1 and 3 and scale
      // 0.5 the result is 0, 0, 0.5, 1.5, 0, 0, 0, 0.
      std::vector<float> offsets(n, 0.0f);
      const std::vector<float> given = floats(key, "vertices");
      // The upper limit keeps start small, so the sum on the next line cannot wrap around.
      const size_t start = static_cast<size_t>(whole(num(key, "offset", 0), 0, 1 << 24, "'offset'"));
      if (start + given.size() > n) fail("deform key has more vertices than the attachment");
      for (size_t i = 0; i < given.size(); ++i) offsets[start + i] = given[i] * _scale;
      t->offsets.push_back(std::move(offsets));
      // The offsets of a key share a single curve, so n is 1 here, however many numbers the key
      // holds.
      readCurve(key, 1, 1, t->curves);
    }
    checkTimes(*t);
    out.push_back(std::move(t));
  }

  void readDeformTimelines(const std::string& anim, const Json& ja,
                           std::vector<std::unique_ptr<Timeline>>& out) {
    // Current form: attachments → skin → slot → attachment → { deform: keys }.
    for (const auto& [skinName, js] : objectOrArray(ja, "attachments", false).items()) {
      for (const auto& [slotName, jslot] : js.items()) {
        for (const auto& [attName, jatt] : jslot.items()) {
          _where = "animation '" + anim + "', deform of '" + skinName + "/" + slotName + "/" + attName + "'";
          if (!jatt.is_object()) fail("is not an object");
          for (const auto& [type, keys] : jatt.items()) {
            // Other timeline types of an attachment are passed over without an error. Their keys
            // still count toward the animation's duration through latestKeyTime.
            if (type == "deform") readDeformKeys(skinName, slotName, attName, keys, out);
          }
        }
      }
    }
    // Older form: deform → skin → slot → attachment → keys.
    for (const auto& [skinName, js] : objectOrArray(ja, "deform", false).items()) {
      for (const auto& [slotName, jslot] : js.items()) {
        for (const auto& [attName, keys] : jslot.items()) {
          _where = "animation '" + anim + "', deform of '" + skinName + "/" + slotName + "/" + attName + "'";
          // This form has the keys directly under the attachment, one level higher than above;
          // from here on both forms are treated alike.
          readDeformKeys(skinName, slotName, attName, keys, out);
        }
      }
    }
  }

  void readDrawOrder(const std::string& anim, const Json& ja, std::vector<std::unique_ptr<Timeline>>& out) {
    // Both spellings are accepted; if the file has both, "drawOrder" is used and the other is
    // ignored.
    const char* key = ja.contains("drawOrder") ? "drawOrder" : "draworder";
    _where = "animation '" + anim + "', draw order";
    const Json& keys = objectOrArray(ja, key, true);
    if (keys.empty()) return;
    auto t = std::make_unique<DrawOrderTimeline>();
    const int n = static_cast<int>(_d._slots.size());
    for (const Json& k : keys) {
      if (!k.is_object()) fail("a key is not an object");
      t->times.push_back(num(k, "time", 0));
      const Json& offsets = objectOrArray(k, "offsets", true);
      if (offsets.empty()) {
        // A key without offsets moves nothing. It is stored as an empty vector instead of a list
        // from 0 to n - 1, and it still needs an entry to keep orders in step with times.
        t->orders.emplace_back();
        continue;
      }
      std::vector<std::pair<int, int>> moves;
      for (const Json& o : offsets)
        moves.emplace_back(slotIndex(str(o, "slot")),
                           whole(num(o, "offset", 0), -n, n, "a draw order offset"));
      // Sorted by slot, because the sweep below goes through the slots once in ascending order,
      // while the file may list them in another.
      std::sort(moves.begin(), moves.end());
      // order[i] is the slot drawn at position i, and -1 marks a free position. With 4 slots and
      // slot 0 moved by +2, the sweep sets order[2] = 0 and leaves 1, 2, 3 in unchanged; filling
      // then gives 1, 2, 0, 3.
      std::vector<int> order(n, -1), unchanged;
      int original = 0;
      for (const auto& [slot, offset] : moves) {
        while (original < slot) unchanged.push_back(original++);
        // At this point original has caught up with the slot being moved, so this is its setup
        // position plus the offset. A target already taken by another moved slot is an error.
        const int to = original + offset;
        if (to < 0 || to >= n || order[to] != -1)
          fail("a draw order offset moves a slot out of range or onto another");
        order[to] = original++;
      }
      while (original < n) unchanged.push_back(original++);
      // Free positions are filled from the back with the last remaining slot, so the slots that
      // did not move keep their order among themselves.
      for (int i = n - 1; i >= 0; --i) {
        if (order[i] == -1) {
          order[i] = unchanged.back();
          unchanged.pop_back();
        }
      }
      t->orders.push_back(std::move(order));
    }
    checkTimes(*t);
    out.push_back(std::move(t));
  }

  void readEventKeys(const std::string& anim, const Json& ja, std::vector<std::unique_ptr<Timeline>>& out) {
    _where = "animation '" + anim + "', events";
    const Json& keys = objectOrArray(ja, "events", true);
    if (keys.empty()) return;
    auto t = std::make_unique<EventTimeline>();
    for (const Json& k : keys) {
      if (!k.is_object()) fail("a key is not an object");
      const std::string name = str(k, "name");
      const EventData* data = _d.findEvent(name);
      if (!data) fail("unknown event '" + name + "'");
      Event e;
      // Points into _events and is valid as long as the skeleton data lives and that list does not
      // change.
      e.data = data;
      e.time = num(k, "time", 0);
      e.intValue = k.contains("int") ? integer(k, "int", 0) : data->intValue;
      // A key overrides individual fields and inherits the rest: if the event has volume 0.5 and
      // the key gives just "float", the stored volume is 0.5.
      e.floatValue = num(k, "float", data->floatValue);
      e.stringValue = str(k, "string", data->stringValue);
      e.volume = num(k, "volume", data->volume);
      e.balance = num(k, "balance", data->balance);
      t->times.push_back(e.time);
      t->events.push_back(std::move(e));
    }
    checkTimes(*t);
    out.push_back(std::move(t));
  }

  // What resolveLinkedMeshes needs to finish one linked mesh after the skins are read. The mesh
  // pointer does not own; the skin that received the attachment holds it.
  struct LinkedMesh {
    MeshAttachment* mesh;
    std::string skin;
    int slot;
    std::string parentSkin;
    std::string parent;
    bool inheritTimelines;
    std::string where;
  };

  // A reference, so the data must outlive the reader; parse ensures this by creating the data
  // first.
  SkeletonData& _d;
  float _scale;
  // The element being read, for messages only. Methods set it before they can fail, so a new
  // section has to set it as well or its errors will name the previous one.
  std::string _where;
  std::vector<LinkedMesh> _linked;
  // File UVs by mesh address. The addresses stay valid because the skins hold the meshes through
  // shared pointers.
  std::map<const MeshAttachment*, std::vector<float>> _meshUVs;
};

std::shared_ptr<const SkeletonData> SkeletonData::parse(std::string_view json, const std::string& fileName,
                                                        std::shared_ptr<const Atlas> atlas, float scale) {
  auto data = std::make_shared<SkeletonData>();
  // The file name and atlas must be in place before the reader runs: fail uses the first and
  // region the second.
  data->_fileName = fileName;
  data->_atlas = std::move(atlas);
  Json root;
  try {
    root = Json::parse(json.begin(), json.end());
  } catch (const Json::exception& e) {
    // Library exceptions are turned into SkeletonError, so callers have one type to catch for bad
    // input.
    throw SkeletonError(fileName + ": malformed JSON: " + e.what());
  }
  SkeletonJsonReader reader(*data, scale);
  // Covers library errors from content the typed helpers did not check. A SkeletonError thrown by
  // the reader is not a Json::exception and passes through unchanged.
  try {
    reader.read(root);
  } catch (const Json::exception& e) {
    throw SkeletonError(fileName + ": unexpected JSON content: " + e.what());
  }
  return data;
}

std::shared_ptr<const SkeletonData> SkeletonData::load(const std::string& jsonPath,
                                                       std::shared_ptr<const Atlas> atlas, float scale) {
  const std::optional<std::string> text = readFileText(jsonPath);
  // An unreadable file gives an empty optional and is reported here; an empty file goes on to
  // parse and fails there as malformed JSON.
  if (!text) throw SkeletonError(jsonPath + ": cannot read the skeleton file");
  return parse(*text, jsonPath, std::move(atlas), scale);
}

// A linear search that returns null when nothing matches. The pointer goes into the vector, so it
// may dangle once another bone is added; the reader copies the index out before it stores the next
// one.
const BoneData* SkeletonData::findBone(std::string_view name) const {
  for (const BoneData& b : _bones)
    if (b.name == name) return &b;
  return nullptr;
}

const SlotData* SkeletonData::findSlot(std::string_view name) const {
  for (const SlotData& s : _slots)
    if (s.name == name) return &s;
  return nullptr;
}

// Skins are separate heap objects, so unlike a bone pointer the result survives growth of the
// list.
const Skin* SkeletonData::findSkin(std::string_view name) const {
  for (const auto& s : _skins)
    if (s->name() == name) return s.get();
  return nullptr;
}

const Animation* SkeletonData::findAnimation(std::string_view name) const {
  for (const auto& a : _animations)
    if (a->name() == name) return a.get();
  return nullptr;
}

// The result lies inside _ik, and the timeline reader subtracts the start of that vector from it
// to get the index. Moving the constraints to another container would break that.
const IkConstraintData* SkeletonData::findIkConstraint(std::string_view name) const {
  for (const IkConstraintData& c : _ik)
    if (c.name == name) return &c;
  return nullptr;
}

const TransformConstraintData* SkeletonData::findTransformConstraint(std::string_view name) const {
  for (const TransformConstraintData& c : _transform)
    if (c.name == name) return &c;
  return nullptr;
}

const PathConstraintData* SkeletonData::findPathConstraint(std::string_view name) const {
  for (const PathConstraintData& c : _path)
    if (c.name == name) return &c;
  return nullptr;
}

const EventData* SkeletonData::findEvent(std::string_view name) const {
  for (const EventData& e : _events)
    if (e.name == name) return &e;
  return nullptr;
}

// Unlike intern, this does not create an id; -1 means that neither a slot, a skin nor an
// attachment key has used the name.
int SkeletonData::findAttachmentName(std::string_view name) const {
  const auto it = _attachmentIds.find(std::string(name));
  return it == _attachmentIds.end() ? -1 : it->second;
}

void Bounds::include(float px, float py) {
  // The first point replaces the empty box instead of extending it, since otherwise the old origin
  // would become part of the result.
  if (empty()) {
    x = px;
    y = py;
    width = 0;
    height = 0;
    return;
  }
  // The far edges are taken before x and y move, because they depend on the old corner. A box from
  // x 0 with width 10 that takes in -5 keeps its right edge at 10 and gets x -5 and width 15.
  const float right = std::max(x + width, px), top = std::max(y + height, py);
  x = std::min(x, px);
  y = std::min(y, py);
  width = right - x;
  height = top - y;
}

}  // namespace fluzz::skeleton
