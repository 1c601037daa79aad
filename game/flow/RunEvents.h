#pragma once
// What happened in the run during one frame, in the order it happened: the game appends,
// sound, the run summary, the autoplay and tests read. The list holds one frame's events:
// the first event of a new frame drops those of the frame before, and a reader sees an
// empty list in a frame that had none.
#include <cstdint>
#include <vector>

#include "game/flow/ScoreKind.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace game {

enum class RunEventKind {
    CharacterCaught,  // a crowd character fell in and scored `points`
    ObjectScored,     // a swallowable object fell in and scored `points`
    DiamondCounted,   // a diamond joined the run's diamonds (`count`: their number now)
    RunEnded,         // the end panel shows: `gameOver` says which one
    BonusStarted,
    BonusEnded,
};

struct RunEvent {
    RunEventKind kind;
    ScoreKind scoreKind = ScoreKind::Object;  // what scored
    int points = 0;
    int count = 0;
    bool gameOver = false;
    pg::Vec3 position{0.0f};
};

class RunEvents {
  public:
    void add(const RunEvent& e) {
        const std::uint64_t now = pg::Time::frameSerial();
        if (now != frame_) {
            list_.clear();
            frame_ = now;
        }
        list_.push_back(e);
    }
    // This frame's events (none when the last ones belong to an earlier frame).
    const std::vector<RunEvent>& thisFrame() const {
        return frame_ == pg::Time::frameSerial() ? list_ : empty_;
    }
    bool any(RunEventKind kind) const {
        for (const RunEvent& e : thisFrame())
            if (e.kind == kind) return true;
        return false;
    }

  private:
    std::vector<RunEvent> list_;
    std::uint64_t frame_ = 0;
    static inline const std::vector<RunEvent> empty_{};
};

}  // namespace game
