#pragma once
// How the camera frames the hole. It stands at a fixed offset behind and above the hole,
// looking down the street at a fixed pitch, and pulls back along that offset (rising as it
// goes) as the hole grows, so that the opening covers no more than a set fraction of the
// screen width and the street ahead stays in view. The pull-back scales the whole offset,
// the look-ahead with it: a bigger hole seen from farther keeps the composition of a small
// one seen from near (the fog distances scale with it too).
//
// The pull-back follows its goal with a critically damped spring stepped in closed form: no
// jump in speed when the size pulses, and the same motion at any frame rate.
#include "platform/engine/Math.h"

namespace game {

struct FramingSettings {
    pg::Vec3 offset{0.0f, 6.2f, -5.5f};  // eye from the hole's centre at pull-back 1 (x unused)
    float pitchDegrees = 42.0f;          // downwards
    float fieldOfView = 60.0f;           // vertical, degrees
    // Width fraction of the screen the pull-back aims to keep the opening at, and in the
    // bonus zone (where the hole grows fastest) a little less.
    float comfortWidth = 0.45f;
    float bonusComfortWidth = 0.4f;
    // Never more than this, even while the spring catches up with a fast growth.
    float maxWidth = 0.58f;
    // Near the finish the camera already pulls back this far, ready for the bonus zone,
    // where the hole swells within a fraction of a second; the lead is how far before the
    // finish (world units) it starts.
    float bonusPullBack = 2.4f;
    float bonusLead = 8.0f;
    float smoothTime = 0.45f;  // seconds: the spring's time to settle most of the way
    float fogStart = 12.0f;    // at pull-back 1
    float fogEnd = 27.0f;
};

// Where the spring stands. The diameters are worked out for one aspect and kept.
struct FramingState {
    float pullBack = 1.0f;
    float speed = 0.0f;  // of the pull-back, per second
    float goal = 0.0f;   // the last step's goal (0 before the first)
    float aspect = 0.0f;
    float comfortDiameter = 0.0f;
    float bonusDiameter = 0.0f;
    float maxDiameter = 0.0f;
};

struct CameraPose {
    pg::Vec3 position;
    pg::Quat rotation;
};

// The camera's rotation: level, looking along +z, pitched down.
pg::Quat framingRotation(const FramingSettings& s);

// Fraction of the screen width (aspect = width / height) that a hole of `diameter` on the
// ground covers, seen at pull-back 1. Grows faster than the diameter (the near rim comes
// closer), and 1 or more once the rim reaches the camera's plane.
float holeWidthFraction(const FramingSettings& s, float diameter, float aspect);

// The largest diameter that covers at most `fraction` of the screen width at pull-back 1.
float diameterForWidth(const FramingSettings& s, float fraction, float aspect);

// How near the bonus zone a hole `toFinish` world units before the finish stands: 0 at
// the lead's distance or farther, 1 at the finish and beyond (smoothly in between).
float bonusNearness(const FramingSettings& s, float toFinish);

// One step of `dt` seconds towards the framing of a hole of `diameter`, `bonus` near the
// bonus zone (`bonusNearness`). A step of 0 seconds only keeps the hole within the
// maximum width: for a size that changed after the frame's step.
void stepFraming(FramingState& state, const FramingSettings& s, float diameter, float bonus,
                 float aspect, float dt);

// The camera's pose for the hole centred at `hole`, with the camera kept at `cameraX`.
CameraPose framingPose(const FramingSettings& s, const FramingState& state, pg::Vec3 hole,
                       float cameraX);

}  // namespace game
