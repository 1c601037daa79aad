#pragma once
// The figure animation player: a set of named clips, one of them current, played by name.
// A clip is a small procedural motion (leg and arm swing, a body bob, a jump) sampled into
// a `FigurePose`. The pose is plain data: any renderer may read it, and the player also
// applies it to the figure's rig, the child objects named in `RigNames`, so a figure made
// of parts moves with no help from the renderer.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace pg::anim {

// A figure's body at one moment, in the figure's own space (it faces its local +z).
// Angles in radians, lengths in the figure's units.
struct FigurePose {
    float lift = 0.0f;      // body raised above its rest height (bob, jump)
    float lean = 0.0f;      // body tilted forward
    float legSwing = 0.0f;  // left leg forward by this much, right leg back by as much
    float armSwing = 0.0f;  // left arm back by this much, right arm forward (counter swing)
    float armRaise = 0.0f;  // both arms lifted sideways from hanging
    bool operator==(const FigurePose&) const = default;
};

// One named motion. A cycle lasts `period` seconds; a looping clip repeats, another one
// holds its last pose.
struct AnimationClip {
    std::string name;
    float period = 1.0f;
    bool loop = true;
    float legSwing = 0.0f;  // amplitude of the leg swing
    float armSwing = 0.0f;  // amplitude of the arm swing
    float bob = 0.0f;       // body lift when the legs pass each other
    float jump = 0.0f;      // height of one hop per cycle
    float armRaise = 0.0f;  // arms lifted, with a small wave around it
    float lean = 0.0f;      // constant forward tilt

    FigurePose sample(float time) const;
};

using ClipSet = std::vector<AnimationClip>;

// Names of the rig parts, searched among the animator object's descendants. A part that
// is missing is simply not posed.
struct RigNames {
    std::string body = "Body";
    std::string legLeft = "LegL";
    std::string legRight = "LegR";
    std::string armLeft = "ArmL";
    std::string armRight = "ArmR";
};

class MeshAnimator : public BehaviourT<MeshAnimator> {
    // What a frame's update reads and writes comes first, so that it lies in a few cache
    // lines: a crowd has thousands of animators.
    struct Part {
        Transform* transform = nullptr;
        Vec3 restPosition{0.0f};
        Quat restRotation = identityQuat();
    };
    enum PartIndex { kBody, kLegL, kLegR, kArmL, kArmR, kPartCount };
    int current_ = -1;
    float time_ = 0.0f;
    FigurePose pose_;
    float leanAngle_ = 0.0f;
    bool leanKnown_ = false;
    Quat leanTurn_ = identityQuat();
    std::array<Part, kPartCount> parts_{};

  public:
    // Editor data, shared by every copy of a template.
    std::shared_ptr<const ClipSet> clips;
    float speed = 1.0f;       // playback rate
    float timeOffset = 0.0f;  // shifts this copy's cycle so that a crowd is not in step
    std::string defaultClip;  // current from the creation step on; empty: none
    RigNames rig;
    // When set, a figure the main camera cannot show (outside its view or lost in the fog)
    // keeps its clock but leaves its rig alone until it can be seen again: a crowd of
    // thousands is posed only where it is on screen. `boundsRadius` is the sphere around
    // the animator's object, in its own units, that holds the whole figure.
    bool cullWhenUnseen = false;
    float boundsRadius = 1.0f;

    MeshAnimator() = default;
    MeshAnimator(const MeshAnimator& o);

    // Makes the named clip current. The clip that is already current continues where it
    // is; another one starts from its beginning. Returns false, and changes nothing, when
    // there is no clip of that name.
    bool play(std::string_view name);
    bool isPlaying(std::string_view name) const;
    const AnimationClip* currentClip() const;
    // Seconds into the current clip.
    float clipTime() const { return time_; }
    // Number of times a clip was started (a switch, not a continued play).
    int starts() const { return starts_; }
    const FigurePose& pose() const { return pose_; }

    // Moves the current clip on by dt seconds of scaled time and poses the rig.
    void advance(float dt);
    // Whether the last update posed the rig (false while culled).
    bool posedLastUpdate() const { return posed_; }

    void awake() override;
    void update() override;

    void prefetchUpdate() const override;

  private:
    void bindRig();
    // Moves the clock of the current clip on; null when there is none.
    const AnimationClip* tick(float dt);
    void applyPose();

    int starts_ = 0;
    bool posed_ = true;
};

}  // namespace pg::anim
