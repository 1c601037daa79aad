#pragma once
// The scene's tuning values, in one place, with the measurements behind them.
//
// A level runs along the street's centre line (layout::kStreetCentreX) from the start (z = -5) to
// the finish marker (kFinishZ), then through the bonus zone to the level-complete trigger
// (kLevelCompleteZ). Crowd rows stand from z = 7 to z = 70 and walk towards the hole at 1 u/s, so
// after the last row the hole crosses an empty stretch where it only shrinks: it reaches the finish
// only if it has eaten well. The values were chosen by sweeping them with the headless game:
//
//   pitgobbler --headless --summary --frames 20000 --data-dir D        (no input)
//   pitgobbler --headless --autoplay --summary --runs 20 --data-dir D  (built-in player)
//
// With ballSpeed 2.8, leftandrightmax 1.25 and the finish at 86: no input loses levels
// 1 to 6 (it swallows 80..137 characters, only the formations on the centre line); the
// autoplay clears levels 1 to 40 in a row (240..390 characters); a level lasts 33 to 36 s.
// With the top shop upgrades (game/flow/Upgrades.h) no input still loses level 1 at 1/30 to
// 1/144 s frames; a full star gauge's bonus phase is what lets a level be won from behind.
// Every value is per second of game time: scripts/sweep-frame-times plays the same two
// checks at 1/15 to 1/144 s frames and with uneven ones.
// Faster balls (3.0 and up) or a finish at 84 or nearer let a straight line survive on
// some levels; side formations closer than 1.15 let a straight line eat into them;
// farther than 1.5 the autoplay (and a player) cannot reach enough of them in time.
namespace game::tuning {

inline constexpr float kFinishZ = 86.0f;
inline constexpr float kLevelCompleteZ = 103.0f;

// Forward speed before the finish: the finish comes after about 32 s.
inline constexpr float kBallSpeed = 2.8f;
// Forward speed in the bonus zone: at most 3.8 s more, where the fast shrink (4.8 a
// tick) usually completes the level sooner.
inline constexpr float kBonusBallSpeed = 4.5f;
// A held finger closes 13 % of the sideways gap per frame at 60 fps, and as much per second
// at any other frame rate: half the gap in about 0.09 s, 90 % in 0.3 s. The hole itself trails the
// ball through the follower, whose pace follows the speed upgrade: the trailing distance is 0.1 +
// 0.7 x ballSpeed / speed value, 1.13 units at the starting speed value 1.9.
inline constexpr float kLerpSpeed = 8.0f;
// Sideways offset of the side formations from the centre line.
inline constexpr float kLeftAndRightMax = 1.25f;

}  // namespace game::tuning
