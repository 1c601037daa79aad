/*
 * Derives world position, rotation and scale by walking the parent links on each call; nothing is
 * cached. World setters convert into the parent's space and end in the local setters, which drop a
 * write of equal values and otherwise call `markChanged`. A set `subtreeMarked_` promises that the
 * whole subtree's flags are set, so marking can stop there; clearing a flag or gaining a child
 * withdraws that promise up the chain.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace pg {

void Transform::markChanged() {
    if (subtreeMarked_) return;
    hasChanged.value_ = true;
    for (Transform* c : children_) c->markChanged();
    subtreeMarked_ = true;
}

void Transform::subtreeUnmarked() {
    // Stops at the first unmarked transform: a marked one has only marked descendants, so nothing
    // above an unmarked one can be marked.
    for (Transform* t = this; t && t->subtreeMarked_; t = t->parent_) t->subtreeMarked_ = false;
}

// Writing the value a transform already has is not a change: the hole is placed and
// scaled every frame, and what depends on it (the holed ground) rebuilds only when it
// really moved.
void Transform::setLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    markChanged();
}
void Transform::setLocalRotation(Quat q) {
    // Compared in unit length, as stored. q and -q turn alike but compare unequal, so a change of
    // sign still marks the subtree.
    q = glm::normalize(q);
    if (q == localRotation_) return;
    localRotation_ = q;
    markChanged();
}
void Transform::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    markChanged();
}

Mat4 Transform::localToWorldMatrix() const {
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // x = 1, a local x of 3 lands at 2 * 3 + 1 = 7.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}
Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.0f));
}
Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}
Vec3 Transform::lossyScale() const {
    // Multiplied axis by axis without regard to rotation, so it is only approximate when a rotated
    // child sits under an unevenly scaled parent.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    // The parent's scale counts too: under an unrotated parent at x = 10 with scale 2, world x =
    // 14 is stored as local x = 2.
    setLocalPosition(Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.0f)));
}
void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
// Both at once mark the subtree once (figures are moved every frame).
void Transform::setLocalPositionAndRotation(Vec3 p, Quat q) {
    q = glm::normalize(q);
    if (p == localPosition_ && q == localRotation_) return;
    localPosition_ = p;
    localRotation_ = q;
    markChanged();
}
void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    if (!parent_) {
        setLocalPositionAndRotation(p, q);
        return;
    }
    setLocalPositionAndRotation(Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.0f)),
                                glm::inverse(parent_->rotation()) * q);
}

Vec3 Transform::transformPoint(Vec3 p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::inverseTransformPoint(Vec3 p) const {
    return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::forward() const {
    // Only the rotation is applied, so scale does not change the length of an axis.
    return rotation() * Vec3(0, 0, 1);
}
Vec3 Transform::right() const {
    return rotation() * Vec3(1, 0, 0);
}
Vec3 Transform::up() const {
    return rotation() * Vec3(0, 1, 0);
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Multiplying on the right turns about the transform's own axis, on the left about the
    // world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::translate(Vec3 delta, Space space) {
    Vec3 d = space == Space::Self ? rotation() * delta : delta;
    setPosition(position() + d);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // World values must be read before the link changes, as they are derived through the old
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->subtreeUnmarked();  // its new child's flags are its own
    }
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes 3. A
        // zero parent axis keeps the world value instead of dividing.
        setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    // Needed even after the setters above: they skip equal local values, yet the same local values
    // under another parent can mean another place in the world.
    markChanged();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace pg
