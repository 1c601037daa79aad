#pragma once
// The bare Bullet step of the game's bodies: a copy of the bodies of both physics worlds
// of the running game (shapes with their mesh-edge data, poses, velocities, masses and
// inertia, gravity, flags, collision filters, per-pair ignores, the trigger) in two plain
// Bullet worlds, stepped as the engine steps the originals (the ordinary world's fixed
// steps with their sub-steps, the entity world's step per frame), with the triggers'
// overlaps read out of the manifolds.
// Nothing of the game runs: no behaviour, no system, no component copy.
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;

namespace bench {

class BareBullet {
public:
    // Copies the running game's worlds (either may be missing).
    static std::unique_ptr<BareBullet> snapshotOfRunningGame();
    ~BareBullet();

    // Back to the poses and velocities of the snapshot (pairs and caches stay warm).
    void reset();
    // One engine frame of `dt`: the entity world's step of `dt`, then as many fixed steps
    // of the ordinary world as the engine's accumulator gives.
    void frame(float dt);

    int bodyCount() const;
    int triggerOverlaps() const { return overlaps_; }

private:
    struct World;
    BareBullet();
    std::unique_ptr<World> ordinary_;
    std::unique_ptr<World> entity_;
    double accumulator_ = 0.0;
    int overlaps_ = 0;
};

}  // namespace bench
