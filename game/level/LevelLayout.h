#pragma once
// Where a level's things stand, in world units: the facts that the level plan, the scene
// builders and the built-in player share. Every level has the same frame; only the draws
// of the level plan differ.
#include "platform/engine/Math.h"

namespace game::layout {

// The centre line of the street (world x): the path, the crowd, the diamonds, the ball and
// the camera are laid out about it.
inline constexpr float kStreetCentreX = 19.12f;

// The path root: the begin piece starts here, on the centre line.
inline constexpr float kPathStartZ = -8.0f;
// Consecutive path pieces overlap by this much, so no seam shows between them.
inline constexpr float kPieceOverlap = 0.25f;

// The line of diamonds: 60 gems alternately left and right of the centre line, from about
// z = 47 on; the end diamond waits in the bonus zone.
inline constexpr int kLineDiamonds = 60;
inline constexpr float kDiamondHeight = 0.15f;
inline constexpr float kDiamondLineZ = 46.7f;
inline constexpr float kEndDiamondZ = 98.0f;

// The crowd spawner's own position: the first crowd character stands on it.
inline constexpr pg::Vec3 kSpawnerPosition{kStreetCentreX, 0.0f, 6.2f};

// Prop cubes beside the street, 1.5 either side of the centre line.
inline constexpr float kOuterCubeRightX = kStreetCentreX + 1.5f;
inline constexpr float kOuterCubeLeftX = kStreetCentreX - 1.5f;
// The pair of the first cube kind stands closer in (0.93 either side, the right one a
// hair further out and lower, as the level was first laid out).
inline constexpr float kInnerCubeRightX = 20.05f;
inline constexpr float kInnerCubeLeftX = kStreetCentreX - 0.93f;
inline constexpr float kCubeHeight = 0.17f;
inline constexpr float kInnerRightCubeHeight = 0.16f;

}  // namespace game::layout
