// An object's render parts: the renderer draws only what they name, so an object whose
// parts are lost (a copy that forgets its role) silently vanishes from the picture.
#include <gtest/gtest.h>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace {

class Idle : public pg::BehaviourT<Idle> {};

TEST(RenderParts, NameTheFirstComponentOfEachRoleOnTheObjectAndOnItsCopies) {
    pg::Scene scene("Parts");
    pg::GameObject* plain = scene.createObject("Plain");
    plain->addComponent<Idle>();
    EXPECT_FALSE(plain->renderParts().any());

    pg::GameObject* original = scene.createTemplate("Original");
    original->addComponent<Idle>();
    auto* mesh = original->addComponent<pg::MeshRenderer>();
    original->addComponent<pg::MeshRenderer>();  // a second one is not drawn
    auto* cutout = original->addComponent<pg::StencilCutout>();
    auto* particles = original->addComponent<pg::ParticleEffect>();
    auto* trail = original->addComponent<pg::TrailRenderer>();
    const pg::RenderParts& own = original->renderParts();
    EXPECT_EQ(own.mesh, mesh);
    EXPECT_EQ(own.cutout, cutout);
    EXPECT_EQ(own.particles, particles);
    EXPECT_EQ(own.trail, trail);

    pg::GameObject* copy = scene.instantiate(*original);
    const pg::RenderParts& copied = copy->renderParts();
    EXPECT_EQ(copied.mesh, copy->getComponent<pg::MeshRenderer>());
    EXPECT_EQ(copied.cutout, copy->getComponent<pg::StencilCutout>());
    EXPECT_EQ(copied.particles, copy->getComponent<pg::ParticleEffect>());
    EXPECT_EQ(copied.trail, copy->getComponent<pg::TrailRenderer>());
    EXPECT_NE(copied.mesh, mesh);
}

}  // namespace
