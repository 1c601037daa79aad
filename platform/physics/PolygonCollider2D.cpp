// The 2D polygon collider's geometry: outline minus holes to triangles. Clipper does the
// difference (robust when a hole crosses the outline), the GLU tessellator turns the
// resulting contours into triangles; neither needs a GL context.
#include <GL/glu.h>
#include <clipper.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace pg {

namespace {

constexpr double kClipScale = 10000.0;  // Clipper works on integers: 0.1 mm steps

struct Tessellation {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::uint32_t> indices;
    bool failed = false;
};

void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEnd(void*) {}
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}  // its presence keeps the output to triangles
void GLAPIENTRY onVertex(void* vertex, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->indices.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(vertex)));
}
void GLAPIENTRY onCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    // `vertices` was reserved with room for every combine, so earlier pointers stay valid.
    if (t->vertices.size() == t->vertices.capacity()) {
        t->failed = true;
        *out = nullptr;
        return;
    }
    t->vertices.push_back({coords[0], coords[1], coords[2]});
    *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->vertices.size() - 1));
}
void GLAPIENTRY onError(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

// Beyond this (a million kilometres) a point is no geometry of ours: a body thrown away by
// runaway values. Clipper would throw on it, and the integer conversion is undefined.
constexpr double kMaxCoordinate = 1e9;

bool toClipper(const std::vector<Vec2>& pts, ClipperLib::Path& out) {
    out.clear();
    out.reserve(pts.size());
    for (Vec2 p : pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kMaxCoordinate ||
            std::abs(p.y) > kMaxCoordinate)
            return false;
        out.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kClipScale)),
                       static_cast<ClipperLib::cInt>(std::llround(p.y * kClipScale))});
    }
    return true;
}

}  // namespace

void PolygonCollider2D::setPathCount(int n) { paths_.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }

void PolygonCollider2D::setPath(int i, std::vector<Vec2> points) {
    if (i < 0) return;
    if (static_cast<std::size_t>(i) >= paths_.size()) paths_.resize(static_cast<std::size_t>(i) + 1);
    paths_[static_cast<std::size_t>(i)] = std::move(points);
}

Vec3 PolygonCollider2D::pointToWorld(Vec2 p) const {
    return transform().transformPoint(Vec3(p + offset, 0.0f));
}

std::shared_ptr<Mesh> PolygonCollider2D::createMesh(bool useBodyPosition,
                                                    bool useBodyRotation) const {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "PolygonCollider2D";
    mesh->subMeshes.push_back({0, 0});
    if (paths_.empty() || paths_[0].size() < 3) return mesh;

    // Geometry in the collider's own plane, with its offset and its object's scale.
    const Vec3 scale = transform().lossyScale();
    auto local = [&](const std::vector<Vec2>& path) {
        std::vector<Vec2> out;
        out.reserve(path.size());
        for (Vec2 p : path) out.push_back((p + offset) * Vec2(scale.x, scale.y));
        return out;
    };

    // Geometry that cannot be clipped leaves the collider without triangles.
    ClipperLib::Clipper clipper;
    ClipperLib::Path path;
    if (!toClipper(local(paths_[0]), path)) return mesh;
    ClipperLib::Paths solution;
    try {
        clipper.AddPath(path, ClipperLib::ptSubject, true);
        for (std::size_t i = 1; i < paths_.size(); ++i) {
            if (paths_[i].size() < 3) continue;
            if (!toClipper(local(paths_[i]), path)) return mesh;
            clipper.AddPath(path, ClipperLib::ptClip, true);
        }
        clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException&) {
        return mesh;
    }

    Tessellation tess;
    std::size_t pointCount = 0;
    for (const auto& path : solution) pointCount += path.size();
    if (pointCount == 0) return mesh;
    // Every crossing of two edges may add a vertex; a generous bound keeps pointers stable.
    tess.vertices.reserve(pointCount * 4 + 64);

    GLUtesselator* t = gluNewTess();
    if (!t) return mesh;
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&onBegin));
    gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&onEnd));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&onEdgeFlag));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&onVertex));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&onCombine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&onError));
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(t, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(t, &tess);
    for (const auto& path : solution) {
        gluTessBeginContour(t);
        for (const auto& p : path) {
            tess.vertices.push_back({static_cast<double>(p.X) / kClipScale,
                                     static_cast<double>(p.Y) / kClipScale, 0.0});
            std::size_t idx = tess.vertices.size() - 1;
            gluTessVertex(t, tess.vertices[idx].data(),
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(idx)));
        }
        gluTessEndContour(t);
    }
    gluTessEndPolygon(t);
    gluDeleteTess(t);
    if (tess.failed || tess.indices.size() % 3 != 0) return mesh;

    const Quat rot = useBodyRotation ? transform().rotation() : identityQuat();
    const Vec3 pos = useBodyPosition ? transform().position() : Vec3(0.0f);
    const Vec3 normal = rot * Vec3(0.0f, 0.0f, 1.0f);
    mesh->positions.reserve(tess.vertices.size());
    for (const auto& v : tess.vertices) {
        Vec3 p = pos + rot * Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), 0.0f);
        mesh->positions.push_back(p);
        mesh->normals.push_back(normal);
        if (mesh->positions.size() == 1) {
            mesh->boundsMin = mesh->boundsMax = p;
        } else {
            mesh->boundsMin = glm::min(mesh->boundsMin, p);
            mesh->boundsMax = glm::max(mesh->boundsMax, p);
        }
    }
    mesh->indices = std::move(tess.indices);
    mesh->subMeshes[0].indexCount = static_cast<std::uint32_t>(mesh->indices.size());
    return mesh;
}

}  // namespace pg
