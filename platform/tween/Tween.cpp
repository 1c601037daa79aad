/*
 * Runs timed animations: single float values handed to a callback, and sequences of moves that set
 * a target's position. Both become entries in one shared registry, and callers hold only an id
 * that is looked up again on each use. Update advances the entries by the frame time, runs their
 * callbacks and then removes the finished ones. Since callbacks may start or kill tweens, new
 * entries wait in a second list during an update and killed ones are only marked dead until it
 * ends.
 */
#include "platform/tween/Tween.h"

// tweeny uses the fixed-width integer types without including their header.
#include <cstdint>
// clang-format off
#include <tweeny/tweeny.h>
// clang-format on

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace pg {

namespace {

// tweeny counts time in whole milliseconds; elapsed time is kept in seconds and rounded
// at each seek, so frame times that do not divide a millisecond never drift.
std::uint32_t toMillis(float seconds) {
    // The negated test also sends NaN to 0, along with zero and negative durations.
    if (!(seconds > 0.0f)) return 0;
    return static_cast<std::uint32_t>(std::llround(static_cast<double>(seconds) * 1000.0));
}
// Clamps to the duration, so a long frame cannot seek past the end: 0.15 s into a 100 ms tween
// gives 100.
std::int32_t elapsedMillis(double seconds, std::uint32_t durationMs) {
    long long ms = std::llround(seconds * 1000.0);
    return static_cast<std::int32_t>(std::clamp<long long>(ms, 0, durationMs));
}

// A template because the float tween and the three-float move are different tweeny types.
template <class Tw>
void applyEase(Tw& t, Ease ease) {
    switch (ease) {
        case Ease::Linear:
            t.via(tweeny::easing::linear);
            break;
        case Ease::OutQuad:
            t.via(tweeny::easing::quadraticOut);
            break;
        case Ease::OutBack:
            t.via(tweeny::easing::backOut);
            break;
    }
}

// Incremented before use, so the first id is 1 and 0 can mean no tween.
std::uint64_t nextId = 0;

}  // namespace

float evaluateEase(Ease ease, float t) {
    // Only the input is clamped; OutBack still rises above 1 before it settles.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return tweeny::easing::linear.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return tweeny::easing::backOut.run(t, 0.0f, 1.0f);
    }
    return t;
}

namespace detail {
struct TweenEntry {
    std::uint64_t id = 0;
    // Tells a tween started without a target, which runs regardless, from one whose target has
    // been destroyed.
    bool hasTarget = false;
    Ref<GameObject> target;
    bool dead = false;
    std::function<void()> onComplete;
    double elapsed = 0.0;  // seconds into the float tween, or into the current move

    // Float tween.
    bool isFloat = false;
    tweeny::tween<float> value;
    std::uint32_t valueMs = 0;
    float valueEnd = 0.0f;
    std::function<void(float)> onUpdate;

    // Sequence of moves.
    struct Move {
        Vec3 to;
        std::uint32_t ms;
        Ease ease;
    };
    std::vector<Move> moves;
    std::size_t current = 0;
    bool moveStarted = false;
    tweeny::tween<float, float, float> move;

    bool targetGone() const { return hasTarget && !target.alive(); }
};
}  // namespace detail

using Entry = detail::TweenEntry;

namespace {
struct Registry {
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<std::unique_ptr<Entry>> pending;  // started during an update
    bool updating = false;
};

Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Tween Tweens::add(std::unique_ptr<Entry> e) {
    e->id = ++nextId;
    Tween handle(e->id);
    Registry& r = registry();
    (r.updating ? r.pending : r.entries).push_back(std::move(e));
    return handle;
}

// Finds pending entries too, so a handle obtained inside a callback works at once. A dead entry
// counts as missing, which makes calls on a finished or killed tween do nothing.
Entry* Tweens::find(std::uint64_t id) {
    if (id == 0) return nullptr;
    Registry& r = registry();
    for (auto* list : {&r.entries, &r.pending})
        for (auto& e : *list)
            if (e->id == id) return e->dead ? nullptr : e.get();
    return nullptr;
}

bool Tween::isActive() const {
    Entry* e = Tweens::find(id_);
    return e && !e->targetGone();
}

void Tween::kill() const {
    if (Entry* e = Tweens::find(id_)) e->dead = true;
}

const Tween& Tween::onComplete(std::function<void()> fn) const {
    if (Entry* e = Tweens::find(id_)) e->onComplete = std::move(fn);
    return *this;
}

Tween Tweens::to(float from, float to, float duration, std::function<void(float)> onUpdate,
                 GameObject* target, Ease ease) {
    auto e = std::make_unique<Entry>();
    e->isFloat = true;
    e->hasTarget = target != nullptr;
    e->target = target;
    e->valueMs = toMillis(duration);
    e->valueEnd = to;
    // tweeny gets at least 1 ms, but valueMs keeps the 0, so a zero-length tween delivers its end
    // value on its first update.
    e->value = tweeny::from(from).to(to).during(std::max<std::uint32_t>(e->valueMs, 1u));
    applyEase(e->value, ease);
    e->onUpdate = std::move(onUpdate);
    return add(std::move(e));
}

Sequence::Sequence(GameObject& target) : target_(&target) {}

Sequence& Sequence::appendMove(Vec3 to, float duration, Ease ease) {
    moves_.push_back({to, duration, ease});
    return *this;
}

Sequence& Sequence::onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

Tween Sequence::play() {
    auto e = std::make_unique<Entry>();
    e->hasTarget = true;
    e->target = target_;
    for (const Move& m : moves_) e->moves.push_back({m.to, toMillis(m.duration), m.ease});
    e->onComplete = std::move(onComplete_);
    return Tweens::add(std::move(e));
}

namespace {

// Advances one entry; returns true when it has reached its end this time.
bool advance(Entry& e, float dt) {
    e.elapsed += static_cast<double>(dt);
    if (e.isFloat) {
        const std::int32_t ms = elapsedMillis(e.elapsed, e.valueMs);
        const bool ended = static_cast<std::uint32_t>(ms) >= e.valueMs;
        // The last value is the exact end given by the caller, not an interpolated one.
        const float v = ended ? e.valueEnd : e.value.seek(ms, true);
        if (e.onUpdate) e.onUpdate(v);
        return ended;
    }
    // Needs a living target; update checks that just before calling.
    Transform& t = e.target.raw()->transform();
    while (e.current < e.moves.size()) {
        const auto& m = e.moves[e.current];
        if (!e.moveStarted) {
            // Read when the move begins, not at play, so each move continues from wherever the
            // target is by then.
            const Vec3 from = t.position();
            e.move = tweeny::from(from.x, from.y, from.z)
                         .to(m.to.x, m.to.y, m.to.z)
                         .during(std::max<std::uint32_t>(m.ms, 1u));
            applyEase(e.move, m.ease);
            e.moveStarted = true;
        }
        const std::int32_t ms = elapsedMillis(e.elapsed, m.ms);
        if (static_cast<std::uint32_t>(ms) < m.ms) {
            auto p = e.move.seek(ms, true);
            t.setPosition(Vec3(std::get<0>(p), std::get<1>(p), std::get<2>(p)));
            return false;
        }
        t.setPosition(m.to);
        // Time left over carries into the next move: with moves of 100 and 200 ms, a first step of
        // 0.15 s finishes one and puts the next at 50 ms. Rounding can end a move up to half a
        // millisecond early, hence the floor at zero.
        e.elapsed = std::max(0.0, e.elapsed - static_cast<double>(m.ms) / 1000.0);
        e.moveStarted = false;
        ++e.current;
    }
    // An empty sequence gets here directly and completes on its first update.
    return true;
}

}  // namespace

void Tweens::update(float dt) {
    Registry& r = registry();
    r.updating = true;
    // Entries are reached by index and looked at again after every callback: a callback
    // may kill any tween or destroy any target.
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        Entry& e = *r.entries[i];
        if (e.dead) continue;
        if (e.targetGone()) {
            e.dead = true;
            continue;
        }
        if (!advance(e, dt)) continue;
        // The last onUpdate may have killed the tween or destroyed its target; onComplete is then
        // skipped.
        if (e.dead || e.targetGone()) {
            e.dead = true;
            continue;
        }
        // Marked dead before the callback, so the tween already reads as inactive inside it.
        e.dead = true;
        if (auto fn = std::move(e.onComplete)) fn();
    }
    r.updating = false;
    r.entries.erase(std::remove_if(r.entries.begin(), r.entries.end(),
                                   [](const std::unique_ptr<Entry>& e) { return e->dead; }),
                    r.entries.end());
    // Tweens started during this update get their first step in the next one.
    for (auto& e : r.pending) r.entries.push_back(std::move(e));
    r.pending.clear();
}

void Tweens::kill(const GameObject* target) {
    if (!target) return;
    Registry& r = registry();
    for (auto* list : {&r.entries, &r.pending})
        for (auto& e : *list)
            if (e->hasTarget && e->target.raw() == target) e->dead = true;
}

void Tweens::killAll() {
    Registry& r = registry();
    // Clearing here would destroy the entry whose callback is still running, so entries are only
    // marked.
    if (r.updating) {
        for (auto* list : {&r.entries, &r.pending})
            for (auto& e : *list) e->dead = true;
        return;
    }
    r.entries.clear();
    r.pending.clear();
}

std::size_t Tweens::activeCount() {
    Registry& r = registry();
    std::size_t n = 0;
    for (auto* list : {&r.entries, &r.pending})
        for (auto& e : *list)
            if (!e->dead && !e->targetGone()) ++n;
    return n;
}

void Tweens::install() {
    Engine::setLateHook([] { Tweens::update(Time::deltaTime()); });
}

}  // namespace pg
