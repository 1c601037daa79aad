/*
 * Splits a run of triangles into closed pieces, which may be culled, and the rest, which must show
 * from both sides. Corners are first merged by position, so that edges match even where vertices
 * differ in other attributes. Triangles that share an edge are then joined into pieces, each piece
 * is tested for closedness and measured by signed volume, and the indices are written back with
 * closed pieces first. Input that fails the range checks returns 0 with the indices untouched.
 */
#include "platform/render/FaceCulling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace pg::render {

namespace {

// Disjoint sets over triangle numbers: two triangles belong to one piece when find gives the same
// root. Roots change while joins go on, so the results are read after the edge loop has ended.
struct UnionFind {
    std::vector<std::uint32_t> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
    std::uint32_t find(std::uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    }
    void join(std::uint32_t a, std::uint32_t b) { parent[find(a)] = find(b); }
};

}  // namespace

std::uint32_t orderForFaceCulling(std::vector<std::uint32_t>& indices, std::uint32_t first,
                                  std::uint32_t count, const std::vector<Vec3>& positions) {
    const std::uint32_t tris = count / 3;
    if (tris == 0 || first + count > indices.size()) return 0;
    for (std::uint32_t k = first; k < first + tris * 3; ++k)
        if (indices[k] >= positions.size()) return 0;

    // Vertices that share a position are one corner of the surface.
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (std::uint32_t k = first; k < first + tris * 3; ++k) {
        lo = glm::min(lo, positions[indices[k]]);
        hi = glm::max(hi, positions[indices[k]]);
    }
    const float size = std::max(glm::length(hi - lo), 1e-6f);
    // Positions are compared on a grid of 1/100000 of the run's diagonal. With a diagonal of 10
    // the cell is 0.0001, so x values 1.00001 and 1.00002 both round to 10000.
    const float cell = size * 1e-5f;
    std::map<std::tuple<long long, long long, long long>, std::uint32_t> cornerOf;
    std::vector<std::uint32_t> corner(tris * 3);
    for (std::uint32_t k = 0; k < tris * 3; ++k) {
        const Vec3 p = positions[indices[first + k]];
        auto key = std::make_tuple(std::llround(p.x / cell), std::llround(p.y / cell),
                                   std::llround(p.z / cell));
        corner[k] =
            cornerOf.try_emplace(key, static_cast<std::uint32_t>(cornerOf.size())).first->second;
    }
    auto edgeKey = [](std::uint32_t a, std::uint32_t b) {
        return (static_cast<std::uint64_t>(a) << 32) | b;
    };
    // Directed edges: a closed, consistently wound surface uses each once, and its reverse
    // once.
    std::unordered_map<std::uint64_t, std::uint32_t> directed;
    std::unordered_map<std::uint64_t, std::uint32_t> firstUse;  // undirected edge: a triangle
    UnionFind pieces(tris);
    std::vector<bool> degenerate(tris, false);
    for (std::uint32_t t = 0; t < tris; ++t) {
        const std::uint32_t* c = &corner[t * 3];
        // A collapsed triangle adds no edges and stays a piece of its own, so it goes with the
        // unculled ones without opening its neighbours.
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
            degenerate[t] = true;
            continue;
        }
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = c[e], b = c[(e + 1) % 3];
            ++directed[edgeKey(a, b)];
            auto [it, inserted] = firstUse.try_emplace(edgeKey(std::min(a, b), std::max(a, b)), t);
            if (!inserted) pieces.join(t, it->second);
        }
    }
    // A piece is closed when each of its edges runs once each way; its signed volume says
    // whether it is wound outwards (positive) or inside out.
    std::unordered_map<std::uint32_t, bool> closed;
    std::unordered_map<std::uint32_t, double> volume;
    for (std::uint32_t t = 0; t < tris; ++t) {
        const std::uint32_t root = pieces.find(t);
        auto [it, inserted] = closed.try_emplace(root, true);
        if (degenerate[t]) {
            it->second = false;
            continue;
        }
        const std::uint32_t* c = &corner[t * 3];
        for (int e = 0; e < 3 && it->second; ++e) {
            const std::uint32_t a = c[e], b = c[(e + 1) % 3];
            // An edge shared by three triangles, or by two that run the same way along it, fails
            // here and leaves the whole piece open.
            if (directed[edgeKey(a, b)] != 1 || directed[edgeKey(b, a)] != 1) it->second = false;
        }
        const glm::dvec3 p0(positions[indices[first + t * 3]]);
        const glm::dvec3 p1(positions[indices[first + t * 3 + 1]]);
        const glm::dvec3 p2(positions[indices[first + t * 3 + 2]]);
        // The signed volume of the tetrahedron from the origin: (1,0,0), (0,1,0), (0,0,1) adds
        // 1/6. Over a closed piece the choice of origin cancels out.
        volume[root] += glm::dot(p0, glm::cross(p1, p2)) / 6.0;
    }
    // A closed piece flatter than this has no dependable inside, so it is left unculled in its own
    // winding.
    const double smallest = 1e-9 * static_cast<double>(size) * size * size;
    std::vector<std::uint32_t> front, back;
    front.reserve(count);
    back.reserve(count);
    for (std::uint32_t t = 0; t < tris; ++t) {
        const std::uint32_t root = pieces.find(t);
        const std::uint32_t* tri = &indices[first + t * 3];
        const double v = volume[root];
        if (!closed[root] || std::abs(v) <= smallest) {
            back.insert(back.end(), {tri[0], tri[1], tri[2]});
        } else if (v > 0.0) {
            front.insert(front.end(), {tri[0], tri[1], tri[2]});
        } else {
            front.insert(front.end(), {tri[0], tri[2], tri[1]});
        }
    }
    const auto closedCount = static_cast<std::uint32_t>(front.size());
    // front and back hold copies, so overwriting the run here loses nothing.
    std::copy(front.begin(), front.end(), indices.begin() + first);
    std::copy(back.begin(), back.end(), indices.begin() + first + closedCount);
    return closedCount;
}

}  // namespace pg::render
