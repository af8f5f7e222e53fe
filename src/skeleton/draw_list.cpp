/*
 * Turns a posed skeleton into flat arrays of positions, texture coordinates and indices, with a
 * command for each slot that draws something. buildDrawList walks the slots in draw order and has
 * computeWorldVertices append each shape's corners, so the bones' world transforms must be up to
 * date before it runs. Both only append, so a list that is reused has to be cleared first. The
 * digest, comparison and bounds read the finished list, and animationBounds runs the same path
 * over sampled poses, caching the united box under a mutex.
 */
#include "skeleton/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

void DrawList::clear() {
  positions.clear();
  uvs.clear();
  indices.clear();
  commands.clear();
}

// Unites the boxes stored in the commands instead of rescanning the positions; a list without
// commands gives a default Bounds.
Bounds DrawList::bounds() const {
  Bounds b;
  for (const DrawCommand& c : commands) {
    b.include(c.minX, c.minY);
    b.include(c.maxX, c.maxY);
  }
  return b;
}

namespace {

// Mixes 64-bit words into a running digest (a multiply–xor–rotate per word).
struct Digest {
  uint64_t h = 0x9e3779b97f4a7c15u;
  void word(uint64_t w) {
    h ^= w * 0xff51afd7ed558ccdu;
    // A multiplication carries bits only upwards, so the rotation brings high bits back down
    // before the next word is mixed in.
    h = (h << 27 | h >> 37) * 0xc4ceb9fe1a85ec53u;
  }
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      word(w);
    }
    // The last 0 to 7 bytes are padded with zeros, and the size tells padding from data: the
    // indices {1, 2} and {1, 2, 0} give the same tail word but sizes 4 and 6.
    uint64_t tail = 0;
    if (size > i) std::memcpy(&tail, p + i, size - i);  // an empty list may have no storage at all
    word(tail);
    word(size);
  }
  void color(const Color& c) {
    float f[4] = {c.r, c.g, c.b, c.a};
    bytes(f, sizeof f);
  }
};

}  // namespace

uint64_t DrawList::stamp() const {
  Digest d;
  d.bytes(positions.data(), positions.size() * sizeof(float));
  d.bytes(uvs.data(), uvs.size() * sizeof(float));
  d.bytes(indices.data(), indices.size() * sizeof(uint16_t));
  for (const DrawCommand& c : commands) {
    // Two 32-bit values share one word: page 2 with blend value 1 gives 0x200000001. Casting the
    // lower half to unsigned keeps a sign extension out of the upper half.
    d.word(static_cast<uint64_t>(c.page) << 32 | static_cast<uint32_t>(c.blend));
    d.word(static_cast<uint64_t>(c.firstVertex) << 32 | c.vertexCount);
    d.word(static_cast<uint64_t>(c.firstIndex) << 32 | c.indexCount);
    d.color(c.color);
    d.color(c.dark);
  }
  return d.h;
}

// Only the number of positions has to match, not their values. The commands' boxes are left out of
// the comparison because they follow from the positions.
bool DrawList::sameButPositions(const DrawList& other) const {
  if (positions.size() != other.positions.size() || commands.size() != other.commands.size() ||
      uvs != other.uvs || indices != other.indices)
    return false;
  for (size_t i = 0; i < commands.size(); ++i) {
    const DrawCommand &a = commands[i], &b = other.commands[i];
    if (a.page != b.page || a.blend != b.blend || !(a.color == b.color) || !(a.dark == b.dark) ||
        a.firstVertex != b.firstVertex || a.vertexCount != b.vertexCount || a.firstIndex != b.firstIndex ||
        a.indexCount != b.indexCount || a.quad != b.quad)
      return false;
  }
  return true;
}

namespace {

// World positions of `count` vertices fixed to `bone` (x, y each) or, when `bones` is not empty,
// weighted over several bones (see VertexAttachment); deform offsets are added when they fit.
void appendWorldVertices(const Skeleton& skeleton, const Bone& bone, int count,
                         const std::vector<float>& vertices, const std::vector<int>& bones,
                         const std::vector<float>& deform, size_t deformLength, std::vector<float>& out) {
  if (count <= 0) return;
  // Offsets of any other length are ignored as a whole, which keeps the deform indexing below in
  // range.
  const bool deformed = !deform.empty() && deform.size() == deformLength;
  const size_t first = out.size();
  out.resize(first + static_cast<size_t>(count) * 2);
  // Taken after the resize, which may move the storage; nothing grows the vector again while this
  // pointer is in use.
  float* o = out.data() + first;
  if (bones.empty()) {
    // (The matrix in locals: the stores through `o` could otherwise alias the bone.)
    const float a = bone.a, b = bone.b, c = bone.c, d = bone.d, x = bone.worldX, y = bone.worldY;
    for (int v = 0; v < count; ++v) {
      float lx = vertices[v * 2], ly = vertices[v * 2 + 1];
      if (deformed) {
        lx += deform[v * 2];
        ly += deform[v * 2 + 1];
      }
      o[v * 2] = a * lx + b * ly + x;
      o[v * 2 + 1] = c * lx + d * ly + y;
    }
    return;
  }
  const auto& all = skeleton.bones();
  // `bones` holds a count and then that many bone indices per vertex, while `vertices` holds x, y,
  // weight per influence. With bones {2, 0, 3, 1, 5}, vertex 0 blends bones 0 and 3 from
  // vertices[0..5] and vertex 1 follows bone 5 from vertices[6..8]. So bi moves one step further
  // than wi for each vertex.
  size_t bi = 0, wi = 0;
  for (int v = 0; v < count; ++v) {
    const int n = bones[bi++];
    float wx = 0, wy = 0;
    for (int k = 0; k < n; ++k, ++bi, ++wi) {
      const Bone& b = all[static_cast<size_t>(bones[bi])];
      float bx = vertices[wi * 3], by = vertices[wi * 3 + 1];
      const float w = vertices[wi * 3 + 2];
      // Weighted offsets come per influence, not per vertex, and are added in the bone's own space
      // before its matrix applies.
      if (deformed) {
        bx += deform[wi * 2];
        by += deform[wi * 2 + 1];
      }
      wx += (b.a * bx + b.b * by + b.worldX) * w;
      wy += (b.c * bx + b.d * by + b.worldY) * w;
    }
    o[v * 2] = wx;
    o[v * 2 + 1] = wy;
  }
}

}  // namespace

// Returns the number of vertices appended, two floats each; a type without vertices appends
// nothing and returns 0. Slot deform offsets affect vertex attachments only, not regions.
int computeWorldVertices(const Skeleton& skeleton, const Slot& slot, const Attachment& attachment,
                         std::vector<float>& out) {
  const Bone& bone = slot.bone();
  if (attachment.type == AttachmentType::Region) {
    const auto& r = static_cast<const RegionAttachment&>(attachment);
    for (int i = 0; i < 4; ++i) {
      const float lx = r.corners[i * 2], ly = r.corners[i * 2 + 1];
      out.push_back(bone.a * lx + bone.b * ly + bone.worldX);
      out.push_back(bone.c * lx + bone.d * ly + bone.worldY);
    }
    return 4;
  }
  if (!hasVertices(attachment.type)) return 0;
  const auto& v = static_cast<const VertexAttachment&>(attachment);
  appendWorldVertices(skeleton, bone, v.vertexCount, v.vertices, v.bones, slot.deform,
                      static_cast<size_t>(v.deformLength()), out);
  return v.vertexCount;
}

void buildDrawList(const Skeleton& skeleton, DrawList& out) {
  // Two triangles sharing the diagonal from corner 0 to corner 2. Indices are copied unshifted, so
  // they count from the command's firstVertex, not from the start of the list.
  static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
  for (const Slot* slot : skeleton.drawOrder()) {
    const Attachment* a = slot->attachment();
    if (!a) continue;
    const AtlasRegion* region = nullptr;
    Color tint;
    if (a->type == AttachmentType::Region) {
      region = static_cast<const RegionAttachment*>(a)->region;
      tint = static_cast<const RegionAttachment*>(a)->color;
    } else if (a->type == AttachmentType::Mesh) {
      region = static_cast<const MeshAttachment*>(a)->region;
      tint = static_cast<const MeshAttachment*>(a)->color;
    } else {
      continue;
    }
    DrawCommand cmd;
    cmd.color = {skeleton.color.r * slot->color.r * tint.r, skeleton.color.g * slot->color.g * tint.g,
                 skeleton.color.b * slot->color.b * tint.b, skeleton.color.a * slot->color.a * tint.a};
    // Tested before anything is appended, so an invisible slot leaves no stray vertices behind.
    if (cmd.color.a <= 0) continue;
    cmd.dark = slot->darkColor;
    cmd.page = region->page;
    cmd.blend = slot->data().blend;
    cmd.firstVertex = static_cast<uint32_t>(out.positions.size() / 2);
    cmd.firstIndex = static_cast<uint32_t>(out.indices.size());
    const int n = computeWorldVertices(skeleton, *slot, *a, out.positions);
    cmd.vertexCount = static_cast<uint32_t>(n);
    if (a->type == AttachmentType::Region) {
      const auto& r = static_cast<const RegionAttachment&>(*a);
      out.uvs.insert(out.uvs.end(), r.uvs, r.uvs + 8);
      out.indices.insert(out.indices.end(), kQuadIndices, kQuadIndices + 6);
      cmd.quad = true;
    } else {
      const auto& m = static_cast<const MeshAttachment&>(*a);
      out.uvs.insert(out.uvs.end(), m.uvs.begin(), m.uvs.end());
      out.indices.insert(out.indices.end(), m.triangles.begin(), m.triangles.end());
    }
    cmd.indexCount = static_cast<uint32_t>(out.indices.size()) - cmd.firstIndex;
    // Fetched only now, since appending the vertices may have moved the array.
    const float* p = out.positions.data() + static_cast<size_t>(cmd.firstVertex) * 2;
    cmd.minX = cmd.maxX = p[0];
    cmd.minY = cmd.maxY = p[1];
    for (int i = 1; i < n; ++i) {
      cmd.minX = std::min(cmd.minX, p[i * 2]);
      cmd.maxX = std::max(cmd.maxX, p[i * 2]);
      cmd.minY = std::min(cmd.minY, p[i * 2 + 1]);
      cmd.maxY = std::max(cmd.maxY, p[i * 2 + 1]);
    }
    out.commands.push_back(cmd);
  }
}

Bounds SkeletonData::animationBounds(std::string_view skinName, std::string_view animationName,
                                     float step) const {
  const Animation* animation = findAnimation(animationName);
  if (!animation)
    throw SkeletonError(_fileName + ": no animation named '" + std::string(animationName) + "'");
  {
    // Held for the lookup only, so other callers don't wait while poses are sampled. Two threads
    // may then compute the same box; emplace keeps the one stored first.
    std::lock_guard lock(_boundsMutex);
    const auto it = _boundsCache.find(std::pair(std::string(skinName), std::string(animationName)));
    if (it != _boundsCache.end()) return it->second;
  }
  // A skeleton that shares this data without owning it (the data outlives the call).
  Skeleton skeleton(std::shared_ptr<const SkeletonData>(std::shared_ptr<const SkeletonData>(), this));
  if (const Skin* skin = findSkin(skinName)) skeleton.setSkin(skin);
  Bounds box;
  DrawList list;
  const float duration = animation->duration();
  const float dt = step > 0 ? step : 0.1f;
  for (float t = 0;; t += dt) {
    // Clamping makes the final pose a sample too: duration 0.25 with step 0.1 samples 0, 0.1, 0.2
    // and 0.25. A duration of 0 gives a single sample.
    const float time = std::min(t, duration);
    // Each sample starts from the setup pose, so values left by the previous one can't leak into
    // it.
    skeleton.setToSetupPose();
    animation->apply(skeleton, -1, time, false, 1, nullptr);
    skeleton.updateWorldTransform();
    list.clear();
    buildDrawList(skeleton, list);
    const Bounds b = list.bounds();
    // A pose that draws nothing must not add its placeholder box to the union.
    if (!b.empty()) {
      box.include(b.x, b.y);
      box.include(b.x + b.width, b.y + b.height);
    }
    if (time >= duration) break;
  }
  std::lock_guard lock(_boundsMutex);
  _boundsCache.emplace(std::pair(std::string(skinName), std::string(animationName)), box);
  return box;
}

}  // namespace fluzz::skeleton
