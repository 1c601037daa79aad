// The 2D polygon collider's geometry: outline minus holes to triangles. Clipper does the
// difference (robust when a hole crosses the outline), the GLU tessellator turns the
// resulting contours into triangles; neither needs a GL context.
#include <GL/glu.h>
#include <clipper.hpp>

#include <algorithm>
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

ClipperLib::Path toClipper(const std::vector<Vec2>& pts) {
    ClipperLib::Path out;
    out.reserve(pts.size());
    for (Vec2 p : pts)
        out.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kClipScale)),
                       static_cast<ClipperLib::cInt>(std::llround(p.y * kClipScale))});
    return out;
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

namespace {

// Appends the triangles of one set of contours (non-zero winding).
bool tessellate(const ClipperLib::Paths& contours, Tessellation& tess) {
    std::size_t pointCount = 0;
    for (const auto& path : contours) pointCount += path.size();
    if (pointCount == 0) return true;
    // Every crossing of two edges may add a vertex; a generous bound keeps the pointers
    // that GLU holds during this polygon stable.
    tess.vertices.reserve(tess.vertices.size() + pointCount * 4 + 64);

    GLUtesselator* t = gluNewTess();
    if (!t) return false;
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&onBegin));
    gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&onEnd));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&onEdgeFlag));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&onVertex));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&onCombine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&onError));
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(t, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(t, &tess);
    for (const auto& path : contours) {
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
    return !tess.failed && tess.indices.size() % 3 == 0;
}

ClipperLib::Paths clip(const ClipperLib::Paths& subject, const ClipperLib::Paths& by,
                       ClipperLib::ClipType type) {
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(by, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

ClipperLib::IntRect boundsOf(const ClipperLib::Paths& paths) {
    ClipperLib::IntRect r{0, 0, 0, 0};
    bool first = true;
    for (const auto& path : paths)
        for (const auto& p : path) {
            if (first) {
                r = {p.X, p.Y, p.X, p.Y};
                first = false;
            }
            r.left = std::min(r.left, p.X);
            r.right = std::max(r.right, p.X);
            r.top = std::min(r.top, p.Y);
            r.bottom = std::max(r.bottom, p.Y);
        }
    return r;
}

ClipperLib::Path rect(ClipperLib::cInt x0, ClipperLib::cInt y0, ClipperLib::cInt x1,
                      ClipperLib::cInt y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace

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
    const ClipperLib::Paths outline{toClipper(local(paths_[0]))};
    ClipperLib::Paths holes;
    for (std::size_t i = 1; i < paths_.size(); ++i)
        if (paths_[i].size() >= 3) holes.push_back(toClipper(local(paths_[i])));

    Tessellation tess;
    bool ok = true;
    if (holes.empty()) {
        ok = tessellate(clip(outline, {}, ClipperLib::ctUnion), tess);
    } else {
        // The holes are cut out of a window around them only; the rest of the outline is
        // split into bands around the window. A body then meets a few well-shaped
        // triangles instead of slivers fanning from the holes to the far corners.
        const ClipperLib::IntRect o = boundsOf(outline);
        const ClipperLib::IntRect h = boundsOf(holes);
        const ClipperLib::cInt margin = std::max<ClipperLib::cInt>(
            static_cast<ClipperLib::cInt>(kClipScale), std::max(h.right - h.left, h.bottom - h.top) / 2);
        const ClipperLib::cInt x0 = h.left - margin, x1 = h.right + margin;
        const ClipperLib::cInt y0 = h.top - margin, y1 = h.bottom + margin;
        const ClipperLib::cInt X0 = std::min(o.left, x0) - 1, X1 = std::max(o.right, x1) + 1;
        const ClipperLib::cInt Y0 = std::min(o.top, y0) - 1, Y1 = std::max(o.bottom, y1) + 1;
        const ClipperLib::Path bands[] = {rect(X0, Y0, X1, y0), rect(X0, y1, X1, Y1),
                                          rect(X0, y0, x0, y1), rect(x1, y0, X1, y1)};
        for (const auto& band : bands)
            ok = ok && tessellate(clip(outline, {band}, ClipperLib::ctIntersection), tess);
        ClipperLib::Paths window = clip(outline, {rect(x0, y0, x1, y1)}, ClipperLib::ctIntersection);
        ok = ok && tessellate(clip(window, holes, ClipperLib::ctDifference), tess);
    }
    if (!ok) return mesh;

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
