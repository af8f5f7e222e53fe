#pragma once

// A renderer-independent list of what a posed skeleton draws, back to front: textured triangles
// with a page, a blend mode and a tint. Positions are in skeleton world space (y up); uvs are
// page pixel positions (y down). Reuse one DrawList per drawable: clear() keeps its buffers, so
// building it every frame does not allocate once it has grown.

#include <cstdint>
#include <vector>

#include "skeleton/skeleton.h"

namespace fluzz::skeleton {

struct DrawCommand {
  int page = 0;
  BlendMode blend = BlendMode::Normal;
  Color color;  // skeleton × slot × attachment colour, not premultiplied
  // The slot's dark colour (two-colour tint; alpha unused): where the texture is dark the result
  // moves towards it. Black = plain tinting.
  Color dark = {0, 0, 0, 1};
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  uint32_t firstIndex = 0;  // indices are relative to firstVertex
  uint32_t indexCount = 0;
  // True for region attachments: 4 vertices top-left, top-right, bottom-right, bottom-left of
  // the packed image (an affine map of a page rectangle).
  bool quad = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // world-space box of the vertices
};

class DrawList {
 public:
  void clear();
  // Box of all commands (empty when there are none).
  Bounds bounds() const;
  // A 64-bit digest of everything drawn (vertices, uvs, indices, pages, blends, colours): two
  // lists with the same stamp draw the same picture, so a pose that did not change since the
  // last frame need not be drawn again.
  uint64_t stamp() const;
  // Whether the two lists draw the same triangles of the same pages with the same blends and
  // colours, wherever their vertices lie (so a caller may weigh how far they moved).
  bool sameButPositions(const DrawList& other) const;

  std::vector<float> positions;  // x, y per vertex
  std::vector<float> uvs;        // page pixel x, y per vertex
  std::vector<uint16_t> indices;
  std::vector<DrawCommand> commands;
};

// Appends the skeleton's visible region and mesh attachments, in draw order. Uses the current
// world transforms (call Skeleton::updateWorldTransform first).
void buildDrawList(const Skeleton& skeleton, DrawList& out);

// Appends the world positions (x, y pairs) of a region or vertex attachment shown on `slot`;
// returns the number of vertices (0 for other attachments).
int computeWorldVertices(const Skeleton& skeleton, const Slot& slot, const Attachment& attachment,
                         std::vector<float>& out);

}  // namespace fluzz::skeleton
