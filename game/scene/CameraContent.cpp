#include "game/scene/SceneContext.h"
#include "platform/engine/Camera.h"

namespace game {

void buildCameraAndLight(SceneContext& ctx) {
    pg::GameObject* cam = ctx.scene.createObject("Main Camera");
    cam->setTag("MainCamera");
    auto* c = cam->addComponent<pg::Camera>();
    c->fieldOfView = 60.0f;
    // Behind and above the hole's start, looking down the street (the frame loop keeps
    // its z 5.5 behind the hole).
    cam->transform().setPosition(pg::Vec3(19.12f, 6.2f, -10.55f));
    cam->transform().setRotation(pg::yawDegrees(0.0f) *
                                 glm::angleAxis(glm::radians(42.0f), pg::Vec3(1, 0, 0)));
    ctx.camera = cam;
}

}  // namespace game
