/*
 * Turns first and then steps along the new facing, so a target off to one side is approached along
 * a curve. Height is left out of the heading but still counts in the distance that sets the speed.
 */
#include "game/hole/Follower.h"

#include "game/flow/GameManager.h"
#include "platform/engine/Time.h"

namespace game {

float Follower::speedAt(float distance, float speedValue) {
    if (distance < 0.2f) return 0.0f;
    // With a speed value of 7, distance 0.2 gives 1, 0.8 gives 7 and 1.5 gives 14. The speed
    // therefore starts with a small jump at 0.2.
    return (distance - 0.1f) / 0.7f * speedValue;
}

void Follower::update() {
    if (!Player) return;
    const float dt = pg::Time::deltaTime();
    pg::Transform& t = transform();
    pg::Vec3 target = Player->transform().position();
    pg::Vec3 self = t.position();
    pg::Quat wanted = pg::lookRotation(pg::Vec3(target.x - self.x, 0.0f, target.z - self.z),
                                       pg::Vec3(0.0f, 1.0f, 0.0f));
    t.setRotation(pg::rotateTowards(t.rotation(), wanted, dt * turnDegreesPerSecond));
    const GameManager* gm = GameManager::in(gameObject()->scene());
    // Without a game manager the speed is 0: the follower still turns but stays in place.
    float speedValue = gm ? gm->speedValue() * pace : 0.0f;
    float speed = speedAt(glm::distance(self, target), speedValue);
    if (speed != 0.0f) t.translate(pg::Vec3(0.0f, 0.0f, 1.0f) * (speed * dt), pg::Space::Self);
}

}  // namespace game
