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
// With ballSpeed 2.8, leftandrightmax 1.25 and the finish at 86 (for a hole that trailed the
// ball by 1.13 units; see kFinishZ): no input loses levels 1 to 6 (it swallows 80..137 characters,
// only the formations on the centre line); the autoplay clears levels 1 to 40 in a row (240..390
// characters); a level lasts 33 to 36 s. With the top shop upgrades (game/flow/Upgrades.h) no input
// still loses level 1 at 1/30 to 1/144 s frames; a full star gauge's bonus phase is what lets a
// level be won from behind. Every value is per second of game time: scripts/sweep-frame-times plays
// the same two checks at 1/15 to 1/144 s frames and with uneven ones. Faster balls (3.0 and up) or
// a finish at 84 or nearer let a straight line survive on some levels; side formations closer
// than 1.15 let a straight line eat into them; farther than 1.5 the autoplay (and a player) cannot
// reach enough of them in time.
namespace game::tuning {

// The hole rides 0.74 units nearer the ball since it answers the finger at once (see
// kFollowerPace): the finish stands that much farther, so a straight line reaches it when it
// did before (at 86 a straight line survived level 1 at 1/15 s frames).
inline constexpr float kFinishZ = 86.75f;
inline constexpr float kLevelCompleteZ = 103.0f;

// Forward speed before the finish: the finish comes after about 32 s.
inline constexpr float kBallSpeed = 2.8f;
// Forward speed in the bonus zone: at most 3.8 s more, where the fast shrink (4.8 a
// tick) usually completes the level sooner.
inline constexpr float kBonusBallSpeed = 4.5f;
// The hole must answer the finger at once: it covers 90 % of a sideways drag within 0.5 s
// (tests/game/hole/SteeringResponseTest.cpp measures it at 1/30, 1/60 and 1/120 s frames:
// 0.40 s at each, without swinging past the finger). A held finger closes 27 % of the ball's
// sideways gap per frame at 60 fps, and as much per second at any other frame rate: 90 % in
// 0.12 s. The hole trails the ball through the follower, whose pace is the speed value (which
// the speed upgrade raises) times kFollowerPace: the trailing distance is 0.1 + 0.7 x
// ballSpeed / (speed value x pace), 0.39 units at the starting speed value 1.9; it turns at
// up to kFollowerTurn degrees a second, enough to head for a new lane within a tenth of a
// second. At pace 1, 300 degrees a second and lerp 8 it trailed by 1.13 units and took 1.08 s.
inline constexpr float kLerpSpeed = 16.0f;
inline constexpr float kFollowerPace = 3.5f;
inline constexpr float kFollowerTurn = 720.0f;
// Sideways offset of the side formations from the centre line.
inline constexpr float kLeftAndRightMax = 1.25f;

}  // namespace game::tuning
