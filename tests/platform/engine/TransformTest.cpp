// Transform change flags: a write that changes a value sets the flag on the transform and
// everything below it, whatever was cleared or reparented before.
#include <gtest/gtest.h>

#include "platform/engine/Scene.h"

namespace {

using pg::Vec3;

class TransformTest : public ::testing::Test {
  protected:
    pg::Scene scene{"Transforms"};
    pg::Transform& root = scene.createObject("Root")->transform();
    pg::Transform& body = scene.createObject("Body", &root)->transform();
    pg::Transform& arm = scene.createObject("Arm", &body)->transform();
    pg::Transform& leg = scene.createObject("Leg", &body)->transform();

    void clearAll() {
        for (pg::Transform* t : {&root, &body, &arm, &leg}) t->hasChanged = false;
    }
};

TEST_F(TransformTest, AChangeMarksTheSubtreeAndAnEqualWriteDoesNot) {
    clearAll();
    root.setLocalPosition(Vec3(1, 0, 0));
    EXPECT_TRUE(root.hasChanged && body.hasChanged && arm.hasChanged && leg.hasChanged);
    clearAll();
    root.setLocalPosition(Vec3(1, 0, 0));  // the value it has
    EXPECT_FALSE(root.hasChanged || body.hasChanged || arm.hasChanged || leg.hasChanged);
}

TEST_F(TransformTest, AFlagClearedDeepDownIsSetAgainByTheNextChangeAbove) {
    // Marked again and again, as figures are every frame.
    for (int i = 0; i < 3; ++i) root.setLocalPosition(Vec3(static_cast<float>(i), 0, 0));
    arm.hasChanged = false;
    root.setLocalRotation(pg::yawDegrees(10.0f));
    EXPECT_TRUE(arm.hasChanged);
    leg.hasChanged = false;
    body.setLocalPositionAndRotation(Vec3(0, 1, 0), pg::yawDegrees(5.0f));
    EXPECT_TRUE(leg.hasChanged);
    EXPECT_TRUE(arm.hasChanged);
}

TEST_F(TransformTest, AChildMovedUnderAMarkedParentIsMarkedWithIt) {
    root.setLocalPosition(Vec3(2, 0, 0));
    pg::Transform& other = scene.createObject("Other")->transform();
    pg::Transform& hand = scene.createObject("Hand", &other)->transform();
    other.hasChanged = false;
    hand.hasChanged = false;
    other.setParent(&arm, false);
    EXPECT_TRUE(other.hasChanged && hand.hasChanged);
    other.hasChanged = false;
    hand.hasChanged = false;
    root.setLocalPosition(Vec3(3, 0, 0));
    EXPECT_TRUE(other.hasChanged && hand.hasChanged);
}

}  // namespace
