/*
 * Checks that orderForFaceCulling gathers the triangles of closed pieces at the front of an index
 * range, winds them outwards and returns how many indices they take, with open or inconsistent
 * pieces left behind them. Soup builds the test meshes from boxes and quads, order runs the
 * function over all its indices, and outwardFrom checks the winding that results. The indices are
 * rewritten in place, so a test that compares with the old order copies them first.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/FaceCulling.h"

using pg::Vec3;

namespace {

// Triangles with their own corners each, as the game's model builder makes them.
struct Soup {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> indices;
    // No two triangles share an index, even where they touch, so whether a piece is closed can
    // only be told from equal positions.
    void tri(Vec3 a, Vec3 b, Vec3 c) {
        const auto base = static_cast<std::uint32_t>(positions.size());
        positions.insert(positions.end(), {a, b, c});
        indices.insert(indices.end(), {base, base + 1, base + 2});
    }
    // A box whose triangles' normals point out (or, `inward`, in).
    void box(Vec3 c, Vec3 h, bool inward = false) {
        Vec3 v[8];
        // The bits of i choose the signs of x, y and z: corner 5 is (+x, -y, +z).
        for (int i = 0; i < 8; ++i)
            v[i] = c + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        // Each row goes round one face so that its normal points out. The last row is the top,
        // which the test of a box without a lid relies on.
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2},
                                 {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
        for (const auto& f : faces) {
            // Swapping the last two corners of a triangle turns its normal round.
            if (inward) {
                tri(v[f[0]], v[f[2]], v[f[1]]);
                tri(v[f[0]], v[f[3]], v[f[2]]);
            } else {
                tri(v[f[0]], v[f[1]], v[f[2]]);
                tri(v[f[0]], v[f[2]], v[f[3]]);
            }
        }
    }
    void quad(Vec3 c, float half) {
        tri(c + Vec3(-half, 0, -half), c + Vec3(-half, 0, half), c + Vec3(half, 0, half));
        tri(c + Vec3(-half, 0, -half), c + Vec3(half, 0, half), c + Vec3(half, 0, -half));
    }
    std::uint32_t order() {
        return pg::render::orderForFaceCulling(
            indices, 0, static_cast<std::uint32_t>(indices.size()), positions);
    }
    // Each triangle's normal points away from `centre`.
    bool outwardFrom(Vec3 centre, std::uint32_t from, std::uint32_t to) const {
        for (std::uint32_t k = from; k < to; k += 3) {
            const Vec3 a = positions[indices[k]], b = positions[indices[k + 1]],
                       c = positions[indices[k + 2]];
            if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) <= 0.0f)
                return false;
        }
        return true;
    }
};

TEST(FaceCulling, ClosedPiecesAreWoundOutwardsWhicheverWayTheyCame) {
    for (bool inward : {false, true}) {
        Soup s;
        s.box(Vec3(1, 2, 3), Vec3(0.5f, 0.2f, 0.1f), inward);
        // Six faces of two triangles with three corners each make 36 indices.
        EXPECT_EQ(s.order(), 36u) << inward;
        EXPECT_TRUE(s.outwardFrom(Vec3(1, 2, 3), 0, 36)) << inward;
    }
}

TEST(FaceCulling, OpenOrTangledPiecesAreNotCulled) {
    struct Case {
        const char* name;
        std::function<void(Soup&)> build;
    };
    for (const Case& c : std::vector<Case>{
             {"a ground quad", [](Soup& s) { s.quad(Vec3(0), 5.0f); }},
             {"a box without its lid",
              [](Soup& s) {
                  s.box(Vec3(0), Vec3(1));
                  // The lid was added last, and its two triangles own six positions and six
                  // indices, so cutting six off each list leaves no index dangling.
                  s.positions.resize(s.positions.size() - 6);
                  s.indices.resize(s.indices.size() - 6);
              }},
             {"two boxes sharing an edge",
              [](Soup& s) {
                  s.box(Vec3(0), Vec3(1));
                  // The boxes meet only along the line x = 1, y = 1, where four triangles share
                  // one edge instead of two.
                  s.box(Vec3(2, 2, 0), Vec3(1));
              }},
             {"a box with one face wound the wrong way",
              [](Soup& s) {
                  s.box(Vec3(0), Vec3(1));
                  // Turns both triangles of the first face. The box still has no gap, but the face
                  // now disagrees with its neighbours about which side is out.
                  std::swap(s.indices[1], s.indices[2]);
                  std::swap(s.indices[4], s.indices[5]);
              }},
         }) {
        Soup s;
        c.build(s);
        EXPECT_EQ(s.order(), 0u) << c.name;
    }
}

TEST(FaceCulling, ClosedPiecesComeFirstAndNoTriangleIsLost) {
    Soup s;
    s.quad(Vec3(0, -1, 0), 10.0f);
    s.box(Vec3(-3, 0, 0), Vec3(1), true);
    s.quad(Vec3(0, 5, 0), 1.0f);
    s.box(Vec3(3, 0, 0), Vec3(1));
    const auto before = s.indices;
    // Two boxes of 36 indices; the checks below also need them in the order they were added.
    ASSERT_EQ(s.order(), 72u);
    EXPECT_TRUE(s.outwardFrom(Vec3(-3, 0, 0), 0, 36));
    EXPECT_TRUE(s.outwardFrom(Vec3(3, 0, 0), 36, 72));
    // The open quads follow in their order, untouched.
    EXPECT_EQ(std::vector<std::uint32_t>(s.indices.begin() + 72, s.indices.begin() + 78),
              std::vector<std::uint32_t>(before.begin(), before.begin() + 6));
    // The second quad began at 6 + 36 = 42, after the first quad and the first box.
    EXPECT_EQ(std::vector<std::uint32_t>(s.indices.begin() + 78, s.indices.end()),
              std::vector<std::uint32_t>(before.begin() + 42, before.begin() + 48));
    // Every corner is still used as often.
    auto counts = [](const std::vector<std::uint32_t>& v) {
        std::vector<int> n(200, 0);
        for (auto k : v) ++n[k];
        return n;
    };
    EXPECT_EQ(counts(s.indices), counts(before));
}

TEST(FaceCulling, ARangeIsOrderedInPlaceAndBadInputIsLeftAlone) {
    Soup s;
    s.quad(Vec3(0), 1.0f);
    s.box(Vec3(0, 3, 0), Vec3(1), true);
    const auto before = s.indices;
    // Only the box's range: the quad before it stays where it is.
    EXPECT_EQ(pg::render::orderForFaceCulling(s.indices, 6, 36, s.positions), 36u);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 6, s.indices.begin()));
    // The arguments 6 and 36 are a start and a count, so the range ends at 42.
    EXPECT_TRUE(s.outwardFrom(Vec3(0, 3, 0), 6, 42));

    // The soup has 6 + 36 = 42 positions, so index 99 points past them. In the last call the range
    // itself is bad: 40 + 30 runs past the 42 indices.
    std::vector<std::uint32_t> outOfRange = {0, 1, 99};
    EXPECT_EQ(pg::render::orderForFaceCulling(outOfRange, 0, 3, s.positions), 0u);
    EXPECT_EQ(pg::render::orderForFaceCulling(s.indices, 40, 30, s.positions), 0u);
}

}  // namespace
