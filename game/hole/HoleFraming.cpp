/*
 * Works out how far the camera must pull back for a hole and moves it there smoothly. The width on
 * screen is measured by projecting the hole's rim, and a bisection inverts that measure into the
 * diameters that fill the allowed fractions. stepFraming caches those diameters in the state,
 * derives a goal from them, advances the spring and then enforces the maximum width. framingPose
 * turns the resulting pull-back into a camera pose, so it belongs after the frame's last step.
 */
#include "game/hole/HoleFraming.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kRimPoints = 64;
constexpr float kSlice = 1.0f / 240.0f;  // seconds

// The pull-back floor that keeps a hole of `diameter` within `limit` (a diameter at pull-back 1):
// the picture at pull-back k is the picture at 1 scaled down by k.
float pullBackWithin(float diameter, float limit) {
    // With a limit of 3, a hole of 6 needs pull-back 2, while a hole of 2 stays at 1. A limit of 0
    // sets no demand and avoids the division.
    return limit > 0.0f ? std::max(1.0f, diameter / limit) : 1.0f;
}

void prepare(FramingState& state, const FramingSettings& s, float aspect) {
    // The bisections run again only when the aspect changes. Changed settings are not noticed, so
    // one state belongs to one set of settings.
    if (state.aspect == aspect && state.maxDiameter > 0.0f) return;
    state.aspect = aspect;
    state.comfortDiameter = diameterForWidth(s, s.comfortWidth, aspect);
    state.bonusDiameter = diameterForWidth(s, s.bonusComfortWidth, aspect);
    state.maxDiameter = diameterForWidth(s, s.maxWidth, aspect);
}

}  // namespace

pg::Quat framingRotation(const FramingSettings& s) {
    return pg::yawDegrees(0.0f) *
           glm::angleAxis(glm::radians(s.pitchDegrees), pg::Vec3(1.0f, 0.0f, 0.0f));
}

float holeWidthFraction(const FramingSettings& s, float diameter, float aspect) {
    const pg::Quat r = framingRotation(s);
    const pg::Vec3 forward = r * pg::Vec3(0.0f, 0.0f, 1.0f);
    const pg::Vec3 right = r * pg::Vec3(1.0f, 0.0f, 0.0f);
    const pg::Vec3 eye(0.0f, s.offset.y, s.offset.z);
    const float tanHalf = aspect * pg::tanHalfAngle(s.fieldOfView);
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < kRimPoints; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kRimPoints;
        const pg::Vec3 rim(0.5f * diameter * std::cos(a), 0.0f, 0.5f * diameter * std::sin(a));
        const pg::Vec3 v = rim - eye;
        const float depth = glm::dot(v, forward);
        // A rim point at or behind the camera's plane has no usable projection; it counts as
        // filling the screen, which also keeps the division below away from zero.
        if (depth <= 1e-3f) return 1.0f;
        const float x = glm::dot(v, right) / (depth * tanHalf);  // -1 .. 1 across the screen
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // The screen spans 2 units from -1 to 1, so half the extent is the fraction: a rim from -0.4
    // to 0.4 covers 0.4.
    return std::min(1.0f, (hi - lo) * 0.5f);
}

float diameterForWidth(const FramingSettings& s, float fraction, float aspect) {
    // Doubles `hi` until it covers the fraction, with a stop for fractions that are never reached,
    // then halves the bracket 40 times. Returning `lo` gives the side that was measured below the
    // fraction.
    float lo = 0.0f, hi = 1.0f;
    while (holeWidthFraction(s, hi, aspect) < fraction && hi < 1e4f) hi *= 2.0f;
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (lo + hi);
        (holeWidthFraction(s, mid, aspect) < fraction ? lo : hi) = mid;
    }
    return lo;
}

float bonusNearness(const FramingSettings& s, float toFinish) {
    // Without a lead there is no ramp, only a switch at the finish, and no division by zero.
    if (s.bonusLead <= 0.0f) return toFinish <= 0.0f ? 1.0f : 0.0f;
    const float x = std::clamp(1.0f - toFinish / s.bonusLead, 0.0f, 1.0f);
    // Smoothstep, flat at both ends. With a lead of 8, 6 units before the finish gives x = 0.25
    // and a result of about 0.16; 4 units gives 0.5.
    return x * x * (3.0f - 2.0f * x);
}

void stepFraming(FramingState& state, const FramingSettings& s, float diameter, float bonus,
                 float aspect, float dt) {
    prepare(state, s, aspect);
    const float comfort =
        state.comfortDiameter + (state.bonusDiameter - state.comfortDiameter) * bonus;
    // The larger demand wins. With bonusPullBack 2.4 and bonus 0.5 the second term is 1.7, so a
    // hole that needs only 1.3 is still seen from 1.7.
    const float goal =
        std::max(pullBackWithin(diameter, comfort), 1.0f + (s.bonusPullBack - 1.0f) * bonus);
    // Every goal is at least 1, so 0 can mark a fresh state. Starting from the current goal keeps
    // the first step from sweeping up from 0.
    if (state.goal <= 0.0f) state.goal = goal;
    if (dt > 0.0f) {
        // A critically damped spring, exact for a goal held over a step, stepped in slices
        // of at most kSlice with the goal moving in a straight line from the last frame's to
        // this one's: a long frame then moves the camera as several short ones would.
        const float omega = 2.0f / std::max(1e-3f, s.smoothTime);
        // A step of 0.01 s is 2.4 slices long, so it is cut into 3 equal ones.
        const int slices = std::max(1, static_cast<int>(std::ceil(dt / kSlice)));
        const float h = dt / static_cast<float>(slices);
        const float e = std::exp(-omega * h);
        for (int i = 1; i <= slices; ++i) {
            const float g = state.goal + (goal - state.goal) * (static_cast<float>(i) / slices);
            const float x = state.pullBack - g;
            // `t` is a distance, not a time: the linear term of the spring's closed solution. It
            // and `x` are taken from the old state before speed and pull-back are overwritten.
            const float t = (state.speed + omega * x) * h;
            state.speed = (state.speed - omega * t) * e;
            state.pullBack = g + (x + t) * e;
        }
    }
    // A step of 0 seconds leaves the stored goal alone, so the next timed step still ramps from
    // the last timed one.
    if (dt > 0.0f) state.goal = goal;
    // The hard limit comes after the spring and also holds at dt 0. Inward speed is dropped, as it
    // would push against the limit in the next step; outward speed is kept.
    const float floor = pullBackWithin(diameter, state.maxDiameter);
    if (state.pullBack < floor) {
        state.pullBack = floor;
        state.speed = std::max(state.speed, 0.0f);
    }
    if (state.pullBack < 1.0f) {
        state.pullBack = 1.0f;
        state.speed = std::max(state.speed, 0.0f);
    }
}

CameraPose framingPose(const FramingSettings& s, const FramingState& state, pg::Vec3 hole,
                       float cameraX) {
    const float k = state.pullBack;
    // Only height and distance behind scale with the pull-back. The height counts from y = 0, not
    // from the hole's own y.
    return {pg::Vec3(cameraX, k * s.offset.y, hole.z + k * s.offset.z), framingRotation(s)};
}

}  // namespace game
