#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace pg {

// The ordinary physics world of a scene, installed by the physics module. One `step` is
// one fixed step; it dispatches trigger callbacks to behaviours before returning.
class ScenePhysics {
  public:
    virtual ~ScenePhysics() = default;
    virtual void step(float dt) = 0;
};

// Owner of every object of one loaded scene, templates included. A reload replaces the
// whole scene; nothing of it survives but static members.
class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    // A new scene object. While the scene is being built, creation steps wait until the
    // build is over and then run in creation order; afterwards they run at once.
    GameObject* createObject(std::string name, Transform* parent = nullptr);
    // A template (or a child of one): kept out of the running scene.
    GameObject* createTemplate(std::string name, Transform* parent = nullptr);
    // Copies an object and its children. The copy is named "<name>(Clone)", keeps the
    // original's local values under `parent`, and runs its creation steps inside this call.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
    // Same, placed at a world position and rotation.
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    // Marks the object and its children; they go at the end of the frame.
    void destroy(GameObject* obj);

    GameObject* findWithTag(const std::string& tag) const;
    // The first live, active object with the tag that `pred` accepts (no list is copied).
    template <class Pred>
    GameObject* findWithTag(const std::string& tag, Pred&& pred) const {
        auto it = byTag_.find(tag);
        if (it == byTag_.end()) return nullptr;
        for (GameObject* o : it->second)
            if (!o->isDestroyed() && o->activeInHierarchy() && pred(*o)) return o;
        return nullptr;
    }
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    GameObject* findByName(const std::string& name) const;

    // Live (non-template, not destroyed) objects, in creation order.
    template <class Fn>
    void forEachObject(Fn&& fn) const {
        for (const auto& o : objects_)
            if (!o->isTemplate() && !o->isDestroyed()) fn(*o);
    }
    std::size_t objectCount() const;  // live, non-template
    std::size_t templateCount() const;

    ScenePhysics* physics() const { return physics_.get(); }
    void setPhysics(std::unique_ptr<ScenePhysics> p) { physics_ = std::move(p); }
    // Extra per-scene services owned by the scene (kept until its objects are gone).
    template <class T>
    T* service() const {
        auto it = services_.find(&typeTag<T>);
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T* setService(std::unique_ptr<T> s) {
        T* raw = s.get();
        services_[&typeTag<T>] =
            std::shared_ptr<void>(s.release(), [](void* p) { delete static_cast<T*>(p); });
        return raw;
    }

    // Frame steps, called by the engine in frame order.
    void beginBuild() { building_ = true; }
    void endBuild();
    void runStarts();
    void runFixedUpdate();
    void runUpdate();
    void runRoutines();
    void runGUI();
    void flushDestroyed();

    // Used by behaviours.
    void startRoutine(Behaviour* owner, Routine routine);
    void stopRoutines(Behaviour* owner);
    void addTimer(Behaviour* owner, std::function<void()> fn, float delay, float period);
    std::size_t routineCount() const;

    // Used by GameObject.
    void registerComponent(GameObject& obj, Component& c);
    void onActivated(GameObject& obj);
    void onDeactivated(GameObject& obj);
    void retag(GameObject& obj, const std::string& oldTag);

  private:
    template <class T>
    static inline char typeTag = 0;

    GameObject* make(std::string name, Transform* parent, bool isTemplate);
    GameObject* cloneTree(const GameObject& original, Transform* parent);
    void awakeTree(GameObject& root);
    void awakeBehaviour(Behaviour& b);

    struct RoutineEntry {
        Behaviour* owner;
        Routine::Handle handle;
        bool dead;
    };
    struct Timer {
        Behaviour* owner;
        std::function<void()> fn;
        double next;
        float period;
        bool dead;
    };

    std::string name_;
    bool building_ = false;
    std::unique_ptr<ScenePhysics> physics_;
    std::unordered_map<const void*, std::shared_ptr<void>> services_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    // The same behaviours, in the same order: those not started yet, and those with each
    // per-frame hook.
    std::vector<Behaviour*> unstarted_;
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> fixedUpdaters_;
    std::vector<Behaviour*> guiBehaviours_;
    std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<GameObject*> destroyBatch_;
    std::vector<std::vector<GameObject*>*> sweptTagLists_;  // tag lists swept in a destroy batch
    std::vector<RoutineEntry> routines_;
    std::vector<Timer> timers_;
    bool isRunning(Routine::Handle h) const;
    std::vector<Routine::Handle> running_;
    std::vector<RoutineEntry> firstSteps_;
};

// Scene registry and loading. A load takes effect at the start of the next frame and
// replaces the current scene whole (single mode).
class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;
    static void registerScene(const std::string& name, Builder builder);
    static void loadScene(const std::string& name);
    static Scene* activeScene();
    static bool hasPendingLoad();
    // Engine side: performs a pending load; returns true when a new scene was built.
    static bool applyPendingLoad();
    static void unloadAll();
};

// Shorthands on the active scene.
Scene& activeScene();
GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);
void destroy(GameObject* obj);

}  // namespace pg
