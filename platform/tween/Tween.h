#pragma once
// Tweens: float values with an update callback, and sequences of position moves of a scene
// object, each move with its own easing. All of them advance once per frame, after the
// timed routines, by the scaled frame time (`Tweens::install` hooks them into the frame),
// so they stop while the time scale is 0.
//
// Lifetime: a tween with a target belongs to that object. Once the object is destroyed
// (from the moment `destroy` marks it, not only when its memory goes) the tween is
// killed without calling any of its callbacks again. A tween without a target lives until
// it completes or is killed; its callbacks must not reach objects that may be gone.
// Callbacks may start, kill and destroy freely: tweens started inside a callback first
// advance in the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"

namespace pg {

class GameObject;
namespace detail {
struct TweenEntry;  // defined with the tween pass
}

enum class Ease {
    Linear,
    OutQuad,  // the default: fast start, gentle landing
    OutBack,  // Penner's back curve, overshoot 1.70158: passes the end and settles back
};

// Evaluates an easing curve at `t` in 0..1 (0 at the start, 1 at the end).
float evaluateEase(Ease ease, float t);

// Handle of a running tween or sequence. Copies refer to the same tween; a handle of a
// tween that has ended is inert.
class Tween {
  public:
    Tween() = default;
    bool isActive() const;
    // Stops the tween where it stands; its completion callback does not run.
    void kill() const;
    // Replaces the completion callback (run once, in the frame the tween reaches its end).
    const Tween& onComplete(std::function<void()> fn) const;
    std::uint64_t id() const { return id_; }

  private:
    friend class Tweens;
    friend class Sequence;
    explicit Tween(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

// Builds a sequence of world-position moves of one object. Each move starts from where the
// object stands when the move begins (so a move follows on from the previous one), and
// time left over at the end of one move carries into the next. Nothing runs until `play`.
class Sequence {
  public:
    explicit Sequence(GameObject& target);
    Sequence& appendMove(Vec3 to, float duration, Ease ease);
    Sequence& onComplete(std::function<void()> fn);
    Tween play();

  private:
    GameObject* target_;
    struct Move {
        Vec3 to;
        float duration;
        Ease ease;
    };
    std::vector<Move> moves_;
    std::function<void()> onComplete_;
};

class Tweens {
  public:
    static constexpr Ease defaultEase = Ease::OutQuad;

    // Tweens a float from `from` to `to` over `duration` seconds; `onUpdate` gets the value
    // at every advance, the last time exactly `to`. With a `target`, the tween belongs to it.
    static Tween to(float from, float to, float duration, std::function<void(float)> onUpdate,
                    GameObject* target = nullptr, Ease ease = defaultEase);

    // Advances every tween by `dt` seconds.
    static void update(float dt);
    // Kills the tweens that belong to `target`.
    static void kill(const GameObject* target);
    static void killAll();
    static std::size_t activeCount();

    // Advances the tweens in every frame after the routines, by the scaled frame time.
    static void install();

  private:
    friend class Tween;
    friend class Sequence;
    static detail::TweenEntry* find(std::uint64_t id);
    static Tween add(std::unique_ptr<detail::TweenEntry> e);
};

}  // namespace pg
