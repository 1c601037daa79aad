#include "game/level/LevelLayout.h"
#include "game/scene/SceneContext.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Render.h"

namespace game {

void buildCameraAndLight(SceneContext& ctx) {
    pg::GameObject* cam = ctx.scene.createObject("Main Camera");
    cam->setTag("MainCamera");
    auto* c = cam->addComponent<pg::Camera>();
    c->fieldOfView = 60.0f;
    // Behind and above the hole's start, looking down the street (the frame loop keeps
    // its z 5.5 behind the hole).
    cam->transform().setPosition(pg::Vec3(layout::kStreetCentreX, 6.2f, -10.55f));
    cam->transform().setRotation(pg::yawDegrees(0.0f) *
                                 glm::angleAxis(glm::radians(42.0f), pg::Vec3(1, 0, 0)));
    ctx.camera = cam;

    // Light and air: a warm sun from behind the camera's left, and a haze in the sky's
    // colour that swallows the street from 12 units away and is whole at 27, so that the top of the
    // screen fades into each level's sky.
    pg::RenderSettings::sunDirection = pg::Vec3(0.45f, -1.0f, 0.55f);
    pg::RenderSettings::fogFollowsSky = true;
    pg::RenderSettings::fogStart = 12.0f;
    pg::RenderSettings::fogEnd = 27.0f;

    // Contact shadows under figures, props and cars on the street (not under buildings: they
    // are wider), fading out by three units up.
    pg::ContactShadows& shadows = pg::RenderSettings::contactShadows;
    shadows.maxHalfWidth = 1.6f;
    shadows.minHalfHeight = 0.02f;
    shadows.minHeight = -0.05f;
    shadows.maxHeight = 3.0f;
    shadows.lift = 0.012f;
    shadows.darkness = 0.34f;
}

}  // namespace game
