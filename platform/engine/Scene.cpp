/*
 * Runs one scene's life: it owns the objects, takes their behaviours through awake, start,
 * per-frame hooks and destruction, and replaces the whole scene on a load. Registration sorts
 * behaviours into raw-pointer lists by hook, and the frame steps walk these, calling only those
 * started and active. Destruction has two phases: `destroy` marks, then `flushDestroyed` runs the
 * last callbacks, drops the raw pointers and frees the objects. Since callbacks can call back into
 * the scene, routines and timers that are stopped are marked dead first and erased later.
 * `SceneManager` builds a scene between `beginBuild` and `endBuild`, holding awakes back
 * meanwhile.
 */
#include "platform/engine/Scene.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Time.h"

namespace pg {

Scene::Scene(std::string name) : name_(std::move(name)) {}

// Last callbacks run while every object, the physics world and the services still exist.
// Behaviours that never awoke get neither callback. Coroutine frames go next, as their locals may
// refer to objects.
Scene::~Scene() {
    for (Behaviour* b : behaviours_) {
        if (!b->awoken_) continue;
        if (b->gameObject()->activeInHierarchy() && b->enabled) b->onDisable();
        b->onDestroy();
    }
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    timers_.clear();
    behaviours_.clear();
    unstarted_.clear();
    updaters_.clear();
    fixedUpdaters_.clear();
    guiBehaviours_.clear();
    byTag_.clear();
    // Objects first: their components may still talk to the physics world and services.
    objects_.clear();
    physics_.reset();
    services_.clear();
}

GameObject* Scene::make(std::string name, Transform* parent, bool isTemplate) {
    auto obj = std::make_unique<GameObject>(this, std::move(name), isTemplate);
    GameObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    // Templates stay out of the tag lists, so the tag lookups need no template check.
    if (!isTemplate) byTag_[raw->tag()].push_back(raw);
    if (parent) raw->transform().setParent(parent, false);
    return raw;
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
    // A child of a template becomes a template too, whichever create method the caller used.
    bool isTemplate = parent && parent->gameObject()->isTemplate();
    return make(std::move(name), parent, isTemplate);
}

GameObject* Scene::createTemplate(std::string name, Transform* parent) {
    return make(std::move(name), parent, true);
}

// Copies depth first, a parent's components before its children. The copy is a live object even
// when the original is a template. Callers set `building_` first, so that no behaviour awakes in a
// half-copied tree.
GameObject* Scene::cloneTree(const GameObject& original, Transform* parent) {
    GameObject* copy = make(original.name(), nullptr, false);
    // Written straight to the field, so copying the flag sends no activation callbacks.
    copy->active_ = original.activeSelf();
    copy->setTag(original.tag());
    const Transform& src = original.transform();
    copy->transform().setLocalPosition(src.localPosition());
    copy->transform().setLocalRotation(src.localRotation());
    copy->transform().setLocalScale(src.localScale());
    if (parent) copy->transform().setParent(parent, false);
    for (const auto& c : original.components()) copy->attach(c->clone());
    for (Transform* child : src.children()) cloneTree(*child->gameObject(), &copy->transform());
    return copy;
}

GameObject* Scene::instantiate(const GameObject& original, Transform* parent) {
    // The old value is restored rather than set to false: an instantiate during a scene build must
    // leave awakes to `endBuild`.
    bool wasBuilding = building_;
    building_ = true;  // no creation step until the whole copy exists
    GameObject* copy = cloneTree(original, parent);
    copy->setName(original.name() + "(Clone)");
    building_ = wasBuilding;
    if (!building_) awakeTree(*copy);
    return copy;
}

GameObject* Scene::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               Transform* parent) {
    bool wasBuilding = building_;
    building_ = true;
    GameObject* copy = cloneTree(original, parent);
    copy->setName(original.name() + "(Clone)");
    // Placed before `awakeTree`, so an `awake` already sees the final position and rotation.
    copy->transform().setPositionAndRotation(position, rotation);
    building_ = wasBuilding;
    if (!building_) awakeTree(*copy);
    return copy;
}

void Scene::awakeBehaviour(Behaviour& b) {
    if (b.awoken_) return;
    // Set before the call, so that an `awake` leading back here does not run twice.
    b.awoken_ = true;
    b.awake();
    // Tested after `awake`, which may itself have disabled, hidden or destroyed the object. A
    // disabled behaviour still gets its `awake`, but not `onEnable`.
    if (b.enabled && !b.gameObject()->isDestroyed() && b.gameObject()->activeInHierarchy())
        b.onEnable();
}

void Scene::awakeTree(GameObject& root) {
    // A hidden subtree is left unawoken; `onActivated` awakes it when it is first shown.
    if (root.isTemplate() || root.isDestroyed() || !root.activeInHierarchy()) return;
    for (auto& c : root.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) awakeBehaviour(*b);
    // Children may be added by an awake; walk by index.
    auto& kids = root.transform().children();
    for (std::size_t i = 0; i < kids.size(); ++i) awakeTree(*kids[i]->gameObject());
}

void Scene::registerComponent(GameObject& obj, Component& c) {
    if (obj.isTemplate()) return;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    b->registered_ = true;
    behaviours_.push_back(b);
    unstarted_.push_back(b);
    // The hook bits are read once, here; a behaviour without a bit never enters that list and
    // costs that frame step nothing.
    if (b->hooks_ & Behaviour::kUpdateHook) updaters_.push_back(b);
    if (b->hooks_ & Behaviour::kFixedUpdateHook) fixedUpdaters_.push_back(b);
    if (b->hooks_ & Behaviour::kGUIHook) guiBehaviours_.push_back(b);
    // While building, or on a hidden object, the behaviour is only listed; its awake comes later
    // from `endBuild`, `awakeTree` or `onActivated`.
    if (!building_ && obj.activeInHierarchy()) awakeBehaviour(*b);
}

void Scene::onActivated(GameObject& obj) {
    if (building_) return;
    // The behaviours are gathered first, so callbacks that change the hierarchy do not disturb the
    // walk. An earlier callback may hide a later object again, hence the fresh active test for
    // each.
    std::vector<Behaviour*> bs;
    obj.getComponentsInChildren<Behaviour>(bs);
    for (Behaviour* b : bs) {
        if (!b->gameObject()->activeInHierarchy()) continue;
        // On first showing, `awakeBehaviour` calls both `awake` and `onEnable`; later showings
        // need only `onEnable`.
        if (!b->awoken_)
            awakeBehaviour(*b);
        else if (b->enabled)
            b->onEnable();
    }
}

void Scene::onDeactivated(GameObject& obj) {
    std::vector<Behaviour*> bs;
    obj.getComponentsInChildren<Behaviour>(bs);
    for (Behaviour* b : bs) {
        if (!b->awoken_) continue;
        // Routines and timers stop even for a disabled behaviour, and showing the object again
        // does not bring them back.
        stopRoutines(b);
        if (b->enabled) b->onDisable();
    }
}

void Scene::retag(GameObject& obj, const std::string& oldTag) {
    if (obj.isTemplate()) return;
    auto it = byTag_.find(oldTag);
    if (it != byTag_.end()) {
        // Searched from the back: an object is mostly retagged just after it was made, and
        // the list of the old tag may hold every object of the scene.
        auto& v = it->second;
        auto at = std::find(v.rbegin(), v.rend(), &obj);
        // `base()` of a reverse iterator points one element further on. With {a, b, c} and `at` on
        // b, `at.base()` is c, so stepping once more first gives b itself.
        if (at != v.rend()) v.erase(std::next(at).base());
    }
    // Goes to the back, so tag lookups return objects in the order they were tagged, not created.
    byTag_[obj.tag()].push_back(&obj);
}

void Scene::destroy(GameObject* obj) {
    if (!obj || obj->destroyed_ || obj->scene_ != this) return;
    // Marked before the recursion, and a marked object is refused above, so each one is queued
    // once. The memory stays valid until `flushDestroyed`, though lookups skip the object from now
    // on.
    obj->destroyed_ = true;
    pendingDestroy_.push_back(obj);
    for (Transform* child : obj->transform().children()) destroy(child->gameObject());
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (!o->isDestroyed() && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (!o->isDestroyed() && o->activeInHierarchy()) out.push_back(o);
    return out;
}

// Walks all objects in creation order and, unlike the tag lookups, also finds hidden ones.
GameObject* Scene::findByName(const std::string& name) const {
    for (const auto& o : objects_)
        if (!o->isTemplate() && !o->isDestroyed() && o->name() == name) return o.get();
    return nullptr;
}

std::size_t Scene::objectCount() const {
    std::size_t n = 0;
    for (const auto& o : objects_)
        if (!o->isTemplate() && !o->isDestroyed()) ++n;
    return n;
}

std::size_t Scene::templateCount() const {
    std::size_t n = 0;
    for (const auto& o : objects_)
        if (o->isTemplate()) ++n;
    return n;
}

void Scene::endBuild() {
    // Cleared first: what an `awake` creates from here on awakes at once. The loop rereads the
    // size and skips those already awoken.
    building_ = false;
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->awoken_ && !b->gameObject()->isDestroyed() && b->gameObject()->activeInHierarchy())
            awakeBehaviour(*b);
    }
}

void Scene::runStarts() {
    // Behaviours made by a start are started in the same pass, as they come.
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
        Behaviour* b = unstarted_[i];
        // Hidden, disabled or unawoken behaviours are passed over but stay in `unstarted_`, so a
        // later pass starts them once they are active.
        if (b->started_ || !b->awoken_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->start();
    }
    std::erase_if(unstarted_, [](Behaviour* b) { return b->started_; });
}

void Scene::runFixedUpdate() {
    // The count is taken up front, so behaviours registered during the pass wait for the next one.
    // Indexing is needed because registration may reallocate the list.
    std::size_t n = fixedUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = fixedUpdaters_[i];
        if (b->started_ && b->isActiveAndEnabled()) b->fixedUpdate();
    }
}

void Scene::runUpdate() {
    // Thousands of behaviours (a crowd's animators) lie all over memory: each is asked
    // for well before its turn, and asked in turn for what it points to a little later,
    // so that their memory comes in while earlier ones update.
    constexpr std::size_t kNear = 6, kFar = 12;
    std::size_t n = updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // For behaviour 12: at i = 0 its first 320 bytes (5 lines of 64) are requested, at i = 6
        // `prefetchUpdate` runs on it, and at i = 12 it updates. `prefetchUpdate` is called even
        // on inactive behaviours, so it must not change state.
        if (i + kFar < n) {
            const char* far = reinterpret_cast<const char*>(updaters_[i + kFar]);
            for (int line = 0; line < 5; ++line) __builtin_prefetch(far + 64 * line);
        }
        if (i + kNear < n) updaters_[i + kNear]->prefetchUpdate();
        Behaviour* b = updaters_[i];
        if (b->started_ && b->isActiveAndEnabled()) b->update();
    }
}

void Scene::runGUI() {
    std::size_t n = guiBehaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = guiBehaviours_[i];
        if (b->started_ && b->isActiveAndEnabled()) b->onGUI();
    }
}

void Scene::startRoutine(Behaviour* owner, Routine routine) {
    // Takes the frame over from `routine`, whose destructor would otherwise destroy it on return.
    // The routine must hold a handle.
    Routine::Handle h = routine.release();
    // A routine in its first step is not listed yet; `firstSteps_` lets a stop reach it.
    firstSteps_.push_back({owner, h, false});
    running_.push_back(h);
    h.resume();
    running_.pop_back();
    // Read back from the stack because a stop during the first step marks the entry there. Nested
    // starts push and pop in pairs, so the back is this routine's own entry again.
    RoutineEntry entry = firstSteps_.back();
    firstSteps_.pop_back();
    if (h.done() || entry.dead) {
        h.destroy();
        return;
    }
    // Listed only if it is waiting. Its `suspendedFrame` is the current frame, so `runRoutines`
    // leaves it alone until a later one.
    routines_.push_back({owner, h, false});
}

// `running_` is a stack: a routine that starts another stays on it while the inner one takes its
// first step.
bool Scene::isRunning(Routine::Handle h) const {
    return std::find(running_.begin(), running_.end(), h) != running_.end();
}

void Scene::stopRoutines(Behaviour* owner) {
    for (auto& r : routines_) {
        if (r.owner != owner || r.dead) continue;
        // Marked rather than erased, since `runRoutines` may be walking this list by index.
        r.dead = true;
        // A routine that is executing (it stopped itself, or started the one that did) is
        // destroyed by whoever resumed it.
        if (!isRunning(r.handle)) {
            r.handle.destroy();
            r.handle = {};
        }
    }
    for (auto& r : firstSteps_)
        if (r.owner == owner) r.dead = true;
    for (auto& t : timers_)
        if (t.owner == owner) t.dead = true;
}

void Scene::addTimer(Behaviour* owner, std::function<void()> fn, float delay, float period) {
    // The first call is due `delay` scaled seconds from now on the scene clock; a period of 0 or
    // less makes it a one-shot.
    timers_.push_back({owner, std::move(fn), Time::sceneTime() + delay, period, false});
}

std::size_t Scene::routineCount() const {
    std::size_t n = 0;
    for (const auto& r : routines_)
        if (!r.dead) ++n;
    return n;
}

void Scene::runRoutines() {
    const std::uint64_t frame = Time::frameCount();
    const double now = Time::sceneTime();
    const std::size_t n = routines_.size();  // routines started during the pass wait
    for (std::size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        Routine::Handle h = routines_[i].handle;
        auto& p = h.promise();
        // A routine that suspended in frame 10 resumes in frame 11 at the earliest, even after
        // `seconds(0)`.
        if (p.suspendedFrame >= frame) continue;
        // `seconds(0.5f)` at scene time 2.0 gives `resumeAt` 2.5: a frame at 2.49 skips it, one at
        // 2.51 resumes it. A following wait counts from 2.51.
        if (p.wait == Routine::promise_type::Wait::Seconds && now < p.resumeAt) continue;
        running_.push_back(h);
        h.resume();
        running_.pop_back();
        // Indexed anew, because the resumed code may have started routines and reallocated the
        // list. If it stopped itself, `stopRoutines` left the frame to be destroyed here.
        if (routines_[i].dead || h.done()) {
            h.destroy();
            routines_[i].dead = true;
            routines_[i].handle = {};
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return r.dead; }),
                    routines_.end());

    const std::size_t tn = timers_.size();
    for (std::size_t i = 0; i < tn; ++i) {
        if (timers_[i].dead || now < timers_[i].next) continue;
        // Counted from the due time, so lateness does not add up: due at 1.0 with period 0.5 and
        // run at 1.2, it is next due at 1.5. A timer far behind runs once per pass until it
        // catches up. A one-shot moves out of reach and stays listed until its owner is stopped.
        timers_[i].next += timers_[i].period > 0 ? timers_[i].period : 1e30;
        timers_[i].fn();
    }
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
        timers_.end());
}

void Scene::flushDestroyed() {
    if (pendingDestroy_.empty()) return;
    // onDestroy may destroy more objects: drain until nothing is pending. The two lists
    // trade their storage and keep it, so a frame that destroys allocates nothing for it.
    std::vector<GameObject*>& batch = destroyBatch_;
    while (!pendingDestroy_.empty()) {
        // Objects destroyed by the callbacks below land in the now empty `pendingDestroy_` and
        // form the next batch.
        batch.swap(pendingDestroy_);
        for (GameObject* obj : batch) {
            bool wasActive = obj->activeInHierarchy();
            for (auto& c : obj->components_) {
                auto* b = dynamic_cast<Behaviour*>(c.get());
                if (!b) continue;
                // Done before the awoken test and the callbacks, so no routine or timer of this
                // behaviour outlives it.
                stopRoutines(b);
                if (!b->awoken_) continue;
                if (wasActive && b->enabled) b->onDisable();
                b->onDestroy();
            }
        }
        // One sweep per tag list rather than a search per object: a caught crowd leaves
        // many objects at once and the untagged list holds most of the scene. Every object
        // marked destroyed goes, those of a later batch too, since lookups skip them anyway.
        sweptTagLists_.clear();
        for (GameObject* obj : batch) {
            auto it = byTag_.find(obj->tag());
            if (it == byTag_.end()) continue;
            // Map values keep their address, so the pointer identifies a list already swept in
            // this batch.
            std::vector<GameObject*>* v = &it->second;
            if (std::find(sweptTagLists_.begin(), sweptTagLists_.end(), v) != sweptTagLists_.end())
                continue;
            sweptTagLists_.push_back(v);
            std::erase_if(*v, [](const GameObject* o) { return o->isDestroyed(); });
        }
        for (GameObject* obj : batch) {
            // Only the top of a destroyed tree is detached, since its surviving parent would keep
            // a pointer to freed memory. Links between two destroyed objects go with them.
            Transform* parent = obj->transform().parent();
            if (parent && !parent->gameObject()->isDestroyed())
                obj->transform().setParent(nullptr, false);
        }
        batch.clear();
    }
    // This test reads through the behaviour pointers, so the lists must be swept before `objects_`
    // frees what they point to.
    auto gone = [](Behaviour* b) { return b->gameObject()->isDestroyed(); };
    for (auto* list : {&behaviours_, &unstarted_, &updaters_, &fixedUpdaters_, &guiBehaviours_})
        std::erase_if(*list, gone);
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return r.dead; }),
                    routines_.end());
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(),
                       [](const std::unique_ptr<GameObject>& o) { return o->isDestroyed(); }),
        objects_.end());
}

// --- SceneManager -----------------------------------------------------------------

namespace {
struct SceneRegistry {
    std::unordered_map<std::string, SceneManager::Builder> builders;
    std::unique_ptr<Scene> active;
    std::string pending;
    bool hasPending = false;
};
// Built on first use, so a registration made during static initialisation of another source file
// finds it ready.
SceneRegistry& registry() {
    static SceneRegistry r;
    return r;
}
}  // namespace

void SceneManager::registerScene(const std::string& name, Builder builder) {
    registry().builders[name] = std::move(builder);
}

// Only records the request; the last call before the load is applied wins.
void SceneManager::loadScene(const std::string& name) {
    registry().pending = name;
    registry().hasPending = true;
}

Scene* SceneManager::activeScene() {
    return registry().active.get();
}
bool SceneManager::hasPendingLoad() {
    return registry().hasPending;
}

bool SceneManager::applyPendingLoad() {
    auto& r = registry();
    if (!r.hasPending) return false;
    // Cleared before anything is built, so a load requested by the new scene's builder or awakes
    // is kept for the next call.
    r.hasPending = false;
    auto it = r.builders.find(r.pending);
    // An unknown name drops the request and leaves the current scene running.
    if (it == r.builders.end()) return false;
    r.active.reset();  // the old scene goes whole before the new one is built
#if defined(__GLIBC__)
    // Hand the old scene's free pages back to the system: kept by the allocator, they would
    // stay resident while the next level, laid out differently in the heap, touches more.
    ::malloc_trim(0);
#endif
    // Reset before the build, so timers and waits begun by the builder or an `awake` count from 0.
    Time::beginScene();
    // Made active before the builder runs, so that the shorthands below already reach the new
    // scene.
    r.active = std::make_unique<Scene>(r.pending);
    r.active->beginBuild();
    it->second(*r.active);
    r.active->endBuild();
    return true;
}

void SceneManager::unloadAll() {
    auto& r = registry();
    r.active.reset();
    // Cleared after the teardown, which also discards a load requested by an `onDestroy`. The
    // registered builders remain.
    r.hasPending = false;
}

// Requires an active scene; there is none before the first load or while the old scene is being
// torn down.
Scene& activeScene() {
    return *SceneManager::activeScene();
}

GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent) {
    return activeScene().instantiate(original, position, rotation, parent);
}

void destroy(GameObject* obj) {
    // Goes to the object's own scene, so no active scene is needed; null is ignored.
    if (obj && obj->scene()) obj->scene()->destroy(obj);
}

}  // namespace pg
