// The 2D polygon collider's geometry: outline minus holes to triangles. The common case,
// a convex outline with holes well inside it (the ground with the hole, rebuilt at every
// fixed step), is cut by ear clipping in kept buffers and allocates nothing once warm.
// Anything else goes to Clipper for the difference (robust when a hole crosses the
// outline) and to the GLU tessellator for the triangles; neither needs a GL context.
#include <GL/glu.h>
#include <clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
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


// --- Ear clipping of a convex outline with holes inside it --------------------------

// Points on Clipper's integer grid, so that both paths give the same vertices and every
// predicate below is exact.
struct IPt {
    std::int64_t x, y;
    bool operator==(const IPt&) const = default;
};
__extension__ typedef __int128 Wide;

std::int64_t cross(const IPt& o, const IPt& a, const IPt& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
int sign(std::int64_t v) { return (v > 0) - (v < 0); }

IPt onGrid(Vec2 p) {
    return {static_cast<std::int64_t>(std::llround(p.x * kClipScale)),
            static_cast<std::int64_t>(std::llround(p.y * kClipScale))};
}

bool segmentsMeet(const IPt& a, const IPt& b, const IPt& c, const IPt& d) {
    auto onSegment = [](const IPt& p, const IPt& q, const IPt& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    const int d1 = sign(cross(c, d, a)), d2 = sign(cross(c, d, b));
    const int d3 = sign(cross(a, b, c)), d4 = sign(cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
           (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

// Kept from call to call (one set per thread).
struct EarClipper {
    std::vector<IPt> pts;                  // outline, then every hole
    std::vector<std::uint32_t> holeStart;  // first point of each hole; one past the last too
    std::vector<std::uint32_t> holeOrder;
    std::vector<std::uint32_t> ring;       // the outline with every hole bridged in
    std::vector<std::uint32_t> bridged;
    std::vector<std::uint32_t> triangles;  // three indices into `pts` each, counter-clockwise

    static constexpr std::size_t kMaxPoints = 512;  // beyond this the general path is as good

    // Appends the path's grid points without repeats; false when fewer than three remain.
    bool addPath(const std::vector<Vec2>& path, Vec2 offset, Vec2 scale) {
        const std::size_t first = pts.size();
        for (Vec2 p : path) {
            const IPt q = onGrid((p + offset) * scale);
            if (pts.size() > first && pts.back() == q) continue;
            pts.push_back(q);
        }
        while (pts.size() - first > 1 && pts.back() == pts[first]) pts.pop_back();
        return pts.size() - first >= 3;
    }

    // Twice the signed area of points [first, last).
    std::int64_t area2(std::size_t first, std::size_t last) const {
        std::int64_t a = 0;
        for (std::size_t i = first; i < last; ++i) {
            const IPt& p = pts[i];
            const IPt& q = pts[i + 1 == last ? first : i + 1];
            a += p.x * q.y - q.x * p.y;
        }
        return a;
    }

    // Makes every turn of [first, last) go one way (counter-clockwise when `ccw`) and
    // checks that no turn is straight; false when the path is not a proper polygon.
    bool orient(std::size_t first, std::size_t last, bool ccw) {
        const std::int64_t a = area2(first, last);
        if (a == 0) return false;
        if ((a > 0) != ccw) std::reverse(pts.begin() + static_cast<std::ptrdiff_t>(first),
                                         pts.begin() + static_cast<std::ptrdiff_t>(last));
        return true;
    }

    bool convex(std::size_t first, std::size_t last) const {
        const std::size_t n = last - first;
        for (std::size_t i = 0; i < n; ++i)
            if (cross(pts[first + (i + n - 1) % n], pts[first + i], pts[first + (i + 1) % n]) <= 0)
                return false;
        return true;
    }

    bool simple(std::size_t first, std::size_t last) const {
        const std::size_t n = last - first;
        for (std::size_t i = 0; i < n; ++i) {
            if (cross(pts[first + (i + n - 1) % n], pts[first + i], pts[first + (i + 1) % n]) == 0)
                return false;
            for (std::size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;  // neighbours through the wrap
                if (segmentsMeet(pts[first + i], pts[first + (i + 1) % n], pts[first + j],
                                 pts[first + (j + 1) % n]))
                    return false;
            }
        }
        return true;
    }

    bool strictlyInsideOutline(const IPt& p, std::size_t outline) const {
        for (std::size_t i = 0; i < outline; ++i)
            if (cross(pts[i], pts[(i + 1) % outline], p) <= 0) return false;
        return true;
    }

    // Joins hole `h` (clockwise) into the ring through a vertex of the ring that its
    // rightmost vertex sees (the classic bridge of ear clipping with holes).
    bool bridge(std::uint32_t h) {
        const std::uint32_t first = holeStart[h], last = holeStart[h + 1];
        std::uint32_t m = first;
        for (std::uint32_t i = first; i < last; ++i)
            if (pts[i].x > pts[m].x) m = i;
        const IPt M = pts[m];
        // Nearest crossing of the ray from M towards +x with a ring edge: x = ax + num/den.
        const std::size_t n = ring.size();
        std::size_t best = n;
        Wide bestNum = 0, bestDen = 1;
        std::int64_t bestAx = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const IPt& a = pts[ring[k]];
            const IPt& b = pts[ring[(k + 1) % n]];
            // Edges going up across the ray's line: the ring is counter-clockwise (inside on
            // the left of every edge), so the ray leaves the inside through one of those.
            if (!(a.y <= M.y && b.y >= M.y && a.y != b.y)) continue;
            Wide num = static_cast<Wide>(M.y - a.y) * (b.x - a.x);
            Wide den = b.y - a.y;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            // x - M.x = (a.x - M.x) + num / den, must be >= 0.
            const Wide rel = static_cast<Wide>(a.x - M.x) * den + num;
            if (rel < 0) continue;
            if (best == n ||
                rel * bestDen < (static_cast<Wide>(bestAx - M.x) * bestDen + bestNum) * den) {
                best = k;
                bestNum = num;
                bestDen = den;
                bestAx = a.x;
            }
        }
        if (best == n) return false;
        const std::uint32_t ia = ring[best], ib = ring[(best + 1) % n];
        const IPt &A = pts[ia], &B = pts[ib];
        std::size_t pos;  // ring position of the vertex to bridge to
        if (A.y == M.y)
            pos = best;
        else if (B.y == M.y)
            pos = (best + 1) % n;
        else {
            pos = A.x > B.x ? best : (best + 1) % n;
            const IPt P = pts[ring[pos]];
            // A reflex ring vertex inside the triangle M, I, P hides P: take the one at the
            // smallest angle from the ray instead.
            const int sideI = -sign(P.y - M.y);  // side of the ray's point I from M->P
            const int sideM = sign(cross(A, B, M));
            std::size_t chosen = pos;
            for (std::size_t k = 0; k < n; ++k) {
                const IPt& R = pts[ring[k]];
                if (k == pos || R == P) continue;
                if (cross(pts[ring[(k + n - 1) % n]], R, pts[ring[(k + 1) % n]]) >= 0) continue;
                if (sign(R.y - M.y) != sign(P.y - M.y) && R.y != M.y) continue;
                const int s1 = sign(cross(M, P, R));
                if (s1 != 0 && s1 != sideI) continue;
                const int s2 = sign(cross(A, B, R));
                if (s2 != 0 && s2 != sideM) continue;
                if (R.x <= M.x) continue;
                const IPt C = pts[ring[chosen]];
                const Wide lhs = static_cast<Wide>(std::abs(R.y - M.y)) * (C.x - M.x);
                const Wide rhs = static_cast<Wide>(std::abs(C.y - M.y)) * (R.x - M.x);
                if (chosen == pos || lhs < rhs || (lhs == rhs && R.x < C.x)) chosen = k;
            }
            pos = chosen;
        }
        bridged.clear();
        bridged.insert(bridged.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(pos) + 1);
        for (std::uint32_t i = 0; i <= last - first; ++i)
            bridged.push_back(first + (m - first + i) % (last - first));
        bridged.push_back(ring[pos]);
        bridged.insert(bridged.end(), ring.begin() + static_cast<std::ptrdiff_t>(pos) + 1, ring.end());
        ring.swap(bridged);
        return true;
    }

    bool isEar(std::size_t i) const {
        const std::size_t n = ring.size();
        const IPt& a = pts[ring[(i + n - 1) % n]];
        const IPt& b = pts[ring[i]];
        const IPt& c = pts[ring[(i + 1) % n]];
        if (cross(a, b, c) <= 0) return false;
        for (std::size_t k = 0; k < n; ++k) {
            const IPt& p = pts[ring[k]];
            if (p == a || p == b || p == c) continue;
            // Only reflex vertices can lie in an ear; one on its border blocks it too.
            if (cross(pts[ring[(k + n - 1) % n]], p, pts[ring[(k + 1) % n]]) > 0) continue;
            if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) return false;
        }
        return true;
    }

    // Outline (path 0) minus holes (later paths), when the outline is convex and every hole
    // is a proper polygon strictly inside it, clear of the others. False: not that case (or
    // the triangles do not add up), use the general path.
    bool run(const std::vector<std::vector<Vec2>>& paths, Vec2 offset, Vec2 scale) {
        pts.clear();
        holeStart.clear();
        triangles.clear();
        if (!addPath(paths[0], offset, scale)) return false;
        const std::size_t outline = pts.size();
        if (!orient(0, outline, true) || !convex(0, outline)) return false;
        std::int64_t expected = area2(0, outline);
        for (std::size_t i = 1; i < paths.size(); ++i) {
            if (paths[i].size() < 3) continue;
            const std::size_t first = pts.size();
            if (!addPath(paths[i], offset, scale)) return false;
            if (!orient(first, pts.size(), false) || !simple(first, pts.size())) return false;
            for (std::size_t k = first; k < pts.size(); ++k)
                if (!strictlyInsideOutline(pts[k], outline)) return false;
            expected += area2(first, pts.size());
            holeStart.push_back(static_cast<std::uint32_t>(first));
        }
        if (pts.size() > kMaxPoints) return false;
        const std::size_t holes = holeStart.size();
        holeStart.push_back(static_cast<std::uint32_t>(pts.size()));
        // Holes must keep clear of one another: their boxes may not touch.
        auto box = [&](std::size_t h, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                       std::int64_t& y1) {
            x0 = x1 = pts[holeStart[h]].x;
            y0 = y1 = pts[holeStart[h]].y;
            for (std::uint32_t k = holeStart[h]; k < holeStart[h + 1]; ++k) {
                x0 = std::min(x0, pts[k].x);
                x1 = std::max(x1, pts[k].x);
                y0 = std::min(y0, pts[k].y);
                y1 = std::max(y1, pts[k].y);
            }
        };
        for (std::size_t a = 0; a < holes; ++a)
            for (std::size_t b = a + 1; b < holes; ++b) {
                std::int64_t ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
                box(a, ax0, ay0, ax1, ay1);
                box(b, bx0, by0, bx1, by1);
                if (ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1) return false;
            }

        ring.clear();
        for (std::uint32_t i = 0; i < outline; ++i) ring.push_back(i);
        // Rightmost holes first, so that every bridge runs clear of the holes still out.
        holeOrder.clear();
        for (std::uint32_t h = 0; h < holes; ++h) holeOrder.push_back(h);
        auto maxX = [&](std::uint32_t h) {
            std::int64_t x = pts[holeStart[h]].x;
            for (std::uint32_t k = holeStart[h]; k < holeStart[h + 1]; ++k) x = std::max(x, pts[k].x);
            return x;
        };
        std::sort(holeOrder.begin(), holeOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
            const std::int64_t xa = maxX(a), xb = maxX(b);
            return xa != xb ? xa > xb : a < b;
        });
        for (std::uint32_t h : holeOrder)
            if (!bridge(h)) return false;

        std::int64_t total = 0;
        std::size_t i = 0, misses = 0;
        while (ring.size() > 3) {
            if (misses > ring.size()) return false;  // no ear left: not a polygon after all
            if (i >= ring.size()) i = 0;
            if (!isEar(i)) {
                ++i;
                ++misses;
                continue;
            }
            const std::size_t n = ring.size();
            const std::uint32_t a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            triangles.insert(triangles.end(), {a, b, c});
            total += cross(pts[a], pts[b], pts[c]);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            if (i > 0) --i;
            misses = 0;
        }
        const std::int64_t last = cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]);
        if (last <= 0) return false;
        triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
        total += last;
        return total == expected;
    }
};

thread_local EarClipper t_earClipper;

// Storage of the meshes made here: the blocks of meshes that have gone are kept (a few)
// and given to the next ones, so that a mesh rebuilt every step costs no allocation.
class MeshBlocks {
public:
    static MeshBlocks& instance() {
        static MeshBlocks* blocks = new MeshBlocks();  // never destroyed: meshes may outlive statics
        return *blocks;
    }
    void* take(std::size_t size) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (size == size_ && count_ > 0) return free_[--count_];
        }
        return ::operator new(size);
    }
    void give(void* p, std::size_t size) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (size_ == 0) size_ = size;
            if (size == size_ && count_ < free_.size()) {
                free_[count_++] = p;
                return;
            }
        }
        ::operator delete(p);
    }

private:
    std::mutex mutex_;
    std::size_t size_ = 0;
    std::array<void*, 4> free_{};
    std::size_t count_ = 0;
};

template <class T>
struct MeshAllocator {
    using value_type = T;
    MeshAllocator() = default;
    template <class U>
    MeshAllocator(const MeshAllocator<U>&) {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(MeshBlocks::instance().take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { MeshBlocks::instance().give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const MeshAllocator<U>&) const {
        return true;
    }
};

// A new, empty mesh that takes over the buffers of `recycle` (left empty) when given.
std::shared_ptr<Mesh> newMesh(Mesh* recycle) {
    auto mesh = std::allocate_shared<Mesh>(MeshAllocator<Mesh>());
    if (recycle) {
        auto take = [](auto& to, auto& from) {
            from.clear();
            to.swap(from);
        };
        take(mesh->name, recycle->name);
        take(mesh->positions, recycle->positions);
        take(mesh->normals, recycle->normals);
        take(mesh->colors, recycle->colors);
        take(mesh->indices, recycle->indices);
        take(mesh->subMeshes, recycle->subMeshes);
    }
    return mesh;
}
}  // namespace

void PolygonCollider2D::setPathCount(int n) { paths_.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }

void PolygonCollider2D::setPath(int i, std::vector<Vec2> points) {
    if (i < 0) return;
    if (static_cast<std::size_t>(i) >= paths_.size()) paths_.resize(static_cast<std::size_t>(i) + 1);
    paths_[static_cast<std::size_t>(i)] = std::move(points);
}

void PolygonCollider2D::setPath(int i, std::span<const Vec2> points) {
    if (i < 0) return;
    if (static_cast<std::size_t>(i) >= paths_.size()) paths_.resize(static_cast<std::size_t>(i) + 1);
    paths_[static_cast<std::size_t>(i)].assign(points.begin(), points.end());
}

Vec3 PolygonCollider2D::pointToWorld(Vec2 p) const {
    return transform().transformPoint(Vec3(p + offset, 0.0f));
}

std::shared_ptr<Mesh> PolygonCollider2D::createMesh(bool useBodyPosition, bool useBodyRotation,
                                                    Mesh* recycle) const {
    auto mesh = newMesh(recycle);
    mesh->name = "PolygonCollider2D";
    mesh->subMeshes.push_back({0, 0});
    if (paths_.empty() || paths_[0].size() < 3) return mesh;

    // Geometry in the collider's own plane, with its offset and its object's scale.
    const Vec3 scale = transform().lossyScale();
    const Quat rot = useBodyRotation ? transform().rotation() : identityQuat();
    const Vec3 pos = useBodyPosition ? transform().position() : Vec3(0.0f);
    const Vec3 normal = rot * Vec3(0.0f, 0.0f, 1.0f);
    auto addVertex = [&](double x, double y) {
        Vec3 p = pos + rot * Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f);
        mesh->positions.push_back(p);
        mesh->normals.push_back(normal);
        if (mesh->positions.size() == 1) {
            mesh->boundsMin = mesh->boundsMax = p;
        } else {
            mesh->boundsMin = glm::min(mesh->boundsMin, p);
            mesh->boundsMax = glm::max(mesh->boundsMax, p);
        }
    };

    EarClipper& ears = t_earClipper;
    if (ears.run(paths_, offset, Vec2(scale.x, scale.y))) {
        for (const IPt& p : ears.pts)
            addVertex(static_cast<double>(p.x) / kClipScale, static_cast<double>(p.y) / kClipScale);
        mesh->indices.assign(ears.triangles.begin(), ears.triangles.end());
        mesh->subMeshes[0].indexCount = static_cast<std::uint32_t>(mesh->indices.size());
        return mesh;
    }

    auto local = [&](const std::vector<Vec2>& path) {
        std::vector<Vec2> out;
        out.reserve(path.size());
        for (Vec2 p : path) out.push_back((p + offset) * Vec2(scale.x, scale.y));
        return out;
    };

    ClipperLib::Clipper clipper;
    clipper.AddPath(toClipper(local(paths_[0])), ClipperLib::ptSubject, true);
    for (std::size_t i = 1; i < paths_.size(); ++i)
        if (paths_[i].size() >= 3)
            clipper.AddPath(toClipper(local(paths_[i])), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);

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

    mesh->positions.reserve(tess.vertices.size());
    for (const auto& v : tess.vertices) addVertex(v[0], v[1]);
    mesh->indices = std::move(tess.indices);
    mesh->subMeshes[0].indexCount = static_cast<std::uint32_t>(mesh->indices.size());
    return mesh;
}

}  // namespace pg
