#include "game/scene/LevelModels.h"

#include <cmath>
#include <string>

#include "game/scene/Tuning.h"

namespace game::levelmodels {

using models::MeshBuilder;
using models::rgb;
using pg::Color;
using pg::Quat;
using pg::Vec2;
using pg::Vec3;

namespace {

// The three turns take degrees and follow the right-hand rule. A positive rotX tips the +z end of
// a box down, a positive rotY swings +z towards +x, and a positive rotZ lifts the +x end. The
// signs of the roofs, awnings and arrows below depend on this.
Quat rotX(float deg) {
    return glm::angleAxis(glm::radians(deg), Vec3(1, 0, 0));
}
Quat rotY(float deg) {
    return glm::angleAxis(glm::radians(deg), Vec3(0, 1, 0));
}
Quat rotZ(float deg) {
    return glm::angleAxis(glm::radians(deg), Vec3(0, 0, 1));
}

// Multiplies the three colour channels and cuts them off at 1, so factors above 1, such as the
// 1.15 used for a rim, can't overflow. Alpha is set to 1 whatever the input had. There is no lower
// limit, so k should not be negative.
Color scaled(Color c, float k) {
    return Color(glm::min(Vec3(c) * k, Vec3(1.0f)), 1.0f);
}

// Small deterministic hash for the variety of windows and tiles: the same model always
// looks the same.
unsigned mix(unsigned a, unsigned b) {
    // Unsigned arithmetic wraps round by definition, which the multiplications rely on. The two
    // arguments are not interchangeable, and changing a constant here reshuffles windows, tiles,
    // street patches, pebbles and hills together.
    unsigned h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    // The shifts fold high bits down into the low ones. Callers take small remainders such as % 2,
    // % 4 and % 5, and with a power of two only the lowest bits count, so without the folding the
    // patterns would be more regular.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Windows on the four walls of a box body centred on (c.x, c.z) with half sizes hx, hz.
// Floor f's windows sit at y0 + (f + 0.5) * floorH; some panes are lit.
void windowGrid(MeshBuilder& b, Vec3 c, float hx, float hz, float y0, int floors, float floorH,
                int nx, int nz, Vec2 size, Color glass, Color lit, unsigned seed,
                bool skipFrontDoorBay = false) {
    // A pane is 0.06 thick and its centre lies 0.02 outside the wall. It therefore reaches from
    // 0.01 inside the wall to 0.05 in front of it, with no gap behind it and no face level with
    // the wall.
    const float t = 0.06f, out = 0.02f;
    for (int f = 0; f < floors; ++f) {
        // Heights count from c.y. With y0 = 1.6 and floorH = 1.6, three floors put pane centres at
        // 2.4, 4.0 and 5.6.
        float y = y0 + (static_cast<float>(f) + 0.5f) * floorH;
        for (int side = 0; side < 4; ++side) {
            // Sides 0 and 1 are the +z and -z walls, which run along x and so use nx and hx. Sides
            // 2 and 3 are the +x and -x walls and use nz and hz. A count of zero simply leaves its
            // two walls bare.
            int n = side < 2 ? nx : nz;
            float half = side < 2 ? hx : hz;
            for (int i = 0; i < n; ++i) {
                // Leaves out one bay on the lowest floor of the -z wall, where the caller puts a
                // door. With three windows this is the middle one. With two, n / 2 is 1, so the
                // pane on the +x side goes and the one on the -x side stays.
                if (skipFrontDoorBay && f == 0 && side == 1 && i == n / 2) continue;
                // Cuts the wall into n equal bays and takes the middle of each. For half = 2 and n
                // = 3 the bays are 1.333 wide and the centres fall at -1.333, 0 and 1.333.
                float along = -half + (static_cast<float>(i) + 0.5f) * (2.0f * half / n);
                // About one pane in five is lit. The factor 7 gives each wall its own range of
                // hash inputs as long as a wall has at most seven windows across. A second grid on
                // the same building needs another seed, or its lit panes would follow the same
                // pattern.
                Color col = mix(seed + f * 31u, side * 7u + i) % 5u == 0 ? lit : glass;
                // size.x is the width along the wall, so on the x-facing walls it goes into the z
                // slot and the thickness t into the x slot.
                if (side == 0)
                    b.box(c + Vec3(along, y, hz + out), Vec3(size.x, size.y, t), col);
                else if (side == 1)
                    b.box(c + Vec3(along, y, -hz - out), Vec3(size.x, size.y, t), col);
                else if (side == 2)
                    b.box(c + Vec3(hx + out, y, along), Vec3(t, size.y, size.x), col);
                else
                    b.box(c + Vec3(-hx - out, y, along), Vec3(t, size.y, size.x), col);
            }
        }
    }
}

// A pitched roof whose ridge runs along x: a square turned 45 degrees about the ridge,
// sunk into the walls so that only its upper half shows.
void gableX(MeshBuilder& b, Vec3 wallTop, float lenX, float depthZ, float overhang, Color c) {
    // A square turned by 45 degrees reaches side / 1.414 from its centre, which here gives depthZ
    // / 2 + overhang. That one figure is both the reach beyond the ridge line and the height of
    // the ridge above wallTop. For depth 3.4 and overhang 0.25 it is 1.95, so walls of 3.2 get a
    // ridge at 5.15. The pitch is fixed: a lower roof needs a smaller depth or overhang.
    float side = (depthZ * 0.5f + overhang) * 1.41421356f;
    b.box(wallTop, Vec3(lenX, side, side), c, rotX(45.0f));
}
// The same roof with its ridge along z. The slope now falls to the two x sides, so it is the width
// in x that sets the ridge height, and lenZ only sets how far the roof runs.
void gableZ(MeshBuilder& b, Vec3 wallTop, float widthX, float lenZ, float overhang, Color c) {
    float side = (widthX * 0.5f + overhang) * 1.41421356f;
    b.box(wallTop, Vec3(side, side, lenZ), c, rotZ(45.0f));
}

// A wheel turning about x: three squares turned by 30 degrees make a twelve-sided disc.
void wheelX(MeshBuilder& b, Vec3 c, float r, float width, Color tyre, Color hub) {
    // A square looks the same after a quarter turn, so 0, 30 and 60 degrees cover the whole circle
    // and a fourth box at 90 would only repeat the first.
    for (float a : {0.0f, 30.0f, 60.0f})
        b.box(c, Vec3(width, 2.0f * r * 0.93f, 2.0f * r * 0.93f), tyre, rotX(a));
    // The hub is 0.02 wider than the tyre, so it stands out 0.01 on both faces and one box serves
    // left and right wheels alike.
    b.box(c, Vec3(width + 0.02f, r * 0.8f, r * 0.8f), hub, rotX(45.0f));
}

// Stepped hip roof: layers shrinking towards a ridge, starting with a wide eave.
void steppedRoof(MeshBuilder& b, Vec3 base, float w, float d, float eave, int layers, float layerH,
                 float shrink, Color c) {
    // base is the underside of the lowest layer. shrink is taken off the full width and depth, so
    // each side steps in by half of it. With w = 3.6, eave 0.5 and shrink 0.9 the widths are 4.6,
    // 3.7, 2.8 and 1.9.
    for (int k = 0; k < layers; ++k) {
        float kk = static_cast<float>(k);
        float ww = w + 2.0f * eave - kk * shrink, dd = d + 2.0f * eave - kk * shrink;
        // Stops before a layer gets a zero or negative size. As the layers only get smaller for a
        // positive shrink, no later one could fit either. A roof that ends here is lower than
        // layers * layerH, which matters to anything placed on its top.
        if (ww <= 0.1f || dd <= 0.1f) break;
        // The lowest layer is darkened to 85 percent, which sets the eave apart from the tiles
        // above. A roof with a single layer is therefore drawn in the darker shade throughout.
        b.box(base + Vec3(0, layerH * (kk + 0.5f), 0), Vec3(ww, layerH, dd),
              k == 0 ? scaled(c, 0.85f) : c);
    }
}

// Tiles: a base quad in grout colour and slightly smaller tiles of two shades on top.
void tiles(MeshBuilder& b, float x0, float x1, float z0, float z1, float y, float tile, Color a,
           Color a2, Color grout, unsigned seed, float shiftPerZ = 0.0f) {
    // The tile size is a wish: the count is rounded, never below one, and the tiles are then
    // stretched to fill the area exactly. A width of 9.4 with tile 1.25 gives 7.52, so eight tiles
    // of 1.175. tile must not be zero.
    int nx = std::max(1, static_cast<int>(std::round((x1 - x0) / tile)));
    int nz = std::max(1, static_cast<int>(std::round((z1 - z0) / tile)));
    float tx = (x1 - x0) / nx, tz = (z1 - z0) / nz;
    for (int j = 0; j < nz; ++j) {
        float z = z0 + (static_cast<float>(j) + 0.5f) * tz;
        // The sideways shift is taken at the middle of each row and applied to the whole row. A
        // bent piece is therefore a staircase of straight rows, and its first row already stands
        // half a row's shift to the side.
        float sx = shiftPerZ * (z - z0);
        // One grout quad per row, as deep as the row, so that neighbouring rows meet without a gap
        // and share the shift of their tiles.
        b.quad(Vec3((x0 + x1) * 0.5f + sx, y, z), Vec2(x1 - x0, tz), grout);
        for (int i = 0; i < nx; ++i) {
            float x = x0 + (static_cast<float>(i) + 0.5f) * tx + sx;
            // Roughly a third of the tiles get the second shade. The row number goes into the seed
            // and the column into the second argument, so rows differ from each other.
            Color c = mix(seed + j, i) % 3u == 0 ? a2 : a;
            // Tiles lie 0.002 above the grout, enough to win over it in depth, and cover 92
            // percent of their cell so that the rest shows as joints. Paint put on the paving must
            // clear y + 0.002, not y.
            b.quad(Vec3(x, y + 0.002f, z), Vec2(tx * 0.92f, tz * 0.92f), c);
        }
    }
}

// Shared by the path pieces so that they match where they join. The end plaza brings its own tile
// colours but takes its kerb colour from here.
const Color kPaving = rgb(196, 190, 178), kPaving2 = rgb(184, 178, 166),
            kGrout = rgb(150, 146, 138), kKerb = rgb(120, 120, 124);

// Draws both kerbs as one long box each, on the outermost 0.3 of the width. Callers lay their
// tiles up to halfWidth - 0.3, so the two meet. The boxes stand on y = 0 and are 0.08 high. z1
// must be greater than z0.
void kerbs(MeshBuilder& b, float z0, float z1, float halfWidth, float shift = 0.0f) {
    float len = z1 - z0;
    // For a bent piece the kerb becomes the slanted side of a triangle. A shift of 3 over a length
    // of 4 would give a turn of 36.9 degrees and a box 5 long. Its centre moves by half the shift,
    // so it starts at x offset 0 and ends at the full shift.
    float ang = glm::degrees(std::atan2(shift, len));
    float l = std::sqrt(len * len + shift * shift);
    for (float s : {-1.0f, 1.0f})
        b.box(Vec3(s * (halfWidth - 0.15f) + shift * 0.5f, 0.04f, (z0 + z1) * 0.5f),
              Vec3(0.3f, 0.08f, l), kKerb, rotY(ang));
}

}  // namespace

// --- Path pieces -------------------------------------------------------------------------

MeshPtr pathBegin(float length) {
    // A path piece starts at z = 0 and runs towards +z, with x = 0 as its middle, so pieces can be
    // put end to end by adding their lengths.
    MeshBuilder b("path-begin");
    const float hw = kPieceHalfWidth;
    tiles(b, -hw + 0.3f, hw - 0.3f, 0.0f, length, 0.005f, 1.0f, kPaving, kPaving2, kGrout, 11);
    kerbs(b, 0.0f, length, hw);
    // Start band and chevrons towards the run.
    b.quad(Vec3(0, 0.011f, 3.6f), Vec2(2.0f * hw - 0.6f, 0.35f), rgb(250, 250, 250));
    // Each chevron is two bars whose +z ends meet in the middle, so it points along the run. They
    // stand at the fixed places 6.0, 7.6 and 9.2 whatever the length, and a piece shorter than
    // about 9.6 would leave the last one beyond its paving.
    for (int i = 0; i < 3; ++i) {
        float z = 6.0f + 1.6f * i;
        b.box(Vec3(-0.35f, 0.012f, z), Vec3(0.18f, 0.01f, 0.9f), rgb(255, 200, 40), rotY(45));
        b.box(Vec3(0.35f, 0.012f, z), Vec3(0.18f, 0.01f, 0.9f), rgb(255, 200, 40), rotY(-45));
    }
    return b.build();
}

MeshPtr pathBlock(int variant, float length) {
    // The name carries the variant as passed in, not its remainder, so variants that look almost
    // alike still have different names.
    MeshBuilder b("path-block-" + std::to_string(variant));
    const float hw = kPieceHalfWidth;
    // The tint goes by variant % 4 and the furniture below by variant % 5. A pair of tint and
    // furniture therefore comes back only after 20 variants, and the tile scatter differs even
    // then because its seed includes the variant.
    const float tint = 1.0f - 0.025f * static_cast<float>(variant % 4);
    tiles(b, -hw + 0.3f, hw - 0.3f, 0.0f, length, 0.005f, 1.0f, scaled(kPaving, tint),
          scaled(kPaving2, tint), kGrout, 100u + variant);
    kerbs(b, 0.0f, length, hw);
    // The furniture stands at fixed x values between 2.85 and 2.95, not at values worked out from
    // hw, so a change to kPieceHalfWidth has to be carried over to them by hand.
    switch (variant % 5) {
        case 0:  // plain way with a darker centre course
            // At 0.009 the centre course lies above the tiles at 0.007 and below the asphalt at
            // 0.012, so it shows only where no street covers it.
            for (float z = 0.5f; z < length; z += 1.0f)
                b.quad(Vec3(0, 0.009f, z), Vec2(0.9f, 0.92f), rgb(150, 140, 128));
            break;
        case 1:  // planters on the sidewalk
            // A planter is 1.0 long, and the limit of length - 1 keeps its far end at least half a
            // unit inside the piece. The two shrubs differ a little in size, height and shade, and
            // their undersides sink into the box, so no gap shows.
            for (float z = 2.5f; z < length - 1.0f; z += 6.0f)
                for (float s : {-1.0f, 1.0f}) {
                    b.box(Vec3(s * 2.95f, 0.15f, z), Vec3(0.45f, 0.3f, 1.0f), rgb(140, 96, 60));
                    b.sphere(Vec3(s * 2.95f, 0.42f, z - 0.2f), 0.28f, 4, 6, rgb(80, 150, 70));
                    b.sphere(Vec3(s * 2.95f, 0.4f, z + 0.25f), 0.24f, 4, 6, rgb(95, 165, 80));
                }
            break;
        case 2:  // manholes and drains
            // The lids are light metal with a dark rim, lying below the asphalt that the city
            // streets lay over the paving: a dark disc on the road would read as a second hole.
            for (float z = 3.0f; z < length - 1.0f; z += 7.0f) {
                // The step of 7 is odd, so z = 3, 10, 17 changes between odd and even and the
                // manholes alternate between right and left. An even step would put them all on
                // one side.
                const float x = (static_cast<int>(z) % 2) ? 1.2f : -1.2f;
                // The rim ends at 0.008 and the lid at 0.010. Both clear the tiles at 0.007, and
                // the lid rises out of its rim while staying under the 0.012 of the asphalt.
                b.cylinder(Vec3(x, 0.004f, z), 0.36f, 0.004f, 16, rgb(110, 108, 102));
                b.cylinder(Vec3(x, 0.004f, z), 0.3f, 0.006f, 16, rgb(168, 164, 154));
                for (float s : {-1.0f, 1.0f})
                    b.quad(Vec3(s * 2.85f, 0.011f, z + 2.0f), Vec2(0.3f, 0.6f), rgb(60, 60, 64));
            }
            break;
        case 3:  // bollards along the kerb
            // The first bollard stands half a step in. If the length is a multiple of 2.5, for
            // example 10, the last is at 8.75 and the spacing carries on evenly into a like piece.
            for (float z = 1.25f; z < length; z += 2.5f)
                for (float s : {-1.0f, 1.0f}) {
                    b.cylinder(Vec3(s * 2.9f, 0.0f, z), 0.07f, 0.5f, 6, rgb(60, 64, 72));
                    // The white band is 0.005 wider than the post, so it wraps round it and
                    // doesn't share its surface.
                    b.cylinder(Vec3(s * 2.9f, 0.36f, z), 0.075f, 0.06f, 6, rgb(240, 240, 240));
                }
            break;
        default:  // flower beds
            // Reached by remainder 4. A bed is 1.8 long, so the margin of 2 at both ends keeps it
            // on the piece.
            for (float z = 2.0f; z < length - 2.0f; z += 5.0f)
                for (float s : {-1.0f, 1.0f}) {
                    b.box(Vec3(s * 2.9f, 0.06f, z), Vec3(0.5f, 0.12f, 1.8f), rgb(96, 70, 50));
                    // Four flowers at -0.6, -0.2, 0.2 and 0.6 from the middle of the bed, stepping
                    // left and right in turn. The colour changes with the same parity, so each
                    // side of the bed has one colour.
                    for (int i = 0; i < 4; ++i)
                        b.sphere(
                            Vec3(s * 2.9f + ((i % 2) ? 0.1f : -0.1f), 0.18f, z - 0.6f + 0.4f * i),
                            0.09f, 3, 5, i % 2 ? rgb(240, 90, 120) : rgb(250, 220, 80));
                }
            break;
    }
    return b.build();
}

MeshPtr pathTurn(int variant, float length, float shift) {
    MeshBuilder b("path-turn-" + std::to_string(variant));
    const float hw = kPieceHalfWidth;
    // Sideways shift per unit of length. The rows use it as a slope and the kerbs get the total
    // shift, and both reach exactly shift at the far end. length must not be zero, and what
    // follows the piece has to start at that x offset.
    const float perZ = shift / length;
    tiles(b, -hw + 0.3f, hw - 0.3f, 0.0f, length, 0.005f, 1.0f, scaled(kPaving, 0.97f),
          scaled(kPaving2, 0.97f), kGrout, 200u + variant, perZ);
    kerbs(b, 0.0f, length, hw, shift);
    // A painted arrow shows which way the paving bends. It lies on the tiles and below
    // the asphalt (0.012) and the dirt track that the city and western streets lay over the
    // piece: those overlays run straight, and an arrow poking through them reads as the
    // centre line forking where the street does not.
    float mid = length * 0.5f, sx = perZ * mid;
    // The sign mirrors the arrow: it is applied to the x offsets and to the turning angles alike,
    // so both must keep it. A shift of zero counts as a bend to the +x side.
    float dir = shift >= 0.0f ? 1.0f : -1.0f;
    Color paint = rgb(255, 255, 255);
    // The bars reach from 0.007 to 0.010: they rest exactly on the tiles, which are at 0.005 +
    // 0.002, and stay below the asphalt. Raising the tiles would bury the paint.
    const float y = 0.0085f, t = 0.003f;
    b.box(Vec3(sx, y, mid - 0.8f), Vec3(0.22f, t, 1.6f), paint);
    b.box(Vec3(sx + dir * 0.3f, y, mid + 0.45f), Vec3(0.22f, t, 1.0f), paint, rotY(dir * 40.0f));
    b.box(Vec3(sx + dir * 0.05f, y, mid + 0.7f), Vec3(0.22f, t, 0.7f), paint, rotY(-dir * 45.0f));
    b.box(Vec3(sx + dir * 0.55f, y, mid + 0.7f), Vec3(0.22f, t, 0.7f), paint, rotY(dir * 45.0f));
    return b.build();
}

MeshPtr pathEnd(float back, float length) {
    MeshBuilder b("path-end");
    // The plaza has its own half width of 5 in place of kPieceHalfWidth. The urns, gate posts and
    // beam below are placed by hand to suit it.
    const float hw = 5.0f;
    // The paving begins at -back, behind the origin, while the bands and urns start from z = 0
    // onwards. back must be positive for the stretch behind the origin to exist.
    tiles(b, -hw + 0.3f, hw - 0.3f, -back, length, 0.005f, 1.25f, rgb(226, 214, 196),
          rgb(212, 196, 178), rgb(170, 160, 150), 300u);
    kerbs(b, -back, length, hw);
    // Bonus bands across the plaza.
    const Color bands[6] = {rgb(255, 90, 110),  rgb(255, 170, 60), rgb(255, 230, 70),
                            rgb(110, 210, 110), rgb(80, 170, 255), rgb(170, 110, 255)};
    // The condition keeps bands at least 4 short of the end, where the gate stands. For length 20
    // they lie at z = 2, 6, 10 and 14 and the gate at 18. The colours repeat after six.
    for (int i = 0; i * 4.0f < length - 6.0f; ++i)
        b.quad(Vec3(0, 0.011f, 2.0f + 4.0f * i), Vec2(2.0f * hw - 0.8f, 0.7f), bands[i % 6]);
    // Urns stop 4 before the end for the same reason. The shrub begins at 0.23, inside the 0.35
    // high pot, so it looks planted.
    for (float z = 0.0f; z < length - 4.0f; z += 5.0f)
        for (float s : {-1.0f, 1.0f}) {
            b.cylinder(Vec3(s * 4.5f, 0.0f, z), 0.35f, 0.35f, 8, rgb(200, 196, 190));
            b.sphere(Vec3(s * 4.5f, 0.55f, z), 0.32f, 4, 7, rgb(90, 170, 80));
        }
    // A gate at the far end of the plaza.
    float gz = length - 2.0f;
    for (float s : {-1.0f, 1.0f}) {
        // The post is 3.2 high and the ball starts at 3.15, so they overlap by 0.05 and no gap
        // opens between them.
        b.box(Vec3(s * 4.2f, 1.6f, gz), Vec3(0.5f, 3.2f, 0.5f), rgb(250, 250, 250));
        b.sphere(Vec3(s * 4.2f, 3.45f, gz), 0.3f, 4, 8, rgb(255, 200, 50));
    }
    // The beam is 8.9 long and ends at x = 4.45, level with the outer faces of the posts at 4.2 +
    // 0.25. It is thinner than the posts, so they stand out in front and behind.
    b.box(Vec3(0, 3.1f, gz), Vec3(8.9f, 0.45f, 0.35f), rgb(255, 80, 150));
    return b.build();
}

// --- Street overlays ---------------------------------------------------------------------

MeshPtr streetCity(float z0, float z1) {
    MeshBuilder b("street-city");
    const float hw = kStreetHalfWidth;
    // The street is laid out in level coordinates, as z is compared with the finish line. Lane
    // paint belongs to the part before the finish and coloured bands to the part after it, so z0
    // should lie before it.
    const float finish = tuning::kFinishZ;
    Color asphalt = rgb(74, 76, 84), paint = rgb(245, 245, 240);
    // Patches are 4 long and the last is cut to what is left, so the road ends exactly at z1: from
    // -2 to 9 they measure 4, 4 and 3.
    for (float z = z0; z < z1; z += 4.0f) {
        float len = std::min(4.0f, z1 - z);
        // The 500 keeps the number positive before it is turned into an unsigned value, since
        // converting a negative float is undefined in C++. It covers streets that start as far
        // back as -500. About a quarter of the patches come out darker.
        b.quad(Vec3(0, 0.012f, z + len * 0.5f), Vec2(2.0f * hw, len),
               mix(static_cast<unsigned>(z + 500.0f), 3) % 4u ? asphalt : rgb(70, 72, 80));
    }
    // The side lines are one long quad each, from z0 to the finish. They lie 0.004 above the
    // asphalt.
    for (float s : {-1.0f, 1.0f})
        b.quad(Vec3(s * (hw - 0.2f), 0.016f, (z0 + finish) * 0.5f), Vec2(0.12f, finish - z0),
               paint);
    // A dash is 1.6 long and so is the gap after it. As z is the start of a dash, the limit of
    // finish - 2 makes the last one end at least 0.4 before the finish.
    for (float z = z0 + 1.0f; z < finish - 2.0f; z += 3.2f)
        b.quad(Vec3(0, 0.016f, z + 0.8f), Vec2(0.14f, 1.6f), paint);
    // Two zebra crossings at fixed places in the level. Their stripes lie at 0.017, above the
    // dashes and side lines at 0.016, and so cover them where they cross.
    for (float cz : {18.0f, 52.0f})
        for (float x = -hw + 0.45f; x < hw - 0.3f; x += 0.9f)
            b.quad(Vec3(x, 0.017f, cz), Vec2(0.45f, 2.2f), paint);
    // Beyond the finish: coloured bonus bands.
    const Color bands[6] = {rgb(255, 90, 110),  rgb(255, 170, 60), rgb(255, 230, 70),
                            rgb(110, 210, 110), rgb(80, 170, 255), rgb(170, 110, 255)};
    // Counts the bands to choose their colour, since z itself is a float. The limit of z1 - 0.5
    // leaves room for half a band of 0.45. The colours repeat those of the end plaza, so change
    // both lists together if they are to match.
    int i = 0;
    for (float z = finish + 3.0f; z < z1 - 0.5f; z += 3.0f, ++i)
        b.quad(Vec3(0, 0.017f, z), Vec2(2.0f * hw - 0.3f, 0.9f), bands[i % 6]);
    return b.build();
}

MeshPtr streetWestern(float z0, float z1) {
    MeshBuilder b("street-western");
    // The track is 0.1 wider on each side than the half width the city street uses.
    const float hw = kStreetHalfWidth + 0.1f;
    Color dirt = rgb(190, 152, 104), dirt2 = rgb(182, 144, 98), rut = rgb(150, 116, 80);
    for (float z = z0; z < z1; z += 3.0f) {
        float len = std::min(3.0f, z1 - z);
        // Here 300 is added for the same reason as on the city street, so the start may lie as far
        // back as -300. The choice between the two shades rests on the lowest bit of the hash.
        b.quad(Vec3(0, 0.013f, z + len * 0.5f), Vec2(2.0f * hw, len),
               mix(static_cast<unsigned>(z + 300.0f), 9) % 2u ? dirt : dirt2);
    }
    // The wheel ruts run the whole length, past the finish too.
    for (float s : {-1.0f, 1.0f})
        b.quad(Vec3(s * 0.9f, 0.016f, (z0 + z1) * 0.5f), Vec2(0.4f, z1 - z0), rut);
    // Scatters 70 pebbles. The number is fixed, so a longer track has them further apart.
    for (int i = 0; i < 70; ++i) {
        // One hash gives the whole pebble: its last three decimal digits set x, the next three set
        // z, and the remainder by 90 sets the turn. The pebbles lie in the same places each time.
        unsigned h = mix(777u, static_cast<unsigned>(i));
        // Turns 0 to 999 into -0.5 to just under 0.5 and stretches that over the track less 0.2 on
        // each side. A remainder of 250 lands halfway between the middle and the left limit.
        float x = (static_cast<float>(h % 1000u) / 1000.0f - 0.5f) * 2.0f * (hw - 0.2f);
        float z = z0 + static_cast<float>((h / 1000u) % 1000u) / 1000.0f * (z1 - z0);
        // A pebble spans 0.005 to 0.055 in height, so its foot is under the dirt at 0.013 and it
        // looks pressed in.
        b.box(Vec3(x, 0.03f, z), Vec3(0.12f, 0.05f, 0.09f), rgb(150, 140, 128),
              rotY(static_cast<float>(h % 90u)));
    }
    // Beyond the finish: plank boards across the track.
    for (float z = 81.0f; z < z1 - 0.5f; z += 3.0f)
        b.box(Vec3(0, 0.02f, z), Vec3(2.0f * hw - 0.4f, 0.03f, 0.7f), rgb(160, 100, 60));
    return b.build();
}

// --- Grounds -----------------------------------------------------------------------------

MeshPtr groundNear(float z0, float z1) {
    // The calls to subMesh split the mesh into parts in this order: left ground, right ground, the
    // strip under the path, edge strips. Code that picks parts by number depends on the order, so
    // put new geometry into the fitting part and don't reorder them.
    MeshBuilder b("ground-near");
    Color white(1.0f);
    const float edge = kPieceHalfWidth;
    const float zc = (z0 + z1) * 0.5f, zl = z1 - z0;
    // The centre is the mean of edge and 60 and the width their difference, so the quad covers
    // exactly -60 to -edge. With an edge of 4 that would be a centre of -32 and a width of 56.
    b.quad(Vec3(-(edge + 60.0f) * 0.5f - 0.0f, 0.0f, zc), Vec2(60.0f - edge, zl), white);
    b.subMesh();
    b.quad(Vec3((edge + 60.0f) * 0.5f, 0.0f, zc), Vec2(60.0f - edge, zl), white);
    b.subMesh();
    // The strip under the path lies 0.003 lower than the ground beside it, which keeps it well
    // under the paving.
    b.quad(Vec3(0.0f, -0.003f, zc), Vec2(2.0f * edge, zl), white);  // under the path
    b.subMesh();
    // The edge strips start at the path's edge and cover the first 0.24 of the ground, 0.003 above
    // it.
    for (float s : {-1.0f, 1.0f})
        b.quad(Vec3(s * (edge + 0.12f), 0.003f, zc), Vec2(0.24f, zl), rgb(160, 160, 164));
    return b.build();
}

MeshPtr groundFar(float z0, float z1) {
    // Makes a frame around the near ground. The side pieces begin at x = 60, where the near ground
    // ends, and lie at -0.01, so they stay below it along the seam. The parts come in the order
    // left, right, front and back together, then hills.
    MeshBuilder b("ground-far");
    Color white(1.0f);
    const float zc = (z0 + z1) * 0.5f, zl = z1 - z0;
    // 200 wide around -160 gives -260 to -60. The extra 300 in length lets the sides reach 150
    // past both ends, as far as the two end pieces do.
    b.quad(Vec3(-160.0f, -0.01f, zc), Vec2(200.0f, zl + 300.0f), white);
    b.subMesh();
    b.quad(Vec3(160.0f, -0.01f, zc), Vec2(200.0f, zl + 300.0f), white);
    b.subMesh();
    // The end pieces fill the 120 wide gap between the sides. Each is 150 deep and its centre is
    // 75 outside, so it touches z1 or z0 exactly.
    b.quad(Vec3(0.0f, -0.01f, z1 + 75.0f), Vec2(120.0f, 150.0f), white);
    b.quad(Vec3(0.0f, -0.01f, z0 - 75.0f), Vec2(120.0f, 150.0f), white);
    b.subMesh();
    // Distant hills, whatever the theme.
    for (int i = 0; i < 9; ++i) {
        // Distance uses the remainder by 40 and size the digits above it, so a far hill is not
        // bound to be a large one.
        unsigned h = mix(4242u, static_cast<unsigned>(i));
        // Even numbers go left and odd ones right, 70 to 109 from the middle.
        float x = (i % 2 ? 1.0f : -1.0f) * (70.0f + static_cast<float>(h % 40u));
        // Nine even steps over the ground's length plus 60. For a length of 120 a step is 20, so
        // the hills stand from z0 + 20 to z0 + 180, which is 60 past the far end.
        float z = z0 + 20.0f + static_cast<float>(i) * (zl + 60.0f) / 9.0f;
        float r = 18.0f + static_cast<float>((h / 40u) % 16u);
        // The cone's foot is at -1, below the ground, which hides its rim. The radius is 18 to 33
        // and the height 0.55 of it.
        b.cone(Vec3(x, -1.0f, z), r, r * 0.55f, 9, rgb(120, 150, 140));
    }
    // Two large hills beyond the far end close the view along the street. They belong to the same
    // part as the nine others.
    b.cone(Vec3(-30.0f, -1.0f, z1 + 90.0f), 45.0f, 26.0f, 10, rgb(125, 150, 150));
    b.cone(Vec3(40.0f, -1.0f, z1 + 110.0f), 55.0f, 30.0f, 10, rgb(115, 140, 145));
    return b.build();
}

MeshPtr slabLots() {
    MeshBuilder b("slab-lots");
    Color white(1.0f);
    // Two mirrored lots, each 3.08 wide and 9.1 deep, in fixed coordinates. Their z is negative,
    // so they lie behind the model's origin. Whatever is put on them has to use the same figures.
    const float x0 = 1.62f, x1 = 4.7f, z0 = -11.4f, z1 = -2.3f;
    const float xc = (x0 + x1) * 0.5f, zc = (z0 + z1) * 0.5f;
    b.quad(Vec3(-xc, 0.008f, zc), Vec2(x1 - x0, z1 - z0), white);
    b.subMesh();
    b.quad(Vec3(xc, 0.008f, zc), Vec2(x1 - x0, z1 - z0), white);
    // Closes the right lot, so the walkways form the third part. They lie 0.001 above the lots,
    // touch the lots' inner edge at 1.62 and run 0.3 past each end.
    b.subMesh();
    // Walkways between the lots and the street.
    for (float s : {-1.0f, 1.0f})
        b.quad(Vec3(s * (x0 - 0.05f), 0.009f, zc), Vec2(0.1f, z1 - z0 + 0.6f), white);
    b.subMesh();
    Color border = rgb(172, 170, 166);
    // Four low boxes frame each lot. They are centred on its edges, so half of their 0.06 width
    // covers the rim of the lot and hides the seam.
    for (float s : {-1.0f, 1.0f}) {
        b.box(Vec3(s * x0, 0.02f, zc), Vec3(0.06f, 0.04f, z1 - z0), border);
        b.box(Vec3(s * x1, 0.02f, zc), Vec3(0.06f, 0.04f, z1 - z0), border);
        b.box(Vec3(s * xc, 0.02f, z0), Vec3(x1 - x0, 0.04f, 0.06f), border);
        b.box(Vec3(s * xc, 0.02f, z1), Vec3(x1 - x0, 0.04f, 0.06f), border);
    }
    return b.build();
}

// --- Buildings ---------------------------------------------------------------------------

MeshPtr cityBuilding(int v) {
    // City buildings stand on y = 0 around the origin with their doors towards -z. v may be larger
    // than the number of kinds, as the remainder picks one, but it should not be negative: the
    // remainder would be negative or zero and mostly end in the default.
    MeshBuilder b("building-city-" + std::to_string(v));
    Color glass = rgb(120, 170, 210), lit = rgb(255, 222, 130);
    switch (v % kCityBuildings) {
        case 0: {  // brick apartments with a water tank
            Color brick = rgb(168, 84, 62);
            b.box(Vec3(0, 3.25f, 0), Vec3(4.0f, 6.5f, 4.0f), brick);
            // The plinth is 0.04 wider than the walls on each side, so its faces don't fall
            // together with theirs.
            b.box(Vec3(0, 0.4f, 0), Vec3(4.08f, 0.8f, 4.08f), rgb(110, 60, 50));
            // Ledges at 1.65, 3.25 and 4.85 mark the floors. The window rows that follow sit at
            // 2.4, 4.0 and 5.6, between them, so the storey height of 1.6 has to be changed in
            // both places.
            for (int f = 1; f < 4; ++f)
                b.box(Vec3(0, 1.6f * f + 0.05f, 0), Vec3(4.06f, 0.08f, 4.06f), rgb(200, 170, 150));
            windowGrid(b, Vec3(0), 2.0f, 2.0f, 1.6f, 3, 1.6f, 3, 3, Vec2(0.6f, 0.85f), glass, lit,
                       1u);
            b.box(Vec3(0, 0.75f, -2.03f), Vec3(0.9f, 1.5f, 0.06f), rgb(90, 55, 40));  // door
            // The ground floor gets its own grid with larger panes and another seed. Leaving out
            // the door bay drops the pane at x = 1 on the front and keeps the one at x = -1.
            windowGrid(b, Vec3(0), 2.0f, 2.0f, 0.0f, 1, 1.5f, 2, 2, Vec2(0.8f, 0.7f), glass, lit,
                       2u, true);
            for (float s : {-1.0f, 1.0f}) {  // parapet
                b.box(Vec3(0, 6.65f, s * 1.95f), Vec3(4.0f, 0.3f, 0.1f), rgb(190, 110, 90));
                b.box(Vec3(s * 1.95f, 6.65f, 0), Vec3(0.1f, 0.3f, 4.0f), rgb(190, 110, 90));
            }
            // Four legs from the roof at 6.5 up to 7.3, where the tank begins. The 0.6 added to x
            // puts their middle at (0.6, 0.7), the axis of tank and lid, so the three have to move
            // together.
            for (float x : {-0.4f, 0.4f})
                for (float z : {0.3f, 1.1f})
                    b.box(Vec3(x + 0.6f, 6.9f, z), Vec3(0.08f, 0.8f, 0.08f), rgb(70, 60, 55));
            b.cylinder(Vec3(0.6f, 7.3f, 0.7f), 0.6f, 0.9f, 10, rgb(150, 110, 80));
            b.cone(Vec3(0.6f, 8.2f, 0.7f), 0.65f, 0.35f, 10, rgb(90, 80, 70));
            b.box(Vec3(-1.0f, 6.8f, -0.8f), Vec3(0.8f, 0.5f, 0.6f), rgb(200, 200, 205));
            break;
        }
        case 1: {  // office with ribbon windows
            Color stone = rgb(222, 205, 170);
            b.box(Vec3(0, 4.25f, 0), Vec3(3.8f, 8.5f, 3.8f), stone);
            // Bands 0.7 high at steps of 1.3 leave 0.6 of stone between them. They stand out 0.05
            // from the walls, and one box makes the ribbon on all four sides. Bands 1 and 4 are
            // lighter.
            for (int f = 0; f < 6; ++f)
                b.box(Vec3(0, 1.0f + 1.3f * f, 0), Vec3(3.9f, 0.7f, 3.9f),
                      f % 3 == 1 ? rgb(110, 150, 190) : rgb(90, 130, 175));
            // The door reaches out to z = -1.97, just past the lowest ribbon at -1.95, which would
            // otherwise cut across it.
            b.box(Vec3(0, 0.5f, -1.92f), Vec3(1.4f, 1.0f, 0.1f), rgb(60, 80, 100));
            b.box(Vec3(0.4f, 8.9f, 0.3f), Vec3(1.6f, 0.8f, 1.6f), rgb(200, 185, 150));
            // The mast starts on the roof at 8.5 and is 2 high, which puts the red lamp at 10.5.
            b.cylinder(Vec3(-1.0f, 8.5f, -1.0f), 0.04f, 2.0f, 5, rgb(80, 80, 90));
            b.sphere(Vec3(-1.0f, 10.5f, -1.0f), 0.09f, 3, 5, rgb(255, 60, 60));
            break;
        }
        case 2: {  // corner shop with striped awnings
            Color wall = rgb(150, 185, 205);
            b.box(Vec3(0, 2.1f, 0), Vec3(4.0f, 4.2f, 4.0f), wall);
            windowGrid(b, Vec3(0), 2.0f, 2.0f, 2.0f, 1, 2.0f, 3, 3, Vec2(0.7f, 0.9f), glass, lit,
                       3u);
            for (float s : {-1.0f, 1.0f}) {
                b.box(Vec3(0, 0.9f, s * 2.02f), Vec3(3.2f, 1.3f, 0.06f), rgb(170, 215, 235));
                // Eight strips, each 0.5 wide and 0.5 apart, cover the front from -2 to 2 without
                // gaps. The sign in the turn makes the outer edge hang down on both the front and
                // the back.
                for (int i = 0; i < 8; ++i)
                    b.box(Vec3(-1.75f + 0.5f * i, 1.95f, s * 2.3f), Vec3(0.5f, 0.06f, 0.7f),
                          i % 2 ? rgb(250, 250, 250) : rgb(220, 60, 60), rotX(s * 20.0f));
            }
            b.box(Vec3(0, 4.55f, 0), Vec3(2.4f, 0.7f, 0.2f), rgb(255, 200, 60));
            // The red panel is smaller than the yellow board but 0.04 thicker, so it shows on both
            // faces and leaves the board as a frame.
            b.box(Vec3(0, 4.55f, 0), Vec3(2.0f, 0.4f, 0.24f), rgb(230, 80, 60));
            b.box(Vec3(0, 4.25f, 0), Vec3(4.1f, 0.12f, 4.1f), rgb(120, 150, 170));
            break;
        }
        default: {  // house with a pitched roof
            Color wall = rgb(240, 228, 200);
            b.box(Vec3(0, 1.6f, 0), Vec3(3.6f, 3.2f, 3.4f), wall);
            windowGrid(b, Vec3(0), 1.8f, 1.7f, 0.2f, 2, 1.5f, 2, 2, Vec2(0.6f, 0.7f), glass, lit,
                       4u, true);
            b.box(Vec3(0, 0.65f, -1.72f), Vec3(0.8f, 1.3f, 0.06f), rgb(120, 70, 50));
            // The ridge is at 3.2 + 1.7 + 0.25 = 5.15, and the roof runs 0.15 past the walls at
            // each gable end.
            gableX(b, Vec3(0, 3.2f, 0), 3.9f, 3.4f, 0.25f, rgb(70, 120, 90));
            // The chimney stands from 3.9 to 5.1. At z = 0.6 the roof surface is at 4.55, so the
            // foot is buried and about half a unit shows.
            b.box(Vec3(1.1f, 4.5f, 0.6f), Vec3(0.4f, 1.2f, 0.4f), rgb(150, 80, 60));
            break;
        }
    }
    return b.build();
}

MeshPtr hightCityBuilding(int v) {
    MeshBuilder b("building-hightcity-" + std::to_string(v));
    switch (v % kHightCityBuildings) {
        case 0: {  // blue glass tower
            b.box(Vec3(0, 9.0f, 0), Vec3(4.0f, 18.0f, 4.0f), rgb(70, 110, 170));
            // Thin slabs slightly wider than the tower draw its floors, from 1.2 up to 16.8. This
            // costs one box per floor instead of a grid of panes.
            for (int f = 1; f < 15; ++f)
                b.box(Vec3(0, 1.2f * f, 0), Vec3(4.06f, 0.1f, 4.06f), rgb(200, 215, 230));
            for (float x : {-2.0f, 2.0f})
                for (float z : {-2.0f, 2.0f})
                    b.box(Vec3(x, 9.0f, z), Vec3(0.16f, 18.0f, 0.16f), rgb(210, 220, 235));
            b.box(Vec3(0, 18.6f, 0), Vec3(2.6f, 1.2f, 2.6f), rgb(90, 130, 190));
            b.cylinder(Vec3(0, 19.2f, 0), 0.06f, 3.0f, 5, rgb(200, 200, 210));
            b.sphere(Vec3(0, 22.2f, 0), 0.14f, 3, 6, rgb(255, 50, 50));
            break;
        }
        case 1: {  // stepped silver tower
            Color body = rgb(175, 185, 195), glass = rgb(100, 140, 180), lit = rgb(255, 225, 140);
            // The three tiers stand on each other at 0, 8 and 14. Each grid gets the foot of its
            // tier as c.y and half the tier's width as hx and hz: if a tier changes, its grid must
            // follow, or the panes float or sink into the wall.
            b.box(Vec3(0, 4.0f, 0), Vec3(4.2f, 8.0f, 4.2f), body);
            windowGrid(b, Vec3(0), 2.1f, 2.1f, 0.4f, 6, 1.25f, 3, 3, Vec2(0.7f, 0.8f), glass, lit,
                       11u);
            b.box(Vec3(0, 11.0f, 0), Vec3(3.4f, 6.0f, 3.4f), body);
            windowGrid(b, Vec3(0, 8.0f, 0), 1.7f, 1.7f, 0.3f, 4, 1.35f, 2, 2, Vec2(0.7f, 0.8f),
                       glass, lit, 12u);
            b.box(Vec3(0, 16.5f, 0), Vec3(2.4f, 5.0f, 2.4f), body);
            windowGrid(b, Vec3(0, 14.0f, 0), 1.2f, 1.2f, 0.3f, 3, 1.4f, 2, 2, Vec2(0.5f, 0.8f),
                       glass, lit, 13u);
            // A cone with four sides is a pyramid. It stands on the top tier at 14 + 5 = 19.
            b.cone(Vec3(0, 19.0f, 0), 0.8f, 3.5f, 4, rgb(210, 215, 225));
            break;
        }
        case 2: {  // round teal tower
            b.cylinder(Vec3(0), 2.0f, 16.0f, 12, rgb(80, 160, 170));
            // The rings have twelve sides like the tower, so the facets line up and the rings
            // stand out evenly.
            for (int i = 1; i < 8; ++i)
                b.cylinder(Vec3(0, 2.0f * i, 0), 2.06f, 0.18f, 12, rgb(220, 235, 235));
            b.cylinder(Vec3(0, 16.0f, 0), 1.5f, 0.8f, 12, rgb(200, 215, 220));
            b.sphere(Vec3(0, 16.8f, 0), 1.2f, 5, 10, rgb(120, 190, 200));
            break;
        }
        default: {  // dark tower with a golden crown
            Color glass = rgb(60, 70, 95), lit = rgb(255, 210, 110);
            b.box(Vec3(0, 10.0f, 0), Vec3(3.8f, 20.0f, 3.8f), rgb(50, 55, 70));
            // Fourteen rows of 1.35 starting at 0.6 end at 19.5, just under the roof at 20.
            windowGrid(b, Vec3(0), 1.9f, 1.9f, 0.6f, 14, 1.35f, 3, 3, Vec2(0.6f, 0.8f), glass, lit,
                       21u);
            steppedRoof(b, Vec3(0, 20.0f, 0), 3.8f, 3.8f, 0.0f, 5, 0.45f, 0.7f, rgb(230, 185, 70));
            // The five layers of the crown are 0.45 high and end at 22.25, so the spire starts
            // 0.05 inside the topmost.
            b.cylinder(Vec3(0, 22.2f, 0), 0.08f, 2.2f, 5, rgb(240, 200, 90));
            break;
        }
    }
    return b.build();
}

MeshPtr japanBuilding(int v) {
    MeshBuilder b("building-japan-" + std::to_string(v));
    Color wood = rgb(92, 62, 44), plaster = rgb(240, 236, 225), tile = rgb(62, 66, 82);
    switch (v % kJapanBuildings) {
        case 0: {  // two-storey town house with a skirt roof
            b.box(Vec3(0, 1.3f, 0), Vec3(3.6f, 2.6f, 3.4f), plaster);
            for (float x : {-1.8f, -0.6f, 0.6f, 1.8f})
                for (float z : {-1.7f, 1.7f})
                    b.box(Vec3(x, 1.3f, z), Vec3(0.14f, 2.6f, 0.14f), wood);
            // s picks the front or back for pieces placed by z and the right or left for those
            // placed by x, so one pass covers all four walls.
            for (float s : {-1.0f, 1.0f}) {
                b.box(Vec3(s * 1.8f, 1.3f, 0), Vec3(0.14f, 2.6f, 0.14f), wood);
                for (float y : {0.1f, 1.25f, 2.5f}) {
                    b.box(Vec3(0, y, s * 1.72f), Vec3(3.62f, 0.12f, 0.06f), wood);
                    b.box(Vec3(s * 1.82f, y, 0), Vec3(0.06f, 0.12f, 3.42f), wood);
                }
                for (int i = 0; i < 5; ++i)  // lattice
                    b.box(Vec3(-0.45f + 0.22f * i, 0.6f, s * 1.74f), Vec3(0.05f, 0.9f, 0.05f),
                          rgb(120, 85, 60));
            }
            // The skirt roof is a single slab of 4.5 by 4.3 that passes right through the house.
            // Only its rim outside the walls is seen, which makes the plain box look like two
            // storeys.
            steppedRoof(b, Vec3(0, 1.25f, 0), 3.6f, 3.4f, 0.45f, 1, 0.12f, 0.0f, tile);
            // Four layers of 0.22 end at 3.48, and the ridge beam begins at 3.47 to rest on them.
            steppedRoof(b, Vec3(0, 2.6f, 0), 3.6f, 3.4f, 0.5f, 4, 0.22f, 0.9f, tile);
            b.box(Vec3(0, 3.55f, 0), Vec3(2.2f, 0.16f, 0.3f), rgb(40, 42, 55));
            break;
        }
        case 1: {  // three-tier pagoda
            Color red = rgb(178, 58, 42);
            // The tiers are 2.4, 2.05 and 1.7 wide and start 1.4 apart. Each roof begins at y +
            // 1.2 and ends at y + 1.44, so the next tier stands 0.04 deep in it and no gap shows.
            for (int k = 0; k < 3; ++k) {
                float kk = static_cast<float>(k), w = 2.4f - 0.35f * kk, y = 1.4f * kk;
                b.box(Vec3(0, y + 0.6f, 0), Vec3(w, 1.2f, w), k == 0 ? plaster : red);
                for (float x : {-w / 2, w / 2})
                    for (float z : {-w / 2, w / 2})
                        b.box(Vec3(x, y + 0.6f, z), Vec3(0.12f, 1.2f, 0.12f), red);
                steppedRoof(b, Vec3(0, y + 1.2f, 0), w, w, 0.7f - 0.1f * kk, 2, 0.12f, 0.5f, tile);
            }
            b.cylinder(Vec3(0, 4.4f, 0), 0.07f, 1.6f, 6, rgb(200, 160, 60));
            for (int i = 0; i < 5; ++i)
                b.cylinder(Vec3(0, 4.6f + 0.22f * i, 0), 0.16f, 0.05f, 8, rgb(210, 170, 70));
            break;
        }
        case 2: {  // tea house with a veranda
            b.box(Vec3(0, 0.12f, 0), Vec3(4.0f, 0.24f, 4.0f), rgb(150, 110, 75));
            b.box(Vec3(0, 0.95f, 0), Vec3(3.2f, 1.4f, 3.2f), rgb(248, 244, 230));
            for (float s : {-1.0f, 1.0f})
                for (int i = 0; i < 7; ++i) {
                    // Seven slats from -1.5 to 1.5. The same offset is used along x for the front
                    // and back and along z for the sides, which works because the house is square.
                    float a = -1.5f + 0.5f * i;
                    b.box(Vec3(a, 0.95f, s * 1.62f), Vec3(0.05f, 1.4f, 0.05f), wood);
                    b.box(Vec3(s * 1.62f, 0.95f, a), Vec3(0.05f, 1.4f, 0.05f), wood);
                }
            for (float x : {-1.9f, 1.9f})
                for (float z : {-1.9f, 1.9f})
                    b.box(Vec3(x, 0.9f, z), Vec3(0.12f, 1.4f, 0.12f), wood);
            // Layers of 4.3, 3.5, 2.7, 1.9 and 1.1. The lowest reaches past the veranda posts at
            // 1.9 and so covers them.
            steppedRoof(b, Vec3(0, 1.65f, 0), 3.8f, 3.8f, 0.25f, 5, 0.2f, 0.8f, rgb(120, 110, 95));
            break;
        }
        default: {  // small shrine behind a gate
            Color verm = rgb(220, 70, 40);
            // The shrine is set back by 0.5 in z to leave room for the gate at z = -1.7. Its roof
            // and posts carry the same offset and must move with it.
            b.box(Vec3(0, 0.15f, 0.5f), Vec3(2.8f, 0.3f, 2.6f), rgb(170, 165, 155));
            b.box(Vec3(0, 1.1f, 0.5f), Vec3(2.2f, 1.6f, 2.0f), rgb(235, 225, 205));
            for (float x : {-1.1f, 1.1f})
                for (float z : {-0.5f, 1.5f})
                    b.box(Vec3(x, 1.1f, z), Vec3(0.14f, 1.6f, 0.14f), verm);
            gableX(b, Vec3(0, 1.9f, 0.5f), 2.9f, 2.0f, 0.45f, tile);
            for (float x : {-0.9f, 0.9f}) b.cylinder(Vec3(x, 0.0f, -1.7f), 0.1f, 2.0f, 8, verm);
            b.box(Vec3(0, 2.05f, -1.7f), Vec3(2.6f, 0.18f, 0.24f), rgb(40, 30, 30));
            b.box(Vec3(0, 1.65f, -1.7f), Vec3(2.1f, 0.12f, 0.16f), verm);
            break;
        }
    }
    return b.build();
}

namespace {

// The palette of the Chinese set, kept in one place so that buildings, vehicles, props and street
// furniture agree.
const Color kChinaRed = rgb(190, 32, 30), kChinaGold = rgb(240, 190, 50),
            kLanternRed = rgb(240, 44, 36), kGlazedGreen = rgb(46, 104, 78),
            kDarkTile = rgb(58, 56, 66);

// A hip roof with upswept eaves: a wide eave board, layers narrowing towards a ridge, and
// at each corner a tip that sweeps up and out, the line that says China from afar.
void upsweptRoof(MeshBuilder& b, Vec3 base, float w, float d, float eave, Color c, int layers = 3) {
    const Color under = scaled(c, 0.7f);
    // base is the underside of the eave board, which takes up the first 0.14 of height.
    b.box(base + Vec3(0, 0.07f, 0), Vec3(w + 2.0f * eave, 0.14f, d + 2.0f * eave), under);
    const float layerH = 0.24f;
    for (int k = 0; k < layers; ++k) {
        const float kk = static_cast<float>(k);
        // t runs between 0 and 1 without reaching either. Three layers get 0.25, 0.5 and 0.75,
        // which makes the widths 0.81, 0.63 and 0.44 of the eave and the depths 0.8, 0.6 and 0.4.
        // The depth shrinks faster, so the roof narrows to a ridge along x.
        const float t = (kk + 1.0f) / (static_cast<float>(layers) + 1.0f);
        b.box(base + Vec3(0, 0.14f + layerH * (kk + 0.5f), 0),
              Vec3((w + 2.0f * eave) * (1.0f - 0.75f * t), layerH,
                   (d + 2.0f * eave) * (1.0f - 0.8f * t)),
              k % 2 ? scaled(c, 0.9f) : c);
    }
    // Height of the layers' top above base: 0.86 for three layers, 0.38 for one. The ridge adds
    // 0.12, which matters when something is stacked on the roof.
    const float top = 0.14f + layerH * static_cast<float>(layers);
    b.box(base + Vec3(0, top + 0.06f, 0), Vec3(w * 0.55f, 0.12f, 0.14f), scaled(c, 0.8f));
    // Gold end pieces just beyond the ridge's ends. The sign makes each lean outwards.
    for (float s : {-1.0f, 1.0f})
        b.box(base + Vec3(s * w * 0.28f, top + 0.16f, 0), Vec3(0.12f, 0.22f, 0.16f), kChinaGold,
              rotZ(s * -20.0f));
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) {
            // Angle that points the long x axis of the tip along the diagonal out of its corner. z
            // is negated because a positive turn about y swings +x towards -z. For the corner (1,
            // 1) it is -45 degrees.
            const float yaw = glm::degrees(std::atan2(-z, x));
            const Vec3 corner(x * (w * 0.5f + eave), 0.14f, z * (d * 0.5f + eave));
            // The right-hand turn acts first: the tip is lifted by 28 degrees in its own plane and
            // then swung to its corner. In the other order the lift would be about the fixed z
            // axis and the four corners would no longer match.
            b.box(base + corner + Vec3(x * 0.05f, 0.1f, z * 0.05f), Vec3(0.7f, 0.1f, 0.22f), c,
                  rotY(yaw) * rotZ(28.0f));
        }
}

// A round red paper lantern hanging from `top`, with gold caps and a tassel.
void lantern(MeshBuilder& b, Vec3 top, float r) {
    // Cylinders grow upwards from the point they are given, so the string starts 0.12 below top
    // and ends at it.
    b.cylinder(top - Vec3(0, 0.12f, 0), 0.012f, 0.12f, 4, rgb(40, 30, 24));
    // The whole lantern hangs 0.12 + 2.85 * r below top, tassel included. For r = 0.2 that is
    // 0.69, the figure to use when checking headroom.
    const Vec3 c = top - Vec3(0, 0.12f + r, 0);
    b.sphere(c, r, 5, 8, kLanternRed);
    // The two caps use different offsets because both are built upwards: one fills 0.8 to 1.05 of
    // the radius above the centre, the other the same stretch below it.
    b.cylinder(c + Vec3(0, r * 0.8f, 0), r * 0.55f, r * 0.25f, 8, kChinaGold);
    b.cylinder(c - Vec3(0, r * 1.05f, 0), r * 0.55f, r * 0.25f, 8, kChinaGold);
    b.box(c - Vec3(0, r * 1.45f, 0), Vec3(0.03f, r * 0.8f, 0.03f), kChinaGold);
}

}  // namespace

MeshPtr chinaBuilding(int v) {
    MeshBuilder b("building-china-" + std::to_string(v));
    const Color red = kChinaRed, gold = kChinaGold;
    switch (v % kChinaBuildings) {
        case 0: {  // red hall on a stone terrace, golden roof, lanterns under the eaves
            b.box(Vec3(0, 0.15f, 0), Vec3(4.0f, 0.3f, 3.8f), rgb(205, 198, 186));
            b.box(Vec3(0, 1.55f, 0), Vec3(3.2f, 2.5f, 3.0f), red);
            // The columns stand on the terrace at 0.3 and are centred on the wall plane, so half
            // of each shows.
            for (float x : {-1.6f, -0.55f, 0.55f, 1.6f})
                for (float z : {-1.5f, 1.5f})
                    b.cylinder(Vec3(x, 0.3f, z), 0.1f, 2.5f, 8, rgb(150, 22, 22));
            windowGrid(b, Vec3(0), 1.6f, 1.5f, 0.5f, 1, 1.6f, 3, 3, Vec2(0.6f, 1.0f),
                       rgb(50, 120, 96), rgb(250, 210, 90), 31u);
            b.box(Vec3(0, 2.62f, 0), Vec3(3.3f, 0.25f, 3.1f), gold);
            // With an eave of 0.4 the roof measures 4.0 by 3.8, the same outline as the terrace.
            upsweptRoof(b, Vec3(0, 2.75f, 0), 3.2f, 3.0f, 0.4f, gold);
            // Lanterns hang at z = 1.7, midway between the wall at 1.5 and the edge of the eave at
            // 1.9.
            for (float x : {-1.3f, 1.3f})
                for (float z : {-1.7f, 1.7f}) lantern(b, Vec3(x, 2.75f, z), 0.2f);
            break;
        }
        case 1: {  // five-storey pagoda, red walls and green glazed eaves
            for (int k = 0; k < 5; ++k) {
                // Storeys narrow from 2.4 to 1.2 and start 1.35 apart.
                const float kk = static_cast<float>(k), w = 2.4f - 0.3f * kk, y = 1.35f * kk;
                b.box(Vec3(0, y + 0.55f, 0), Vec3(w, 1.1f, w), k == 0 ? rgb(235, 222, 196) : red);
                for (float s : {-1.0f, 1.0f})
                    b.box(Vec3(0, y + 0.6f, s * (w * 0.5f + 0.02f)), Vec3(0.4f, 0.6f, 0.04f), gold);
                // A one-layer roof ends its layers at y + 1.48, above the foot of the next storey
                // at y + 1.35. That storey hides the ridge and its gold ends, so only the eaves
                // are seen until the top one.
                upsweptRoof(b, Vec3(0, y + 1.1f, 0), w, w, 0.45f - 0.04f * kk, kGlazedGreen, 1);
            }
            // The last ridge ends at 7.0, so the spire starts 0.1 inside it. It rises to 8.5,
            // where the gold ball sits.
            b.cylinder(Vec3(0, 6.9f, 0), 0.06f, 1.6f, 6, gold);
            for (int i = 0; i < 4; ++i)
                b.cylinder(Vec3(0, 7.1f + 0.25f * i, 0), 0.16f - 0.02f * i, 0.06f, 8, gold);
            b.sphere(Vec3(0, 8.6f, 0), 0.14f, 3, 6, gold);
            break;
        }
        case 2: {  // courtyard house: grey wall, red gate under its own little roof
            const Color wall = rgb(168, 162, 156);
            b.box(Vec3(0, 1.3f, 0), Vec3(3.9f, 2.6f, 3.2f), wall);
            b.box(Vec3(0, 2.62f, 0), Vec3(4.0f, 0.12f, 3.3f), rgb(120, 40, 34));
            upsweptRoof(b, Vec3(0, 2.65f, 0), 3.9f, 3.2f, 0.3f, kDarkTile);
            b.box(Vec3(0, 1.0f, -1.62f), Vec3(1.3f, 2.0f, 0.06f), red);
            for (float x : {-0.3f, 0.3f})
                for (int i = 0; i < 3; ++i)
                    b.sphere(Vec3(x, 0.6f + 0.4f * i, -1.66f), 0.05f, 3, 5, gold);
            for (float x : {-0.8f, 0.8f})
                b.box(Vec3(x, 1.1f, -1.7f), Vec3(0.14f, 2.2f, 0.14f), red);
            upsweptRoof(b, Vec3(0, 2.2f, -1.75f), 1.6f, 0.3f, 0.2f, kGlazedGreen, 1);
            for (float x : {-0.8f, 0.8f}) lantern(b, Vec3(x, 2.15f, -1.95f), 0.16f);
            // The windows are centred at 1.95 and would meet the gate, which ends at 2.0. Leaving
            // out the middle bay on the front keeps them apart.
            windowGrid(b, Vec3(0), 1.95f, 1.6f, 1.5f, 1, 0.9f, 3, 2, Vec2(0.45f, 0.45f),
                       rgb(90, 40, 34), rgb(250, 200, 90), 32u, true);
            break;
        }
        case 3: {  // shophouse: red and gold front, hanging signboards, lanterns
            b.box(Vec3(0, 2.3f, 0), Vec3(3.6f, 4.6f, 3.6f), rgb(236, 226, 206));
            b.box(Vec3(0, 0.75f, 0), Vec3(3.7f, 1.5f, 3.7f), red);
            b.box(Vec3(0, 1.58f, 0), Vec3(3.8f, 0.16f, 3.8f), gold);
            windowGrid(b, Vec3(0), 1.8f, 1.8f, 1.7f, 2, 1.3f, 3, 3, Vec2(0.6f, 0.75f),
                       rgb(120, 40, 34), rgb(255, 214, 110), 33u);
            // s moves the boards sideways along each wall: a gold-faced pair on the front and a
            // plain red pair on each side wall.
            for (float s : {-1.0f, 1.0f}) {
                b.box(Vec3(s * 1.3f, 2.7f, -1.9f), Vec3(0.36f, 2.0f, 0.1f), red);
                b.box(Vec3(s * 1.3f, 2.7f, -1.96f), Vec3(0.22f, 1.7f, 0.04f), gold);
                b.box(Vec3(1.9f, 2.7f, s * 1.3f), Vec3(0.1f, 2.0f, 0.36f), red);
                b.box(Vec3(-1.9f, 2.7f, s * 1.3f), Vec3(0.1f, 2.0f, 0.36f), red);
            }
            upsweptRoof(b, Vec3(0, 4.6f, 0), 3.6f, 3.6f, 0.3f, kDarkTile);
            for (float x : {-0.6f, 0.6f}) lantern(b, Vec3(x, 1.55f, -2.0f), 0.18f);
            for (float z : {-0.6f, 0.6f}) lantern(b, Vec3(2.0f, 1.55f, z), 0.18f);
            break;
        }
        default: {  // paifang gate: four red posts, a golden plaque, stacked upswept roofs
            const Color stone = rgb(190, 184, 174);
            // Squaring x tells outer posts from inner ones without regard to sign: 1.7 gives 2.89
            // and a height of 2.4, 0.6 gives 0.36 and a height of 3.0. The middle opening is
            // therefore the taller one.
            for (float x : {-1.7f, -0.6f, 0.6f, 1.7f}) {
                b.box(Vec3(x, 0.2f, 0), Vec3(0.5f, 0.4f, 0.6f), stone);
                b.cylinder(Vec3(x, 0.4f, 0), 0.14f, x * x > 1.0f ? 2.4f : 3.0f, 8, red);
            }
            // The side spans are centred at 1.15, the midpoint between the posts at 0.6 and 1.7.
            for (float s : {-1.0f, 1.0f}) {
                b.box(Vec3(s * 1.15f, 2.6f, 0), Vec3(1.3f, 0.22f, 0.3f), red);
                b.box(Vec3(s * 1.15f, 2.85f, 0), Vec3(1.2f, 0.3f, 0.22f), kGlazedGreen);
                upsweptRoof(b, Vec3(s * 1.15f, 3.0f, 0), 1.2f, 0.25f, 0.2f, kDarkTile, 1);
            }
            b.box(Vec3(0, 3.15f, 0), Vec3(1.5f, 0.25f, 0.3f), red);
            b.box(Vec3(0, 3.5f, 0), Vec3(1.1f, 0.5f, 0.26f), gold);
            b.box(Vec3(0, 3.5f, 0), Vec3(0.8f, 0.3f, 0.3f), red);
            upsweptRoof(b, Vec3(0, 3.75f, 0), 1.4f, 0.3f, 0.28f, kDarkTile, 2);
            for (float x : {-1.15f, 1.15f}) lantern(b, Vec3(x, 2.5f, 0), 0.2f);
            break;
        }
    }
    return b.build();
}

MeshPtr chinaCar(int v) {
    // Vehicles point towards +z, with their shafts, handlebars and headlights at that end. The
    // wheels touch the ground near y = 0, as each axle height equals its wheel radius.
    MeshBuilder b("car-china-" + std::to_string(v));
    const Color tyre = rgb(30, 30, 34), hub = rgb(200, 190, 170), wood = rgb(120, 70, 40);
    switch (v % kChinaCars) {
        case 0: {  // rickshaw: two tall wheels, a red seat under a hood, long shafts ahead
            b.box(Vec3(0, 0.62f, -0.2f), Vec3(0.8f, 0.14f, 0.7f), kChinaRed);
            b.box(Vec3(0, 0.9f, -0.5f), Vec3(0.8f, 0.5f, 0.1f), kChinaRed, rotX(-12));
            b.box(Vec3(0, 1.3f, -0.4f), Vec3(0.86f, 0.06f, 0.7f), rgb(40, 36, 40), rotX(-20));
            b.box(Vec3(0, 1.1f, -0.72f), Vec3(0.86f, 0.45f, 0.05f), rgb(40, 36, 40));
            for (float s : {-1.0f, 1.0f}) {
                wheelX(b, Vec3(s * 0.46f, 0.45f, -0.2f), 0.45f, 0.06f, wood, kChinaGold);
                // The positive turn lowers the front end, so the shafts slope from about 0.65 at
                // the seat to 0.45 at the crossbar.
                b.box(Vec3(s * 0.35f, 0.55f, 0.6f), Vec3(0.05f, 0.05f, 1.4f), wood, rotX(8));
            }
            b.box(Vec3(0, 0.48f, 1.25f), Vec3(0.75f, 0.05f, 0.05f), wood);
            break;
        }
        case 1: {  // delivery tricycle with a crate of red lanterns
            b.box(Vec3(0, 0.55f, -0.3f), Vec3(0.8f, 0.1f, 0.8f), wood);
            b.box(Vec3(0, 0.8f, -0.3f), Vec3(0.8f, 0.4f, 0.8f), rgb(160, 110, 60));
            for (float x : {-0.2f, 0.2f}) b.sphere(Vec3(x, 1.1f, -0.3f), 0.17f, 4, 7, kLanternRed);
            b.box(Vec3(0, 0.6f, 0.35f), Vec3(0.06f, 0.06f, 0.7f), rgb(50, 110, 90));
            b.box(Vec3(0, 0.85f, 0.55f), Vec3(0.22f, 0.06f, 0.25f), rgb(30, 30, 30));
            b.box(Vec3(0, 1.05f, 0.75f), Vec3(0.5f, 0.04f, 0.04f), rgb(50, 110, 90));
            for (float s : {-1.0f, 1.0f})
                wheelX(b, Vec3(s * 0.42f, 0.25f, -0.3f), 0.25f, 0.07f, tyre, hub);
            wheelX(b, Vec3(0, 0.25f, 0.8f), 0.25f, 0.07f, tyre, hub);
            break;
        }
        default: {  // red taxi with a gold band
            b.box(Vec3(0, 0.36f, 0), Vec3(0.8f, 0.36f, 1.75f), kChinaRed);
            b.box(Vec3(0, 0.7f, -0.05f), Vec3(0.72f, 0.34f, 0.9f), kChinaRed);
            // The glass box is wider than the cabin but lower and shorter. It shows only on the
            // sides, and the red around it reads as roof and pillars.
            b.box(Vec3(0, 0.7f, -0.05f), Vec3(0.74f, 0.24f, 0.72f), rgb(60, 80, 100));
            b.box(Vec3(0, 0.44f, 0), Vec3(0.82f, 0.07f, 1.6f), kChinaGold);
            b.box(Vec3(0, 0.92f, -0.05f), Vec3(0.3f, 0.12f, 0.16f), kChinaGold);
            for (float s : {-1.0f, 1.0f})
                for (float z : {0.52f, -0.52f})
                    wheelX(b, Vec3(s * 0.38f, 0.19f, z), 0.19f, 0.14f, tyre, rgb(190, 190, 195));
            break;
        }
    }
    return b.build();
}

MeshPtr chinaProp(int v) {
    MeshBuilder b("prop-china-" + std::to_string(v));
    const Color stone = rgb(176, 172, 164), bronze = rgb(150, 110, 60);
    switch (v % kChinaProps) {
        case 0:  // red post with an arm and two lanterns
            b.box(Vec3(0, 0.1f, 0), Vec3(0.3f, 0.2f, 0.3f), stone);
            b.cylinder(Vec3(0, 0.2f, 0), 0.06f, 2.4f, 8, kChinaRed);
            b.box(Vec3(0, 2.5f, 0), Vec3(1.1f, 0.07f, 0.07f), kChinaRed);
            for (float s : {-1.0f, 1.0f}) {
                b.box(Vec3(s * 0.55f, 2.55f, 0), Vec3(0.12f, 0.08f, 0.1f), kChinaGold,
                      rotZ(s * -25.0f));
                lantern(b, Vec3(s * 0.45f, 2.47f, 0), 0.2f);
            }
            b.sphere(Vec3(0, 2.65f, 0), 0.08f, 3, 6, kChinaGold);
            break;
        case 1:  // string of lanterns between two short posts
            for (float s : {-1.0f, 1.0f}) {
                b.cylinder(Vec3(s * 0.8f, 0, 0), 0.05f, 1.9f, 6, kChinaRed);
                b.sphere(Vec3(s * 0.8f, 1.95f, 0), 0.07f, 3, 6, kChinaGold);
            }
            // Four pieces of string at x = -0.6, -0.2, 0.2 and 0.6, each 0.42 long for a spacing
            // of 0.4, so they overlap slightly.
            for (int i = 0; i < 4; ++i) {
                const float x = -0.6f + 0.4f * static_cast<float>(i);
                // A parabola that is 1.85 at the posts, x = 0.8, and 1.6 in the middle. At 0.6 it
                // gives about 1.74 and at 0.2 about 1.62. The pieces stay level and only their
                // heights follow the curve.
                const float sag = 1.85f - 0.25f * (1.0f - (x / 0.8f) * (x / 0.8f));
                b.box(Vec3(x, sag, 0), Vec3(0.42f, 0.015f, 0.015f), rgb(40, 30, 24));
                lantern(b, Vec3(x, sag, 0), 0.13f);
            }
            break;
        case 2: {  // golden guardian lion on a red plinth
            const Color lion = rgb(214, 164, 64);
            b.box(Vec3(0, 0.2f, 0), Vec3(0.6f, 0.4f, 0.8f), kChinaRed);
            b.box(Vec3(0, 0.42f, 0), Vec3(0.66f, 0.06f, 0.86f), kChinaGold);
            b.box(Vec3(0, 0.7f, -0.08f), Vec3(0.36f, 0.5f, 0.5f), lion);
            b.sphere(Vec3(0, 1.05f, 0.14f), 0.26f, 4, 7, scaled(lion, 0.85f));
            b.sphere(Vec3(0, 1.02f, 0.36f), 0.1f, 3, 5, lion);
            b.sphere(Vec3(0.12f, 0.56f, 0.28f), 0.12f, 3, 6, lion);
            break;
        }
        default:  // bronze incense burner on three legs, smoking
            for (int i = 0; i < 3; ++i) {
                // The legs stand 120 degrees apart, the first towards +z. They end at 0.3, just
                // inside the bowl, which begins at 0.28.
                const float a = glm::radians(120.0f * static_cast<float>(i));
                b.box(Vec3(std::sin(a) * 0.22f, 0.15f, std::cos(a) * 0.22f),
                      Vec3(0.07f, 0.3f, 0.07f), scaled(bronze, 0.8f));
            }
            b.cylinder(Vec3(0, 0.28f, 0), 0.34f, 0.4f, 10, bronze, 0.4f);
            b.cylinder(Vec3(0, 0.68f, 0), 0.42f, 0.06f, 10, scaled(bronze, 1.15f));
            for (float s : {-1.0f, 1.0f})
                b.box(Vec3(s * 0.38f, 0.82f, 0), Vec3(0.06f, 0.22f, 0.18f), bronze);
            // The puffs grow from 0.09 to 0.15 as they rise, and the middle one is moved aside so
            // that the smoke isn't a straight stack.
            for (int i = 0; i < 3; ++i)
                b.sphere(Vec3(0.04f * static_cast<float>(i % 2), 0.95f + 0.22f * i, 0),
                         0.09f + 0.03f * i, 3, 5, rgb(225, 222, 216));
            break;
    }
    return b.build();
}

MeshPtr chinaPavement(float z0, float z1) {
    MeshBuilder b("street-china-pavement");
    // The brick strips begin where the street's half width ends and are 0.6 wide, so they follow
    // when that width changes.
    const float inner = kStreetHalfWidth, outer = kStreetHalfWidth + 0.6f, brick = 0.5f;
    int i = 0;
    for (float z = z0; z < z1; z += brick, ++i)
        for (float s : {-1.0f, 1.0f}) {
            const float len = std::min(brick, z1 - z);
            // The bricks fill 94 percent of their length, and the ground beneath shows as joints.
            // The gold line overlaps their inner edge and is 0.0005 higher for that reason.
            b.quad(Vec3(s * (inner + outer) * 0.5f, 0.013f, z + len * 0.5f),
                   Vec2(outer - inner, len * 0.94f), i % 2 ? rgb(176, 62, 50) : rgb(156, 48, 40));
            b.quad(Vec3(s * (inner + 0.03f), 0.0135f, z + len * 0.5f), Vec2(0.06f, len),
                   kChinaGold);
        }
    return b.build();
}

MeshPtr chinaLanternRow(float length) {
    MeshBuilder b("street-china-lanterns");
    // One span of lanterns with posts at z = 0 only. Repeated every length units, each copy brings
    // the post at which the one before it ends.
    const float x = kStreetHalfWidth + 0.35f, height = 3.3f, sag = 0.45f;
    const int n = 8;
    // Height of the line at t from 0 to 1: 3.3 at both ends and 2.85 in the middle, with about
    // 2.96 at a quarter of the way.
    auto lineY = [&](float t) {
        return height - sag * (1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f));
    };
    for (float s : {-1.0f, 1.0f}) {
        b.cylinder(Vec3(s * x, 0, 0), 0.08f, height + 0.25f, 8, kChinaRed);
        b.sphere(Vec3(s * x, height + 0.3f, 0), 0.12f, 3, 6, kChinaGold);
        // Eight straight pieces follow the curve. Each is turned to the slope between its two
        // ends, and the 0.02 added to its length closes the small gaps at the bends.
        for (int i = 0; i < n; ++i) {
            const float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
            const float y0 = lineY(t0), y1 = lineY(t1);
            // length must be positive. The angle is negated when used because a positive turn
            // about x would tip the far end down, while a positive angle here means that the line
            // rises.
            const float ang = glm::degrees(std::atan2(y1 - y0, (t1 - t0) * length));
            b.box(Vec3(s * x, (y0 + y1) * 0.5f, (t0 + t1) * 0.5f * length),
                  Vec3(0.02f, 0.02f, (t1 - t0) * length + 0.02f), rgb(40, 30, 24), rotX(-ang));
            // The first joint is at the post and gets no lantern, which leaves seven. Odd ones are
            // larger, and the lowest tassels, on lanterns 3 and 5, hang at about 2.19.
            if (i > 0) lantern(b, Vec3(s * x, y0, t0 * length), i % 2 ? 0.2f : 0.16f);
        }
    }
    return b.build();
}

// Western buildings face -z: the false fronts, porches and doors are on that side.
MeshPtr westernBuilding(int v) {
    MeshBuilder b("building-western-" + std::to_string(v));
    Color plank = rgb(150, 100, 60), dark = rgb(95, 62, 38), trim = rgb(235, 220, 190);
    Color glass = rgb(70, 80, 90), lit = rgb(250, 200, 110);
    // z is the face of the front wall, and the porch reaches 1.1 from there towards -z. The
    // negative turn lowers the roof's outer edge. For w = 4 and z = -1.6 the posts stand at x =
    // -1.9, 0 and 1.9 on z = -2.7.
    auto porch = [&](float w, float z, float h) {
        b.box(Vec3(0, 0.1f, z - 0.55f), Vec3(w, 0.2f, 1.1f), dark);
        b.box(Vec3(0, h, z - 0.6f), Vec3(w + 0.1f, 0.1f, 1.3f), plank, rotX(-8.0f));
        for (float x : {-w / 2 + 0.1f, 0.0f, w / 2 - 0.1f})
            b.box(Vec3(x, h / 2, z - 1.1f), Vec3(0.1f, h, 0.1f), dark);
    };
    switch (v % kWesternBuildings) {
        case 0: {  // saloon with a balcony
            // The body is moved back by 0.2 so that the tall front board, the porch and the
            // balcony fit before it.
            b.box(Vec3(0, 1.5f, 0.2f), Vec3(4.0f, 3.0f, 3.4f), plank);
            b.box(Vec3(0, 2.1f, -1.6f), Vec3(4.1f, 4.2f, 0.15f), scaled(plank, 1.1f));
            b.box(Vec3(0, 3.6f, -1.72f), Vec3(2.8f, 0.7f, 0.08f), rgb(240, 215, 140));
            // Six upright blocks stand for the lettering on the sign.
            for (int i = 0; i < 6; ++i)
                b.box(Vec3(-1.0f + 0.4f * i, 3.6f, -1.78f), Vec3(0.22f, 0.35f, 0.04f),
                      rgb(120, 40, 30));
            b.box(Vec3(0, 0.75f, -1.7f), Vec3(0.9f, 1.0f, 0.06f), rgb(120, 80, 40));
            for (float x : {-1.3f, 1.3f}) b.box(Vec3(x, 1.0f, -1.7f), Vec3(0.7f, 0.8f, 0.06f), lit);
            porch(4.0f, -1.6f, 1.9f);
            for (int i = 0; i < 9; ++i)  // balcony rail
                b.box(Vec3(-1.9f + 0.475f * i, 2.25f, -2.55f), Vec3(0.05f, 0.4f, 0.05f), trim);
            b.box(Vec3(0, 2.45f, -2.55f), Vec3(4.0f, 0.06f, 0.06f), trim);
            // The grid is given the body's offset of 0.2 in z. Its front panes end up behind the
            // false front, so it serves the sides and back, and the front has its own lit windows
            // above.
            windowGrid(b, Vec3(0, 0, 0.2f), 2.0f, 1.7f, 0.6f, 2, 1.1f, 2, 2, Vec2(0.5f, 0.6f),
                       glass, lit, 41u);
            break;
        }
        case 1: {  // general store with a stepped front and barrels
            Color paint = rgb(170, 70, 55);
            b.box(Vec3(0, 1.3f, 0.2f), Vec3(3.8f, 2.6f, 3.4f), paint);
            b.box(Vec3(0, 1.8f, -1.6f), Vec3(3.9f, 3.6f, 0.15f), paint);
            b.box(Vec3(0, 3.75f, -1.6f), Vec3(2.2f, 0.4f, 0.15f), paint);
            b.box(Vec3(0, 3.0f, -1.7f), Vec3(3.0f, 0.55f, 0.06f), trim);
            b.box(Vec3(0, 0.8f, -1.7f), Vec3(0.8f, 1.3f, 0.06f), dark);
            for (float x : {-1.2f, 1.2f})
                b.box(Vec3(x, 1.0f, -1.7f), Vec3(0.8f, 0.9f, 0.06f), glass);
            porch(3.8f, -1.6f, 1.9f);
            // The barrels start at 0.2, the top of the porch deck, and so does the crate.
            for (float x : {1.4f, 1.0f}) {
                b.cylinder(Vec3(x, 0.2f, -2.6f), 0.2f, 0.5f, 8, rgb(140, 90, 50));
                b.cylinder(Vec3(x, 0.32f, -2.6f), 0.21f, 0.05f, 8, rgb(60, 60, 60));
            }
            b.box(Vec3(-1.3f, 0.45f, -2.6f), Vec3(0.5f, 0.5f, 0.5f), rgb(185, 140, 85));
            gableZ(b, Vec3(0, 2.6f, 0.2f), 3.8f, 3.4f, 0.1f, dark);
            break;
        }
        case 2: {  // adobe sheriff's office
            Color adobe = rgb(210, 170, 120);
            b.box(Vec3(0, 1.2f, 0), Vec3(3.6f, 2.4f, 3.4f), adobe);
            b.box(Vec3(0, 2.5f, 0), Vec3(3.7f, 0.2f, 3.5f), scaled(adobe, 0.92f));
            // The beam ends start 0.05 inside the wall and stick out by 0.45.
            for (int i = 0; i < 5; ++i)
                b.box(Vec3(-1.4f + 0.7f * i, 2.2f, -1.9f), Vec3(0.14f, 0.14f, 0.5f), dark);
            b.box(Vec3(0, 0.85f, -1.72f), Vec3(0.9f, 1.7f, 0.06f), dark);
            for (float x : {-1.2f, 1.2f}) {
                b.box(Vec3(x, 1.2f, -1.72f), Vec3(0.6f, 0.6f, 0.05f), glass);
                for (int i = 0; i < 3; ++i)
                    b.box(Vec3(x - 0.2f + 0.2f * i, 1.2f, -1.76f), Vec3(0.04f, 0.6f, 0.04f),
                          rgb(40, 40, 40));
            }
            b.box(Vec3(0, 2.05f, -1.75f), Vec3(1.4f, 0.3f, 0.05f), rgb(240, 230, 200));
            b.gem(Vec3(0, 2.05f, -1.8f), 0.14f, 0.26f, rgb(240, 200, 60));
            break;
        }
        default: {  // shed under a water tower
            b.box(Vec3(-0.6f, 1.0f, 0.4f), Vec3(2.6f, 2.0f, 2.8f), plank);
            // The roof takes the same x and z offset as the shed, so the two have to be moved
            // together.
            gableZ(b, Vec3(-0.6f, 2.0f, 0.4f), 2.6f, 2.9f, 0.15f, dark);
            b.box(Vec3(-0.6f, 0.8f, -1.02f), Vec3(0.9f, 1.6f, 0.06f), dark);
            // The legs are spread evenly round (1.4, -0.9), the axis of the tank. They are 3.2
            // high, where the tank starts, and the tank ends at 4.5, where its lid starts.
            for (float x : {0.9f, 1.9f})
                for (float z : {-1.4f, -0.4f})
                    b.box(Vec3(x, 1.6f, z), Vec3(0.12f, 3.2f, 0.12f), dark);
            b.cylinder(Vec3(1.4f, 3.2f, -0.9f), 0.9f, 1.3f, 10, rgb(140, 95, 60));
            for (float y : {3.35f, 4.3f})
                b.cylinder(Vec3(1.4f, y, -0.9f), 0.92f, 0.06f, 10, rgb(60, 60, 60));
            b.cone(Vec3(1.4f, 4.5f, -0.9f), 1.0f, 0.6f, 10, dark);
            break;
        }
    }
    return b.build();
}

// --- Props -------------------------------------------------------------------------------

MeshPtr grassTuft(int v) {
    MeshBuilder b("grass-" + std::to_string(v));
    const Color greens[3] = {rgb(80, 150, 60), rgb(100, 170, 70), rgb(65, 130, 55)};
    switch (v % kGrassTufts) {
        case 0:
            for (int i = 0; i < 9; ++i) {
                // Blades go round in steps of 0.7 radians, nearly a full circle for nine. Three
                // radii and four heights repeat at different rates, so the tuft doesn't look
                // regular.
                float a = 0.7f * i, r = 0.05f + 0.02f * (i % 3);
                b.cone(Vec3(std::sin(a) * r * 2.0f, 0, std::cos(a) * r * 2.0f), 0.04f,
                       0.3f + 0.05f * (i % 4), 4, greens[i % 3]);
            }
            break;
        case 1:
            for (int i = 0; i < 7; ++i) {
                float a = 0.9f * i;
                Vec3 p(std::sin(a) * 0.12f, 0, std::cos(a) * 0.12f);
                b.cone(p, 0.035f, 0.28f, 4, greens[(i + 1) % 3]);
                // Every second stem bears a flower: stems 2 and 6 white, 0 and 4 pink.
                if (i % 2 == 0)
                    b.sphere(p + Vec3(0, 0.3f, 0), 0.045f, 3, 5,
                             i % 4 ? rgb(250, 250, 255) : rgb(250, 160, 200));
            }
            break;
        default:
            // Each leaf is a bar through the middle, so six steps of 30 degrees go all the way
            // round. It is tilted first and then turned. Its low end stays at about 0.025, just
            // above the ground.
            for (int i = 0; i < 6; ++i)
                b.box(Vec3(0, 0.12f, 0), Vec3(0.06f, 0.02f, 0.45f), greens[i % 3],
                      rotY(30.0f * i) * rotX(-25.0f));
            b.sphere(Vec3(0, 0.06f, 0), 0.08f, 3, 5, greens[2]);
            break;
    }
    return b.build();
}

MeshPtr japanTree(int v) {
    MeshBuilder b("tree-japan-" + std::to_string(v));
    Color bark = rgb(95, 65, 50);
    switch (v % kJapanTrees) {
        case 0: {  // cherry in blossom
            b.cylinder(Vec3(0), 0.12f, 1.6f, 7, bark, 0.09f);
            b.box(Vec3(0.3f, 1.6f, 0), Vec3(0.07f, 0.8f, 0.07f), bark, rotZ(-40));
            b.box(Vec3(-0.3f, 1.7f, 0.1f), Vec3(0.07f, 0.8f, 0.07f), bark, rotZ(35));
            const Vec3 c[5] = {{0, 2.3f, 0},
                               {0.6f, 2.0f, 0.2f},
                               {-0.6f, 2.1f, -0.1f},
                               {0.1f, 2.0f, 0.6f},
                               {-0.1f, 2.05f, -0.6f}};
            // Five overlapping balls make the crown, the largest in the middle at the top and the
            // others smaller by 0.05 each.
            for (int i = 0; i < 5; ++i)
                b.sphere(c[i], 0.62f - 0.05f * i, 4, 8,
                         i % 2 ? rgb(250, 190, 210) : rgb(245, 170, 195));
            break;
        }
        case 1: {  // pine in layers
            b.cylinder(Vec3(0), 0.13f, 2.2f, 7, bark, 0.08f);
            // Heights and radii of the three pads, from the bottom up. They are shifted left and
            // right in turn, and the topmost reaches past the trunk's end at 2.2 and hides it.
            const float y[3] = {1.1f, 1.65f, 2.15f}, r[3] = {0.95f, 0.75f, 0.5f};
            for (int i = 0; i < 3; ++i)
                b.cylinder(Vec3(0.1f * (i % 2 ? 1 : -1), y[i], 0), r[i], 0.28f, 8, rgb(40, 100, 60),
                           r[i] * 0.7f);
            break;
        }
        default: {  // maple in autumn
            b.cylinder(Vec3(0), 0.11f, 1.5f, 7, bark, 0.08f);
            const Vec3 c[4] = {
                {0, 2.0f, 0}, {0.5f, 1.8f, 0.1f}, {-0.45f, 1.85f, 0.2f}, {0, 1.75f, -0.5f}};
            for (int i = 0; i < 4; ++i)
                b.sphere(c[i], 0.55f, 4, 8, i % 2 ? rgb(220, 70, 40) : rgb(240, 130, 50));
            break;
        }
    }
    return b.build();
}

MeshPtr cityCar(int v) {
    MeshBuilder b("car-city-" + std::to_string(v));
    const Color bodies[4] = {rgb(215, 45, 50), rgb(250, 200, 30), rgb(50, 110, 210),
                             rgb(240, 240, 240)};
    // The remainder is used as an index here, so v must not be negative and kCityCars must not
    // exceed the four colours in the list.
    Color body = bodies[v % kCityCars], glass = rgb(60, 80, 100);
    Color tyre = rgb(30, 30, 34), hub = rgb(190, 190, 195);
    const bool van = v % kCityCars == 3, hatch = v % kCityCars == 2;
    // Kind 2 is shorter and kind 3 is a van. Lamps and wheels are placed from half, so they follow
    // the length without further changes.
    const float len = hatch ? 1.45f : 1.75f, half = len * 0.5f;
    b.box(Vec3(0, 0.36f, 0), Vec3(0.8f, 0.36f, len), body);
    if (van) {
        b.box(Vec3(0, 0.82f, -0.12f), Vec3(0.78f, 0.6f, len - 0.35f), body);
        b.box(Vec3(0, 0.85f, half - 0.45f), Vec3(0.74f, 0.3f, 0.06f), glass, rotX(-15));
        b.box(Vec3(0, 0.5f, 0), Vec3(0.82f, 0.08f, len - 0.2f), rgb(70, 160, 200));
    } else {
        float cz = hatch ? -0.1f : -0.05f, cl = hatch ? 0.95f : 0.9f;
        b.box(Vec3(0, 0.7f, cz), Vec3(0.72f, 0.34f, cl), body);
        // The glass is wider than the cabin by 0.01 on each side and lower than it, which leaves
        // the body colour as roof and frame. The windscreen is a box of its own at the front.
        b.box(Vec3(0, 0.7f, cz), Vec3(0.74f, 0.24f, cl - 0.18f), glass);
        b.box(Vec3(0, 0.7f, cz + cl * 0.5f + 0.02f), Vec3(0.62f, 0.26f, 0.05f), glass);
    }
    if (v % kCityCars == 1) {  // taxi sign and checker band
        b.box(Vec3(0, 0.92f, -0.05f), Vec3(0.32f, 0.12f, 0.16f), rgb(255, 255, 255));
        // Eight small blocks from z = -0.7 to 0.7, at x = 0.405, just outside the body's side at
        // 0.4.
        for (int i = 0; i < 8; ++i)
            for (float s : {-1.0f, 1.0f})
                b.box(Vec3(s * 0.405f, 0.42f, -0.7f + 0.2f * i), Vec3(0.02f, 0.08f, 0.1f),
                      i % 2 ? rgb(20, 20, 20) : rgb(250, 250, 250));
    }
    for (float s : {-1.0f, 1.0f}) {
        // Pale lamps at +z and red ones at -z show which way the car faces.
        b.box(Vec3(s * 0.28f, 0.4f, half + 0.01f), Vec3(0.16f, 0.08f, 0.04f), rgb(255, 245, 190));
        b.box(Vec3(s * 0.3f, 0.42f, -half - 0.01f), Vec3(0.14f, 0.07f, 0.04f), rgb(220, 30, 30));
        for (float z : {half - 0.35f, -half + 0.35f})
            wheelX(b, Vec3(s * 0.38f, 0.19f, z), 0.19f, 0.14f, tyre, hub);
    }
    return b.build();
}

MeshPtr westernCar(int v) {
    MeshBuilder b("car-western-" + std::to_string(v));
    Color wood = rgb(130, 85, 50), dark = rgb(80, 52, 32), iron = rgb(50, 50, 55);
    auto spokedWheel = [&](Vec3 c, float r, Color rim) {
        wheelX(b, c, r, 0.08f, rim, dark);
        // Each bar runs through the hub, so four of them make eight spokes. At 1.7 * r they end
        // inside the rim.
        for (float a : {0.0f, 45.0f, 90.0f, 135.0f})
            b.box(c + Vec3(0.02f, 0, 0), Vec3(0.05f, r * 1.7f, 0.04f), dark, rotX(a));
    };
    // Remainder 0 is the wagon and any other gives the stagecoach, so a larger kWesternCars would
    // repeat the coach.
    if (v % kWesternCars == 0) {  // covered wagon
        b.box(Vec3(0, 0.65f, 0), Vec3(0.95f, 0.4f, 2.0f), wood);
        // Squares turned by 45 degrees give the canvas its pointed top at about 1.72. The plain
        // box after them fills the spaces between the four.
        for (float z : {-0.8f, -0.25f, 0.3f, 0.85f})
            b.box(Vec3(0, 1.05f, z), Vec3(0.95f, 0.95f, 0.42f), rgb(240, 232, 210), rotZ(45));
        b.box(Vec3(0, 0.95f, 0), Vec3(1.0f, 0.45f, 1.75f), rgb(230, 222, 200));
        b.box(Vec3(0, 0.45f, 1.5f), Vec3(0.08f, 0.06f, 1.2f), dark);
        for (float s : {-1.0f, 1.0f}) {
            // The front wheels are smaller than the rear ones, and their axles are set lower to
            // suit.
            spokedWheel(Vec3(s * 0.55f, 0.45f, 0.7f), 0.42f, iron);
            spokedWheel(Vec3(s * 0.55f, 0.5f, -0.7f), 0.5f, iron);
        }
    } else {  // stagecoach
        b.box(Vec3(0, 1.0f, 0), Vec3(0.95f, 0.85f, 1.3f), rgb(130, 30, 30));
        b.box(Vec3(0, 1.0f, 0), Vec3(0.97f, 0.4f, 0.8f), rgb(240, 200, 90));
        b.box(Vec3(0, 1.47f, 0), Vec3(1.0f, 0.08f, 1.35f), dark);
        b.box(Vec3(0, 1.62f, -0.2f), Vec3(0.7f, 0.22f, 0.6f), rgb(150, 110, 70));
        b.box(Vec3(0, 0.95f, 0.85f), Vec3(0.8f, 0.12f, 0.45f), dark);
        b.box(Vec3(0, 0.45f, 1.5f), Vec3(0.08f, 0.06f, 1.0f), dark);
        for (float s : {-1.0f, 1.0f}) {
            spokedWheel(Vec3(s * 0.55f, 0.4f, 0.6f), 0.38f, rgb(230, 180, 60));
            spokedWheel(Vec3(s * 0.55f, 0.48f, -0.55f), 0.46f, rgb(230, 180, 60));
        }
    }
    return b.build();
}

MeshPtr cityProp(int v) {
    MeshBuilder b("prop-city-" + std::to_string(v));
    Color metal = rgb(60, 66, 74);
    switch (v % kCityProps) {
        case 0:  // street lamp
            b.cylinder(Vec3(0), 0.14f, 0.25f, 8, metal);
            b.cylinder(Vec3(0), 0.06f, 3.2f, 6, metal);
            // The arm reaches out towards +x, so the lamp has to be turned for that side to face
            // the street.
            b.box(Vec3(0.3f, 3.15f, 0), Vec3(0.65f, 0.06f, 0.08f), metal);
            b.box(Vec3(0.58f, 3.05f, 0), Vec3(0.28f, 0.12f, 0.2f), metal);
            b.box(Vec3(0.58f, 2.97f, 0), Vec3(0.22f, 0.05f, 0.15f), rgb(255, 240, 170));
            break;
        case 1:  // bench
            for (int i = 0; i < 3; ++i)
                b.box(Vec3(0, 0.42f, -0.12f + 0.12f * i), Vec3(1.4f, 0.05f, 0.1f),
                      rgb(170, 110, 60));
            // The two back boards lean away from the seat towards -z, so a sitter would face +z.
            for (int i = 0; i < 2; ++i)
                b.box(Vec3(0, 0.62f + 0.14f * i, -0.22f), Vec3(1.4f, 0.1f, 0.04f),
                      rgb(170, 110, 60), rotX(-10));
            for (float x : {-0.6f, 0.6f}) {
                b.box(Vec3(x, 0.2f, 0), Vec3(0.06f, 0.4f, 0.38f), metal);
                b.box(Vec3(x, 0.6f, -0.24f), Vec3(0.06f, 0.45f, 0.05f), metal);
            }
            break;
        case 2:  // fire hydrant
            b.cylinder(Vec3(0), 0.16f, 0.08f, 8, rgb(200, 30, 30));
            b.cylinder(Vec3(0), 0.12f, 0.5f, 8, rgb(225, 40, 35));
            b.sphere(Vec3(0, 0.5f, 0), 0.12f, 4, 8, rgb(225, 40, 35));
            b.box(Vec3(0, 0.32f, 0), Vec3(0.38f, 0.08f, 0.08f), rgb(200, 30, 30));
            b.cylinder(Vec3(0, 0.6f, 0), 0.03f, 0.06f, 6, rgb(230, 200, 60));
            break;
        case 3:  // litter bin
            b.cylinder(Vec3(0), 0.22f, 0.65f, 10, rgb(40, 120, 70));
            b.cylinder(Vec3(0, 0.65f, 0), 0.24f, 0.08f, 10, rgb(30, 90, 55));
            for (int i = 0; i < 3; ++i)
                b.cylinder(Vec3(0, 0.15f + 0.2f * i, 0), 0.225f, 0.03f, 10, rgb(30, 90, 55));
            break;
        default:  // bus stop sign
            b.cylinder(Vec3(0), 0.04f, 2.2f, 6, rgb(200, 200, 205));
            b.box(Vec3(0, 2.2f, 0), Vec3(0.55f, 0.55f, 0.05f), rgb(30, 120, 200));
            // The white and yellow plates are on the +z face only, which makes that the front of
            // the sign.
            b.box(Vec3(0, 2.2f, 0.03f), Vec3(0.3f, 0.18f, 0.02f), rgb(250, 250, 250));
            b.box(Vec3(0, 1.5f, 0.03f), Vec3(0.3f, 0.45f, 0.04f), rgb(250, 220, 60));
            break;
    }
    return b.build();
}

MeshPtr japanProp(int v) {
    MeshBuilder b("prop-japan-" + std::to_string(v));
    Color stone = rgb(160, 158, 150), verm = rgb(220, 70, 40);
    switch (v % kJapanProps) {
        case 0:  // stone lantern
            b.cylinder(Vec3(0), 0.3f, 0.15f, 6, scaled(stone, 0.9f));
            b.cylinder(Vec3(0, 0.15f, 0), 0.1f, 0.6f, 6, stone);
            b.box(Vec3(0, 0.8f, 0), Vec3(0.45f, 0.08f, 0.45f), stone);
            b.box(Vec3(0, 0.98f, 0), Vec3(0.32f, 0.3f, 0.32f), stone);
            // Two bars cross inside the lantern and stick out 0.01 on each side, so all four faces
            // show a light from just two boxes.
            b.box(Vec3(0, 0.98f, 0), Vec3(0.34f, 0.14f, 0.14f), rgb(255, 220, 130));
            b.box(Vec3(0, 0.98f, 0), Vec3(0.14f, 0.14f, 0.34f), rgb(255, 220, 130));
            b.cone(Vec3(0, 1.13f, 0), 0.4f, 0.25f, 6, scaled(stone, 0.85f));
            b.sphere(Vec3(0, 1.42f, 0), 0.07f, 3, 6, stone);
            break;
        case 1:  // paper lantern on a post
            b.box(Vec3(0, 1.0f, 0), Vec3(0.1f, 2.0f, 0.1f), rgb(92, 62, 44));
            b.box(Vec3(0.25f, 1.9f, 0), Vec3(0.55f, 0.07f, 0.07f), rgb(92, 62, 44));
            b.cylinder(Vec3(0.45f, 1.78f, 0), 0.02f, 0.1f, 4, rgb(30, 30, 30));
            b.sphere(Vec3(0.45f, 1.55f, 0), 0.22f, 5, 8, rgb(230, 50, 40));
            b.cylinder(Vec3(0.45f, 1.34f, 0), 0.12f, 0.05f, 8, rgb(30, 30, 30));
            b.cylinder(Vec3(0.45f, 1.72f, 0), 0.12f, 0.05f, 8, rgb(30, 30, 30));
            break;
        case 2:  // bamboo clump
            // Five stalks round a small circle, 1.8 to 2.3 high.
            for (int i = 0; i < 5; ++i) {
                float a = 1.3f * i;
                Vec3 p(std::sin(a) * 0.18f, 0, std::cos(a) * 0.18f);
                float h = 1.8f + 0.25f * (i % 3);
                b.cylinder(p, 0.045f, h, 6, rgb(110, 170, 80));
                // Rings mark the joints every 0.45 up to the stalk's height, so a taller stalk can
                // get more of them. They are slightly wider than the stalk to show.
                for (float y = 0.4f; y < h; y += 0.45f)
                    b.cylinder(p + Vec3(0, y, 0), 0.05f, 0.03f, 6, rgb(90, 140, 60));
                b.box(p + Vec3(0.12f, h - 0.1f, 0), Vec3(0.3f, 0.02f, 0.08f), rgb(90, 160, 70),
                      rotZ(-20));
            }
            break;
        default:  // small gate
            for (float x : {-0.6f, 0.6f}) b.cylinder(Vec3(x, 0, 0), 0.06f, 1.5f, 8, verm);
            b.box(Vec3(0, 1.55f, 0), Vec3(1.7f, 0.12f, 0.16f), rgb(40, 30, 30));
            b.box(Vec3(0, 1.46f, 0), Vec3(1.55f, 0.08f, 0.12f), verm);
            b.box(Vec3(0, 1.2f, 0), Vec3(1.4f, 0.07f, 0.08f), verm);
            break;
    }
    return b.build();
}

MeshPtr westernProp(int v) {
    MeshBuilder b("prop-western-" + std::to_string(v));
    Color cactus = rgb(70, 140, 80);
    switch (v % kWesternProps) {
        case 0:  // saguaro cactus
            b.cylinder(Vec3(0), 0.18f, 2.0f, 8, cactus);
            // A ball with the stem's own radius, centred at its upper end, rounds it off. Both
            // arms are finished in the same way, so a change in height has to be made to stem and
            // ball together.
            b.sphere(Vec3(0, 2.0f, 0), 0.18f, 4, 8, cactus);
            b.box(Vec3(0.3f, 0.9f, 0), Vec3(0.45f, 0.2f, 0.2f), cactus);
            b.cylinder(Vec3(0.48f, 0.9f, 0), 0.11f, 0.7f, 8, cactus);
            b.sphere(Vec3(0.48f, 1.6f, 0), 0.11f, 3, 6, cactus);
            b.box(Vec3(-0.28f, 1.2f, 0), Vec3(0.4f, 0.18f, 0.18f), cactus);
            b.cylinder(Vec3(-0.44f, 1.2f, 0), 0.1f, 0.5f, 8, cactus);
            b.sphere(Vec3(-0.44f, 1.7f, 0), 0.1f, 3, 6, cactus);
            break;
        case 1:  // barrel cacti with a flower
            b.sphere(Vec3(0, 0.25f, 0), 0.28f, 5, 8, cactus);
            b.sphere(Vec3(0.35f, 0.16f, 0.1f), 0.18f, 4, 7, scaled(cactus, 1.1f));
            b.sphere(Vec3(0, 0.55f, 0), 0.08f, 3, 5, rgb(250, 110, 170));
            b.box(Vec3(0, 0.03f, 0), Vec3(0.8f, 0.06f, 0.6f), rgb(170, 140, 100));
            break;
        case 2:  // water barrel
            b.cylinder(Vec3(0), 0.28f, 0.75f, 10, rgb(140, 90, 50));
            // The hoops are 0.01 wider than the barrel, which keeps them visible.
            for (float y : {0.1f, 0.36f, 0.62f})
                b.cylinder(Vec3(0, y, 0), 0.29f, 0.05f, 10, rgb(55, 55, 58));
            b.cylinder(Vec3(0, 0.75f, 0), 0.26f, 0.02f, 10, rgb(110, 70, 40));
            break;
        default: {  // dead tree
            Color bark = rgb(120, 100, 85);
            b.cylinder(Vec3(0), 0.12f, 1.6f, 6, bark, 0.06f);
            b.box(Vec3(0.25f, 1.3f, 0), Vec3(0.06f, 0.8f, 0.06f), bark, rotZ(-45));
            b.box(Vec3(-0.2f, 1.1f, 0.1f), Vec3(0.05f, 0.6f, 0.05f), bark, rotZ(50));
            b.box(Vec3(0.05f, 1.5f, -0.2f), Vec3(0.05f, 0.6f, 0.05f), bark, rotX(40));
            break;
        }
    }
    return b.build();
}

MeshPtr diamond() {
    MeshBuilder b("diamond");
    b.gem(Vec3(0), 0.13f, 0.28f, rgb(70, 220, 255));
    return b.build();
}

MeshPtr endDiamond() {
    MeshBuilder b("diamond-end");
    // The same shape as the diamond, about three times as large and raised by 0.3. The gold disc
    // beneath it has a radius of 0.45 and lies a little below the model's origin, so the place to
    // put it must allow for that.
    b.gem(Vec3(0, 0.3f, 0), 0.4f, 0.9f, rgb(255, 80, 200));
    b.cylinder(Vec3(0, -0.15f, 0), 0.45f, 0.05f, 12, rgb(255, 215, 80));
    return b.build();
}

}  // namespace game::levelmodels
