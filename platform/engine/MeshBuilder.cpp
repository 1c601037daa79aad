/*
 * Builds one mesh by breaking each primitive into flat-shaded triangles. The shape methods compute
 * corners and pass them to tri(), which appends vertices, normals, colours and indices, widens the
 * bounds and counts the indices into the last sub-mesh. Shapes therefore belong to whichever
 * sub-mesh was started last, and call order decides the material slot. Corner order matters
 * throughout, because the normal is derived from it.
 */
#include "platform/engine/MeshBuilder.h"

#include <cmath>

namespace pg {

MeshBuilder::MeshBuilder(std::string name) : mesh_(std::make_shared<Mesh>()) {
    mesh_->name = std::move(name);
    mesh_->subMeshes.push_back({0, 0});
}

// An empty last sub-mesh is reused, so calling this before any shape, or twice in a row, does not
// leave an unused material slot.
MeshBuilder& MeshBuilder::subMesh() {
    auto first = static_cast<std::uint32_t>(mesh_->indices.size());
    if (mesh_->subMeshes.back().indexCount == 0)
        mesh_->subMeshes.back().firstIndex = first;
    else
        mesh_->subMeshes.push_back({first, 0});
    return *this;
}

// Flat-shaded triangle whose normal is cross(b - a, c - a): every primitive lists its
// corners so that it faces away from the shape's inside (light falls on the outside). The
// renderer orders closed pieces for face culling itself, from their geometry.
void MeshBuilder::tri(Vec3 a, Vec3 b, Vec3 c, Color color) {
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // A triangle without area has no direction to normalise; the upward normal avoids dividing by
    // zero.
    n = len > 0 ? n / len : Vec3(0, 1, 0);
    // Corners are not shared between triangles, since each needs its own flat normal: a box takes
    // 12 triangles and 36 vertices.
    auto base = static_cast<std::uint32_t>(mesh_->positions.size());
    for (Vec3 p : {a, b, c}) {
        mesh_->positions.push_back(p);
        mesh_->normals.push_back(n);
        mesh_->colors.push_back(color);
        mesh_->boundsMin = glm::min(mesh_->boundsMin, p);
        mesh_->boundsMax = glm::max(mesh_->boundsMax, p);
    }
    mesh_->indices.insert(mesh_->indices.end(), {base, base + 1, base + 2});
    mesh_->subMeshes.back().indexCount += 3;
}

MeshBuilder& MeshBuilder::box(Vec3 c, Vec3 s, Color color, Quat r) {
    Vec3 h = s * 0.5f;
    // Bits 0, 1 and 2 of a corner's number choose the + side in x, y and z: corner 5 (binary 101)
    // lies at +x, -y, +z. The face lists below rely on this numbering, and reversing one would
    // turn its normal inwards.
    Vec3 v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = c + r * Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    auto face = [&](int a, int b, int cc, int d) {
        tri(v[a], v[b], v[cc], color);
        tri(v[a], v[cc], v[d], color);
    };
    face(0, 2, 3, 1);  // -z
    face(4, 5, 7, 6);  // +z
    face(0, 4, 6, 2);  // -x
    face(1, 3, 7, 5);  // +x
    face(0, 1, 5, 4);  // -y
    face(2, 6, 7, 3);  // +y
    return *this;
}

// Side i spans the angles k * i to k * (i + 1), measured from +z towards +x, so with 4 sides the
// first runs from +z to +x. The position is the middle of the bottom, not of the whole shape.
MeshBuilder& MeshBuilder::cylinder(Vec3 b, float radius, float height, int sides, Color color,
                                   float topRadius) {
    if (topRadius < 0) topRadius = radius;
    const float k = 6.2831853f / static_cast<float>(sides);
    for (int i = 0; i < sides; ++i) {
        float a0 = k * i, a1 = k * (i + 1);
        Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        Vec3 p0 = b + d0 * radius, p1 = b + d1 * radius;
        Vec3 q0 = b + Vec3(0, height, 0) + d0 * topRadius;
        Vec3 q1 = b + Vec3(0, height, 0) + d1 * topRadius;
        tri(p0, q1, q0, color);
        if (topRadius > 0) tri(p0, p1, q1, color);
        tri(b, p1, p0, color);                                          // bottom
        if (topRadius > 0) tri(b + Vec3(0, height, 0), q0, q1, color);  // top
    }
    return *this;
}

MeshBuilder& MeshBuilder::sphere(Vec3 c, float radius, int rings, int segments, Color color) {
    auto at = [&](int ring, int seg) {
        float th = 3.14159265f * static_cast<float>(ring) / rings;
        float ph = 6.2831853f * static_cast<float>(seg) / segments;
        return c + radius *
                       Vec3(std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            Vec3 a = at(r, s), b2 = at(r + 1, s), c2 = at(r + 1, s + 1), d = at(r, s + 1);
            // Ring 0 is the top pole, where a and d coincide, and the last ring ends at the bottom
            // pole, where b2 and c2 do. Each cell there gets one triangle instead of two: 4 rings
            // of 8 segments give 48, not 64.
            if (r != 0) tri(a, c2, d, color);
            if (r != rings - 1) tri(a, b2, c2, color);
        }
    return *this;
}

// The size's y runs along z here, and the corner order makes the normal point to +y.
MeshBuilder& MeshBuilder::quad(Vec3 c, Vec2 s, Color color) {
    Vec3 a = c + Vec3(-s.x / 2, 0, -s.y / 2), b = c + Vec3(s.x / 2, 0, -s.y / 2);
    Vec3 d = c + Vec3(-s.x / 2, 0, s.y / 2), e = c + Vec3(s.x / 2, 0, s.y / 2);
    tri(a, d, e, color);
    tri(a, e, b, color);
    return *this;
}

MeshBuilder& MeshBuilder::panel(Vec3 c, Vec2 s, Color color) {
    Vec3 a = c + Vec3(-s.x / 2, -s.y / 2, 0), b = c + Vec3(s.x / 2, -s.y / 2, 0);
    Vec3 d = c + Vec3(-s.x / 2, s.y / 2, 0), e = c + Vec3(s.x / 2, s.y / 2, 0);
    tri(a, b, e, color);
    tri(a, e, d, color);
    return *this;
}

MeshBuilder& MeshBuilder::gem(Vec3 c, float radius, float height, Color color) {
    Vec3 top = c + Vec3(0, height * 0.5f, 0), bottom = c - Vec3(0, height * 0.5f, 0);
    const int sides = 6;
    for (int i = 0; i < sides; ++i) {
        float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
        Vec3 p0 = c + radius * Vec3(std::sin(a0), 0, std::cos(a0));
        Vec3 p1 = c + radius * Vec3(std::sin(a1), 0, std::cos(a1));
        // Alternate upper faces are brightened by a quarter, capped at 1 (0.9 becomes 1, not
        // 1.125), so that the facets stand out; the lower ones are darkened. Alpha stays as given.
        Color lit = (i % 2) ? color : Color(glm::min(Vec3(color) * 1.25f, Vec3(1.0f)), color.a);
        tri(top, p0, p1, lit);
        tri(bottom, p1, p0, color * Color(0.8f, 0.8f, 0.8f, 1.0f));
    }
    return *this;
}

MeshBuilder& MeshBuilder::distant(std::shared_ptr<const Mesh> standIn, float beyond) {
    mesh_->distant = std::move(standIn);
    mesh_->distantBeyond = beyond;
    return *this;
}

MeshBuilder& MeshBuilder::coarse(std::shared_ptr<const Mesh> standIn, float beyond) {
    mesh_->coarse = std::move(standIn);
    mesh_->distantBeyond = beyond;
    return *this;
}

// Hands out the builder's own mesh, not a copy, so finish adding shapes before sharing it.
std::shared_ptr<const Mesh> MeshBuilder::build() {
    return mesh_;
}

}  // namespace pg
