#include "game/hole/HoleFraming.h"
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
    // Behind and above the hole's start, looking down the street: the game manager's
    // framing at pull-back 1 (it moves the camera from the first frame on).
    const FramingSettings framing;
    cam->transform().setPosition(
        pg::Vec3(layout::kStreetCentreX, framing.offset.y, -5.05f + framing.offset.z));
    cam->transform().setRotation(framingRotation(framing));
    ctx.camera = cam;

    // Light and air: a warm sun from behind the camera's left, and a haze in the sky's
    // colour that swallows the street from 12 units away and is whole at 27, so that the top of the
    // screen fades into each level's sky (the framing scales both with its pull-back).
    pg::RenderSettings::sunDirection = pg::Vec3(0.45f, -1.0f, 0.55f);
    pg::RenderSettings::fogFollowsSky = true;
    pg::RenderSettings::fogStart = framing.fogStart;
    pg::RenderSettings::fogEnd = framing.fogEnd;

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
