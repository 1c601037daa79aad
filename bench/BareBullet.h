#pragma once
// The bare Bullet step of the game's bodies: a copy of the bodies of both physics worlds
// of the running game (shapes, poses, velocities, masses and inertia, gravity, sleep,
// flags, collision filters, per-pair ignores, the trigger) in two plain Bullet worlds,
// stepped as the engine steps the originals (the ordinary world's fixed steps with their
// sub-steps, the entity world's step per frame), with the triggers' overlaps read out of
// the manifolds. Nothing of the game runs: no behaviour, no system, no component copy.
//
// The copy can follow the game: `record` keeps the game's body states of the moment (call
// it before each game frame), `restore` puts frame k's states back into the copy, so that
// every bare step starts where the game's step started, body for body.
#include <cstddef>
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;

namespace bench {

class BareBullet {
  public:
    // Copies the running game's worlds (either may be missing).
    static std::unique_ptr<BareBullet> snapshotOfRunningGame();
    ~BareBullet();

    // Keeps the running game's body states as the next recorded frame.
    void record();
    // Puts recorded frame `frame` (the last one past the end) into the copy; pairs and
    // caches stay as the steps left them.
    void restore(std::size_t frame);
    std::size_t recordedFrames() const { return recorded_; }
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
    std::size_t recorded_ = 0;
};

}  // namespace bench
