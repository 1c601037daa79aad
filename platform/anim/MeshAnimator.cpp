#include "platform/anim/MeshAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Time.h"

namespace pg::anim {

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kCullMargin = 1.0f;

// A turn by `a` about x or z and the turn back, from one sine and cosine: the values
// glm::angleAxis gives for a and for -a (sine is odd, cosine even).
struct Turn {
    float c, s;
    explicit Turn(float a) : c(std::cos(a * 0.5f)), s(std::sin(a * 0.5f)) {}
    Quat aboutX(bool back = false) const {
        const float t = back ? -s : s;
        return Quat(c, 1.0f * t, 0.0f * t, 0.0f * t);
    }
    Quat aboutZ(bool back = false) const {
        const float t = back ? -s : s;
        return Quat(c, 0.0f * t, 0.0f * t, 1.0f * t);
    }
};

Transform* findPart(Transform& root, const std::string& name) {
    if (name.empty()) return nullptr;
    for (Transform* child : root.children()) {
        if (child->gameObject()->name() == name) return child;
        if (Transform* t = findPart(*child, name)) return t;
    }
    return nullptr;
}
}  // namespace

FigurePose AnimationClip::sample(float time) const {
    const float p = period > 0.0f ? period : 1.0f;
    float t = time < 0.0f ? 0.0f : time;
    t = loop ? std::fmod(t, p) : std::min(t, p);
    const float phase = kTwoPi * t / p;
    const float s = std::sin(phase);
    FigurePose pose;
    pose.legSwing = legSwing * s;
    pose.armSwing = armSwing * s;
    // Highest when the legs pass each other, lowest at full stride.
    pose.lift = bob * std::fabs(std::cos(phase)) + jump * std::max(0.0f, s);
    // The wave's factor lies in [0.6, 1]: with no raise the product is the raise itself.
    pose.armRaise = armRaise == 0.0f ? armRaise : armRaise * (0.8f + 0.2f * std::sin(2.0f * phase));
    pose.lean = lean;
    return pose;
}

// A copy (template instantiation) takes the editor data and the current clip, not the rig:
// its parts are its own children, bound again in its creation step.
MeshAnimator::MeshAnimator(const MeshAnimator& o)
    : BehaviourT<MeshAnimator>(o),
      current_(o.current_),
      time_(o.time_),
      clips(o.clips),
      speed(o.speed),
      timeOffset(o.timeOffset),
      defaultClip(o.defaultClip),
      rig(o.rig),
      cullWhenUnseen(o.cullWhenUnseen),
      boundsRadius(o.boundsRadius) {}

bool MeshAnimator::play(std::string_view name) {
    const AnimationClip* cur = currentClip();
    if (cur && cur->name == name) return true;
    if (!clips) return false;
    for (std::size_t i = 0; i < clips->size(); ++i) {
        if ((*clips)[i].name != name) continue;
        current_ = static_cast<int>(i);
        time_ = 0.0f;
        ++starts_;
        pose_ = (*clips)[i].sample(timeOffset);
        applyPose();
        return true;
    }
    return false;
}

bool MeshAnimator::isPlaying(std::string_view name) const {
    const AnimationClip* cur = currentClip();
    return cur && cur->name == name;
}

const AnimationClip* MeshAnimator::currentClip() const {
    if (!clips || current_ < 0 || current_ >= static_cast<int>(clips->size())) return nullptr;
    return &(*clips)[static_cast<std::size_t>(current_)];
}

const AnimationClip* MeshAnimator::tick(float dt) {
    const AnimationClip* cur = currentClip();
    if (!cur) return nullptr;
    time_ += dt * speed;
    // Keep the clock small so that float precision holds over a long run.
    if (cur->loop && cur->period > 0.0f && time_ > 1000.0f * cur->period)
        time_ = std::fmod(time_, cur->period);
    return cur;
}

void MeshAnimator::advance(float dt) {
    const AnimationClip* cur = tick(dt);
    if (!cur) return;
    pose_ = cur->sample(time_ + timeOffset);
    applyPose();
}

void MeshAnimator::awake() {
    bindRig();
    if (!defaultClip.empty() && !currentClip()) play(defaultClip);
    applyPose();
}

void MeshAnimator::prefetchUpdate() const {
    for (const Part& p : parts_)
        if (p.transform) {
            __builtin_prefetch(p.transform);
            __builtin_prefetch(reinterpret_cast<const char*>(p.transform) + 64);
        }
}

void MeshAnimator::update() {
    const float dt = Time::deltaTime();
    if (cullWhenUnseen) {
        if (const ViewVolume* view = Camera::mainView()) {
            const Transform& t = gameObject()->transform();
            const Vec3 s = glm::abs(t.lossyScale());
            // The margin covers the camera's own move after the view was taken.
            const float radius = boundsRadius * std::max(s.x, std::max(s.y, s.z)) + kCullMargin;
            posed_ = view->sees(t.position(), radius);
            if (!posed_) {
                tick(dt);
                return;
            }
        }
    }
    posed_ = true;
    advance(dt);
}

void MeshAnimator::bindRig() {
    Transform& root = gameObject()->transform();
    const std::string* names[kPartCount] = {&rig.body, &rig.legLeft, &rig.legRight, &rig.armLeft,
                                            &rig.armRight};
    for (int i = 0; i < kPartCount; ++i) {
        Part& part = parts_[static_cast<std::size_t>(i)];
        part.transform = findPart(root, *names[i]);
        if (part.transform) {
            part.restPosition = part.transform->localPosition();
            part.restRotation = part.transform->localRotation();
        }
    }
}

void MeshAnimator::applyPose() {
    if (Part& b = parts_[kBody]; b.transform) {
        // A clip leans by a constant: its turn is worked out once.
        if (!(pose_.lean == leanAngle_) || !leanKnown_) {
            const Turn lean(pose_.lean);
            leanTurn_ = lean.aboutX();
            leanAngle_ = pose_.lean;
            leanKnown_ = true;
        }
        b.transform->setLocalPositionAndRotation(b.restPosition + Vec3(0.0f, pose_.lift, 0.0f),
                                                 b.restRotation * leanTurn_);
    }
    // The figure faces its local +z; a turn about +x by a positive angle swings a hanging
    // limb's end backwards (towards -z).
    const Turn leg(pose_.legSwing), arm(pose_.armSwing), raise(pose_.armRaise);
    if (Part& l = parts_[kLegL]; l.transform)
        l.transform->setLocalRotation(l.restRotation * leg.aboutX(true));
    if (Part& r = parts_[kLegR]; r.transform)
        r.transform->setLocalRotation(r.restRotation * leg.aboutX());
    if (Part& l = parts_[kArmL]; l.transform)
        l.transform->setLocalRotation(l.restRotation * raise.aboutZ(true) * arm.aboutX());
    if (Part& r = parts_[kArmR]; r.transform)
        r.transform->setLocalRotation(r.restRotation * raise.aboutZ() * arm.aboutX(true));
}

}  // namespace pg::anim
