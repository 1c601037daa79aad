#pragma once
// The real game, driven headless the way `pitgobbler --headless --autoplay` drives it: a
// fresh in-memory store per load, the null renderer, the scripted pointer steered by the
// built-in player, a tap to start play. A session plays either the real "GameScene" at a
// level or a bench crowd scene: the same scene whose spawner makes `characters` crowd
// characters in level-like formations instead of the level's own.
//
// Only `frame` is meant to be timed: input and bookkeeping happen in `prepare` / `after`.
#include <cstdint>

#include "app/Autoplay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

namespace bench {

struct SessionConfig {
    int level = 1;
    int characters = -1;  // -1: the level's own crowd
    bool autoplay = true;
    float dt = 1.0f / 60.0f;
};

class GameSession {
  public:
    explicit GameSession(SessionConfig config);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Tears down whatever ran before and gives the next load a fresh store.
    void teardown();
    // Makes the default entity world and requests the scene (built by the next frame).
    void beginLoad();
    void requestLoad() {
        teardown();
        beginLoad();
    }
    // One engine frame (the first one after `requestLoad` builds the scene).
    void frame() { pg::Engine::frame(config_.dt); }
    // Input for the next frame, and the start tap once a new run's manager exists.
    void prepare();
    void after();
    // `requestLoad`, then frames until play has run for `warmupFrames` frames.
    void loadAndWarmUp(int warmupFrames);
    // prepare + frame + after.
    void step();
    // Draws the next frames with `r` (the null renderer again when null).
    void setRenderer(pg::Renderer* r) { pg::Engine::setRenderer(r ? r : &renderer_); }

    bool playing() const;    // started and not ended
    int characters() const;  // crowd entities of the run
    int framesPlayed() const { return framesPlayed_; }
    const SessionConfig& config() const { return config_; }

  private:
    SessionConfig config_;
    pg::ScriptedInput input_;
    pg::NullRenderer renderer_;
    app::Autoplay autoplay_;
    std::uint64_t manager_ = 0;
    int framesPlayed_ = 0;
};

// Crowd characters the real spawner makes for a level (read from the level's plan).
int levelCharacters(int level);
// The level among 1..100 with the most characters (first of ties), found once from the
// levels' plans, and its count.
struct LargestLevel {
    int level = 1;
    int characters = 0;
};
const LargestLevel& largestLevel();

}  // namespace bench
