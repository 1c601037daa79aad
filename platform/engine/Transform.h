#pragma once
#include <vector>

#include "platform/engine/Math.h"

namespace pg {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of a scene object, local to its parent. World values are
// derived on demand. A write that changes a value sets `hasChanged` on this transform and
// its descendants; only the reader clears it.
class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalPositionAndRotation(Vec3 p, Quat q);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;

    // Turns by `degrees` about `axis`, given in world or own space.
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    // Moves by `delta`, given in own (rotated, unscaled) or world axes.
    void translate(Vec3 delta, Space space = Space::Self);

    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    Transform* root();

    // Reads as a bool; set it false to take note of a change. Clearing it is seen by the
    // transform, so that marking a subtree whose flags are all set already stops at once
    // (figures are moved every frame and nobody clears theirs).
    class ChangedFlag {
      public:
        explicit ChangedFlag(Transform* owner) : owner_(owner) {}
        ChangedFlag(const ChangedFlag&) = delete;
        operator bool() const { return value_; }  // NOLINT: reads like the bool it stands for
        ChangedFlag& operator=(bool v) {
            value_ = v;
            if (!v) owner_->subtreeUnmarked();
            return *this;
        }

      private:
        friend class Transform;
        Transform* owner_;
        bool value_ = true;
    };
    ChangedFlag hasChanged{this};

  private:
    void markChanged();
    // This transform or one below it may have its flag clear.
    void subtreeUnmarked();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = identityQuat();
    Vec3 localScale_{1.0f};
    bool subtreeMarked_ = false;  // this flag and every one below it are set
};

}  // namespace pg
