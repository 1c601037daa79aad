#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/EntityManager.h"

namespace pg::ecs {

class World;

// A system of the simulation group. `onCreate` runs once when its world is made,
// `onUpdate` every frame while the system should run: always, or, when queries were
// required with `requireForUpdate`, while at least one of them matches.
class SystemBase {
  public:
    virtual ~SystemBase() = default;
    virtual void onCreate() {}
    virtual void onUpdate() = 0;
    virtual void onDestroy() {}

    World& world() const { return *world_; }
    EntityManager& entityManager() const;
    float deltaTime() const;

    void requireForUpdate(const EntityQuery& q) { required_.push_back(q); }
    bool shouldRunSystem() const;
    bool enabled = true;

    void update();

  private:
    friend class World;
    World* world_ = nullptr;
    std::vector<EntityQuery> required_;
};

// The system that plays back, at the end of the simulation group, every command buffer
// created from it during the frame, in creation order.
class EndSimulationEntityCommandBufferSystem : public SystemBase {
  public:
    EntityCommandBuffer& createCommandBuffer();
    void onUpdate() override;
    void onDestroy() override;
    std::size_t pendingBuffers() const { return active_; }

  private:
    std::vector<std::unique_ptr<EntityCommandBuffer>> buffers_;
    std::size_t active_ = 0;
};

// An entity world: its entities and its simulation group.
class World {
  public:
    explicit World(std::string name);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const std::string& name() const { return name_; }
    EntityManager& entityManager() { return em_; }

    template <class T>
    T& getOrCreateSystem() {
        if (T* s = getExistingSystem<T>()) return *s;
        auto sys = std::make_unique<T>();
        T& ref = *sys;
        addSystem(std::type_index(typeid(T)), std::move(sys), true);
        return ref;
    }
    template <class T>
    T* getExistingSystem() const {
        for (const auto& e : systems_)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.system.get());
        return nullptr;
    }
    const std::vector<SystemBase*>& simulationGroup() const { return group_; }

    // Runs the simulation group once: each system in its order.
    void update();
    float deltaTime() const;

    bool inFrameLoop() const { return inFrameLoop_; }
    void setInFrameLoop(bool v) { inFrameLoop_ = v; }

    static World* defaultGameObjectInjectionWorld() { return default_; }
    static void setDefaultGameObjectInjectionWorld(World* w) { default_ = w; }
    static const std::vector<World*>& all() { return all_; }
    static void disposeAllWorlds();
    // Updates the default world if it is in the frame loop (engine, frame step 7).
    static void updateDefaultWorld();

    // Used by the default initialisation: add a system without creating it yet.
    void addSystem(std::type_index type, std::unique_ptr<SystemBase> sys, bool create);
    void createPendingSystems();

  private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<SystemBase> system;
        bool created;
    };
    std::string name_;
    EntityManager em_;
    std::vector<Entry> systems_;
    std::vector<SystemBase*> group_;
    bool inFrameLoop_ = false;
    static inline World* default_ = nullptr;
    static inline std::vector<World*> all_;
};

// The list of systems every default world gets, in the order of the simulation group.
// The game registers its systems once at start-up; each new default world gets fresh
// instances of all of them.
class DefaultWorldInitialization {
  public:
    template <class T>
    static void registerSystem() {
        registry().push_back(
            {std::type_index(typeid(T)), [] { return std::unique_ptr<SystemBase>(new T()); }});
    }
    static void clearRegistrations() { registry().clear(); }
    // Creates the world, its systems in order (then their `onCreate`, in order), makes it
    // the default world and puts it in the frame loop.
    static World& initialize(const std::string& name = "Default World");

  private:
    struct Registration {
        std::type_index type;
        std::function<std::unique_ptr<SystemBase>()> make;
    };
    static std::vector<Registration>& registry();
};

class ScriptBehaviourUpdateOrder {
  public:
    static void removeWorldFromPlayerLoop(World* w) {
        if (w) w->setInFrameLoop(false);
    }
    static void appendWorldToPlayerLoop(World* w) {
        if (w) w->setInFrameLoop(true);
    }
};

}  // namespace pg::ecs
