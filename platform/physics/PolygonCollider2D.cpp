// The 2D polygon collider's geometry: outline minus holes to triangles. Clipper does the
// difference (robust when a hole crosses the outline), the GLU tessellator turns the
// resulting contours into triangles; neither needs a GL context. The common case, a convex
// outline with holes well inside it (the ground with the hole, rebuilt as the hole
// moves), is cut the same way by exact clipping and ear clipping in kept buffers instead,
// and allocates nothing once warm.
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <clipper.hpp>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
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
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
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
void GLAPIENTRY onError(GLenum, void* data) {
    static_cast<Tessellation*>(data)->failed = true;
}

ClipperLib::Path toClipper(const std::vector<Vec2>& pts) {
    ClipperLib::Path out;
    out.reserve(pts.size());
    for (Vec2 p : pts)
        out.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kClipScale)),
                       static_cast<ClipperLib::cInt>(std::llround(p.y * kClipScale))});
    return out;
}

}  // namespace

void PolygonCollider2D::setPathCount(int n) {
    paths_.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
}

void PolygonCollider2D::setPath(int i, std::vector<Vec2> points) {
    if (i < 0) return;
    if (static_cast<std::size_t>(i) >= paths_.size())
        paths_.resize(static_cast<std::size_t>(i) + 1);
    paths_[static_cast<std::size_t>(i)] = std::move(points);
}

void PolygonCollider2D::setPath(int i, std::span<const Vec2> points) {
    if (i < 0) return;
    if (static_cast<std::size_t>(i) >= paths_.size())
        paths_.resize(static_cast<std::size_t>(i) + 1);
    paths_[static_cast<std::size_t>(i)].assign(points.begin(), points.end());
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

// --- The common case without allocation ------------------------------------------------

// Points on Clipper's integer grid, so that both ways give the same vertices and every
// predicate below is exact.
struct IPt {
    std::int64_t x, y;
    bool operator==(const IPt&) const = default;
};
__extension__ typedef __int128 Wide;

std::int64_t cross(const IPt& o, const IPt& a, const IPt& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
int sign(std::int64_t v) {
    return (v > 0) - (v < 0);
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

// Twice the signed area.
std::int64_t area2(std::span<const IPt> p) {
    std::int64_t a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const IPt& u = p[i];
        const IPt& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a;
}

// Every turn strictly to the left.
bool strictlyConvex(std::span<const IPt> p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        if (cross(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) <= 0) return false;
    return true;
}

// No straight turn, no two edges meeting but neighbours at their shared corner.
bool simplePolygon(std::span<const IPt> p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (cross(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) == 0) return false;
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (segmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    }
    return true;
}

bool strictlyInside(const IPt& q, std::span<const IPt> convex) {
    for (std::size_t i = 0; i < convex.size(); ++i)
        if (cross(convex[i], convex[(i + 1) % convex.size()], q) <= 0) return false;
    return true;
}

// a + (b - a) * num / den, to the nearest grid point (as Clipper rounds its crossings).
std::int64_t lerpRound(std::int64_t a, std::int64_t b, std::int64_t num, std::int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const Wide t = static_cast<Wide>(b - a) * num;
    const Wide q = t >= 0 ? (t + den / 2) / den : -((-t + den / 2) / den);
    return a + static_cast<std::int64_t>(q);
}

// Kept from call to call (one set per thread).
struct EarClipper {
    static constexpr std::size_t kMaxPoints = 512;  // beyond this the general way is as good

    std::vector<IPt> outline;              // path 0, counter-clockwise
    std::vector<IPt> holes;                // every hole, clockwise, one after another
    std::vector<std::uint32_t> holeStart;  // first point of each hole in `holes`, then the end
    std::vector<IPt> piece, scratch;       // the part being cut
    std::vector<IPt> pts;                  // output vertices
    std::vector<std::uint32_t> triangles;  // three indices into `pts` each, counter-clockwise
    std::vector<std::uint32_t> ring, bridged, holeOrder, pieceHoles;

    // Appends the path's grid points without repeats; false when fewer than three remain.
    static bool read(const std::vector<Vec2>& path, Vec2 offset, Vec2 scale,
                     std::vector<IPt>& out) {
        const std::size_t first = out.size();
        for (Vec2 v : path) {
            const Vec2 p = (v + offset) * scale;
            const IPt q{static_cast<std::int64_t>(std::llround(p.x * kClipScale)),
                        static_cast<std::int64_t>(std::llround(p.y * kClipScale))};
            if (out.size() > first && out.back() == q) continue;
            out.push_back(q);
        }
        while (out.size() - first > 1 && out.back() == out[first]) out.pop_back();
        return out.size() - first >= 3;
    }

    // The convex `poly` cut to the box, without repeated or straight corners.
    void clipToBox(const std::vector<IPt>& poly, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                   std::int64_t y1, std::vector<IPt>& out) {
        out = poly;
        for (int side = 0; side < 4 && !out.empty(); ++side) {
            auto inside = [&](const IPt& p) {
                switch (side) {
                    case 0:
                        return p.x >= x0;
                    case 1:
                        return p.x <= x1;
                    case 2:
                        return p.y >= y0;
                    default:
                        return p.y <= y1;
                }
            };
            auto crossing = [&](const IPt& a, const IPt& b) {
                if (side < 2) {
                    const std::int64_t x = side == 0 ? x0 : x1;
                    return IPt{x, lerpRound(a.y, b.y, x - a.x, b.x - a.x)};
                }
                const std::int64_t y = side == 2 ? y0 : y1;
                return IPt{lerpRound(a.x, b.x, y - a.y, b.y - a.y), y};
            };
            scratch.clear();
            for (std::size_t i = 0; i < out.size(); ++i) {
                const IPt& a = out[i];
                const IPt& b = out[(i + 1) % out.size()];
                const bool ina = inside(a), inb = inside(b);
                if (ina) scratch.push_back(a);
                if (ina != inb) scratch.push_back(crossing(a, b));
            }
            out.swap(scratch);
        }
        // Drop repeats and straight corners, as Clipper's output has none.
        bool changed = true;
        while (changed && out.size() >= 3) {
            changed = false;
            for (std::size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
                const std::size_t n = out.size();
                const IPt& p = out[(i + n - 1) % n];
                const IPt& q = out[(i + 1) % n];
                if (out[i] == q || cross(p, out[i], q) == 0) {
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                }
            }
        }
        if (out.size() < 3) out.clear();
    }

    // Joins hole `h` (clockwise, its points already in `pts` from `first` to `last`) into
    // the ring through a ring vertex that its rightmost vertex sees.
    bool bridge(std::uint32_t first, std::uint32_t last) {
        std::uint32_t m = first;
        for (std::uint32_t i = first; i < last; ++i)
            if (pts[i].x > pts[m].x) m = i;
        const IPt M = pts[m];
        // Nearest crossing of the ray from M towards +x with a ring edge. The ring is
        // counter-clockwise (inside on the left of every edge), so the ray leaves the
        // inside through an edge going up; there x = a.x + num / den.
        const std::size_t n = ring.size();
        std::size_t best = n;
        Wide bestRel = 0, bestDen = 1;
        for (std::size_t k = 0; k < n; ++k) {
            const IPt& a = pts[ring[k]];
            const IPt& b = pts[ring[(k + 1) % n]];
            if (!(a.y <= M.y && b.y >= M.y && a.y != b.y)) continue;
            const Wide num = static_cast<Wide>(M.y - a.y) * (b.x - a.x);
            const Wide den = b.y - a.y;                                 // > 0
            const Wide rel = static_cast<Wide>(a.x - M.x) * den + num;  // (x - M.x) * den
            if (rel < 0) continue;
            if (best == n || rel * bestDen < bestRel * den) {
                best = k;
                bestRel = rel;
                bestDen = den;
            }
        }
        if (best == n) return false;
        const IPt& A = pts[ring[best]];
        const IPt& B = pts[ring[(best + 1) % n]];
        std::size_t pos;  // ring position of the vertex bridged to
        if (A.y == M.y) {
            pos = best;
        } else if (B.y == M.y) {
            pos = (best + 1) % n;
        } else {
            pos = A.x > B.x ? best : (best + 1) % n;
            const IPt P = pts[ring[pos]];
            // A reflex ring vertex in the triangle M, I (the crossing), P hides P: take the
            // one at the smallest angle from the ray instead.
            const int sideI = -sign(P.y - M.y);  // side of I from M->P
            const int sideM = sign(cross(A, B, M));
            std::size_t chosen = pos;
            for (std::size_t k = 0; k < n; ++k) {
                const IPt& R = pts[ring[k]];
                if (k == pos || R == P || R.x <= M.x) continue;
                if (cross(pts[ring[(k + n - 1) % n]], R, pts[ring[(k + 1) % n]]) >= 0) continue;
                if (R.y != M.y && sign(R.y - M.y) != sign(P.y - M.y)) continue;
                const int s1 = sign(cross(M, P, R));
                if (s1 != 0 && s1 != sideI) continue;
                const int s2 = sign(cross(A, B, R));
                if (s2 != 0 && s2 != sideM) continue;
                const IPt& C = pts[ring[chosen]];
                const Wide lhs = static_cast<Wide>(std::abs(R.y - M.y)) * (C.x - M.x);
                const Wide rhs = static_cast<Wide>(std::abs(C.y - M.y)) * (R.x - M.x);
                if (chosen == pos || lhs < rhs || (lhs == rhs && R.x < C.x)) chosen = k;
            }
            pos = chosen;
        }
        bridged.clear();
        bridged.insert(bridged.end(), ring.begin(),
                       ring.begin() + static_cast<std::ptrdiff_t>(pos) + 1);
        for (std::uint32_t i = 0; i <= last - first; ++i)
            bridged.push_back(first + (m - first + i) % (last - first));
        bridged.push_back(ring[pos]);
        bridged.insert(bridged.end(), ring.begin() + static_cast<std::ptrdiff_t>(pos) + 1,
                       ring.end());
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
            // Only a reflex (or straight) corner can lie in an ear; one on its border
            // blocks it too.
            if (cross(pts[ring[(k + n - 1) % n]], p, pts[ring[(k + 1) % n]]) > 0) continue;
            if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) return false;
        }
        return true;
    }

    // Triangles of the convex `piece` minus the holes listed in `pieceHoles`; false when
    // they do not add up to its area.
    bool cut() {
        const std::uint32_t base = static_cast<std::uint32_t>(pts.size());
        pts.insert(pts.end(), piece.begin(), piece.end());
        std::int64_t expected = area2(piece);
        ring.clear();
        for (std::uint32_t i = 0; i < piece.size(); ++i) ring.push_back(base + i);
        // Rightmost holes first, so that every bridge runs clear of the holes still out.
        holeOrder.assign(pieceHoles.begin(), pieceHoles.end());
        auto maxX = [&](std::uint32_t h) {
            std::int64_t x = holes[holeStart[h]].x;
            for (std::uint32_t k = holeStart[h]; k < holeStart[h + 1]; ++k)
                x = std::max(x, holes[k].x);
            return x;
        };
        std::sort(holeOrder.begin(), holeOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
            const std::int64_t xa = maxX(a), xb = maxX(b);
            return xa != xb ? xa > xb : a < b;
        });
        for (std::uint32_t h : holeOrder) {
            const std::uint32_t first = static_cast<std::uint32_t>(pts.size());
            pts.insert(pts.end(), holes.begin() + holeStart[h], holes.begin() + holeStart[h + 1]);
            expected += area2(std::span<const IPt>(pts).subspan(first));
            if (!bridge(first, static_cast<std::uint32_t>(pts.size()))) return false;
        }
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
        return total + last == expected;
    }

    // The same cut as the general way below: the holes out of a window around them, the
    // rest of the outline in four bands around the window. Applies when the outline is
    // convex and every hole a proper polygon strictly inside the window's part of it,
    // clear of the others; false otherwise (or when the triangles do not add up).
    bool run(const std::vector<std::vector<Vec2>>& paths, Vec2 offset, Vec2 scale) {
        outline.clear();
        holes.clear();
        holeStart.clear();
        pts.clear();
        triangles.clear();
        if (!read(paths[0], offset, scale, outline)) return false;
        const std::int64_t a = area2(outline);
        if (a == 0) return false;
        if (a < 0) std::reverse(outline.begin(), outline.end());
        if (!strictlyConvex(outline)) return false;
        for (std::size_t i = 1; i < paths.size(); ++i) {
            if (paths[i].size() < 3) continue;
            const std::size_t first = holes.size();
            if (!read(paths[i], offset, scale, holes)) return false;
            auto hole = std::span<IPt>(holes).subspan(first);
            const std::int64_t ha = area2(hole);
            if (ha == 0) return false;
            if (ha > 0) std::reverse(hole.begin(), hole.end());
            if (!simplePolygon(hole)) return false;
            holeStart.push_back(static_cast<std::uint32_t>(first));
        }
        if (outline.size() + holes.size() > kMaxPoints) return false;
        const std::size_t holeCount = holeStart.size();
        holeStart.push_back(static_cast<std::uint32_t>(holes.size()));

        pieceHoles.clear();
        if (holeCount == 0) {
            piece = outline;
            return cut();
        }
        struct Box {
            std::int64_t x0, y0, x1, y1;
        };
        auto boxOf = [](std::span<const IPt> p) {
            Box b{p[0].x, p[0].y, p[0].x, p[0].y};
            for (const IPt& q : p) {
                b.x0 = std::min(b.x0, q.x);
                b.y0 = std::min(b.y0, q.y);
                b.x1 = std::max(b.x1, q.x);
                b.y1 = std::max(b.y1, q.y);
            }
            return b;
        };
        auto holeSpan = [&](std::size_t h) {
            return std::span<const IPt>(holes).subspan(holeStart[h],
                                                       holeStart[h + 1] - holeStart[h]);
        };
        for (std::size_t p = 0; p < holeCount; ++p)
            for (std::size_t q = p + 1; q < holeCount; ++q) {
                const Box u = boxOf(holeSpan(p)), v = boxOf(holeSpan(q));
                if (u.x0 <= v.x1 && v.x0 <= u.x1 && u.y0 <= v.y1 && v.y0 <= u.y1) return false;
            }
        const Box o = boxOf(outline), h = boxOf(holes);
        const std::int64_t margin = std::max<std::int64_t>(static_cast<std::int64_t>(kClipScale),
                                                           std::max(h.x1 - h.x0, h.y1 - h.y0) / 2);
        const std::int64_t x0 = h.x0 - margin, x1 = h.x1 + margin;
        const std::int64_t y0 = h.y0 - margin, y1 = h.y1 + margin;
        const std::int64_t X0 = std::min(o.x0, x0) - 1, X1 = std::max(o.x1, x1) + 1;
        const std::int64_t Y0 = std::min(o.y0, y0) - 1, Y1 = std::max(o.y1, y1) + 1;
        const Box bands[] = {
            {X0, Y0, X1, y0}, {X0, y1, X1, Y1}, {X0, y0, x0, y1}, {x1, y0, X1, y1}};
        for (const Box& b : bands) {
            clipToBox(outline, b.x0, b.y0, b.x1, b.y1, piece);
            if (!piece.empty() && !cut()) return false;
        }
        clipToBox(outline, x0, y0, x1, y1, piece);
        if (piece.empty()) return false;
        for (std::uint32_t k = 0; k < holes.size(); ++k)
            if (!strictlyInside(holes[k], piece)) return false;
        for (std::uint32_t p = 0; p < holeCount; ++p) pieceHoles.push_back(p);
        return cut();
    }
};

thread_local EarClipper t_earClipper;

// Storage of the meshes made here: the blocks of meshes that have gone are kept (a few)
// and given to the next ones, so that a mesh rebuilt every step costs no allocation.
class MeshBlocks {
  public:
    static MeshBlocks& instance() {
        static MeshBlocks* blocks =
            new MeshBlocks();  // never destroyed: meshes may outlive statics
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

std::shared_ptr<Mesh> PolygonCollider2D::createMesh(bool useBodyPosition, bool useBodyRotation,
                                                    Mesh* recycle) const {
    auto mesh = newMesh(recycle);
    mesh->name = "PolygonCollider2D";
    mesh->subMeshes.push_back({0, 0});
    if (paths_.empty() || paths_[0].size() < 3) return mesh;

    // Geometry in the collider's own plane, with its offset and its object's scale.
    const Vec3 scale = transform().lossyScale();
    // Points that no collider of ours reaches (a body thrown away by runaway values) leave
    // the collider without triangles: on the 0.1 mm grid the ear clipper's 64-bit products
    // are exact only up to a few kilometres, and Clipper throws on larger coordinates.
    constexpr float kMaxCoordinate = 5000.0f;
    for (const auto& path : paths_)
        for (Vec2 v : path) {
            const Vec2 p = (v + offset) * Vec2(scale.x, scale.y);
            if (!(std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate)) return mesh;
        }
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
        const ClipperLib::cInt margin =
            std::max<ClipperLib::cInt>(static_cast<ClipperLib::cInt>(kClipScale),
                                       std::max(h.right - h.left, h.bottom - h.top) / 2);
        const ClipperLib::cInt x0 = h.left - margin, x1 = h.right + margin;
        const ClipperLib::cInt y0 = h.top - margin, y1 = h.bottom + margin;
        const ClipperLib::cInt X0 = std::min(o.left, x0) - 1, X1 = std::max(o.right, x1) + 1;
        const ClipperLib::cInt Y0 = std::min(o.top, y0) - 1, Y1 = std::max(o.bottom, y1) + 1;
        const ClipperLib::Path bands[] = {rect(X0, Y0, X1, y0), rect(X0, y1, X1, Y1),
                                          rect(X0, y0, x0, y1), rect(x1, y0, X1, y1)};
        for (const auto& band : bands)
            ok = ok && tessellate(clip(outline, {band}, ClipperLib::ctIntersection), tess);
        ClipperLib::Paths window =
            clip(outline, {rect(x0, y0, x1, y1)}, ClipperLib::ctIntersection);
        ok = ok && tessellate(clip(window, holes, ClipperLib::ctDifference), tess);
    }
    if (!ok) return mesh;

    mesh->positions.reserve(tess.vertices.size());
    for (const auto& v : tess.vertices) addVertex(v[0], v[1]);
    mesh->indices = std::move(tess.indices);
    mesh->subMeshes[0].indexCount = static_cast<std::uint32_t>(mesh->indices.size());
    return mesh;
}

}  // namespace pg
