#pragma once
// Which triangles of a mesh may be culled when they face away from the camera.
//
// Meshes come with either winding: a shape's triangles may be wound with their geometric
// normal (cross(b - a, c - a)) pointing out of it or into it, and flat pieces (a ground
// quad, a disc) have no inside at all. A triangle may only be culled when it belongs to a
// closed surface: then the faces turned away from the eye are hidden behind the ones
// turned towards it. This finds the closed, consistently wound pieces of a run of
// triangles (triangles joined by edges, vertices compared by position) and rewinds each
// one so that its triangles' normals point out of it; the stored vertex normals, and so the
// light, are left alone.
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace pg::render {

// Reorders the `count` indices from `first` (whole triangles): the triangles of closed
// pieces first, each wound outwards, then the others in their order. Returns how many of
// the indices are the closed pieces' (a multiple of 3).
std::uint32_t orderForFaceCulling(std::vector<std::uint32_t>& indices, std::uint32_t first,
                                  std::uint32_t count, const std::vector<Vec3>& positions);

}  // namespace pg::render
