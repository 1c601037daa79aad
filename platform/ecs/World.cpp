/*
 * Runs systems and manages the lifetime of worlds. `initialize` adds the registered systems to a
 * new world, then creates them in order and puts the world in the frame loop. `update` runs the
 * group and plays command buffers back last, so changes recorded in them land after the other
 * systems have run. Worlds enter themselves in a static list, from which `disposeAllWorlds`
 * deletes them.
 */
#include "platform/ecs/World.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace pg::ecs {

EntityManager& SystemBase::entityManager() const {
    return world_->entityManager();
}
float SystemBase::deltaTime() const {
    return world_->deltaTime();
}

bool SystemBase::shouldRunSystem() const {
    if (!enabled) return false;
    if (required_.empty()) return true;
    for (const auto& q : required_)
        if (!q.isEmpty()) return true;
    return false;
}

void SystemBase::update() {
    if (shouldRunSystem()) onUpdate();
}

EntityCommandBuffer& EndSimulationEntityCommandBufferSystem::createCommandBuffer() {
    // `active_` counts the buffers handed out since the last playback; a new one is made only when
    // all are taken. Growing the vector does not move the buffers, so references given out earlier
    // stay valid.
    if (active_ == buffers_.size()) buffers_.push_back(std::make_unique<EntityCommandBuffer>());
    return *buffers_[active_++];
}

void EndSimulationEntityCommandBufferSystem::onUpdate() {
    // Buffers created during playback (none today) would wait for the next frame.
    std::size_t n = active_;
    for (std::size_t i = 0; i < n; ++i) buffers_[i]->playback(entityManager());
    if (active_ > n) {
        // Moves the late buffers to the front, where the next playback starts: with n = 2 and
        // three active, buffers 0 and 2 trade places and `active_` becomes 1.
        for (std::size_t i = n; i < active_; ++i) std::swap(buffers_[i - n], buffers_[i]);
        active_ -= n;
    } else {
        active_ = 0;
    }
}

void EndSimulationEntityCommandBufferSystem::onDestroy() {
    for (auto& b : buffers_) b->clear();
    active_ = 0;
}

World::World(std::string name) : name_(std::move(name)) {
    all_.push_back(this);
}

World::~World() {
    // Runs in reverse order of addition, before any system or entity is destroyed, so `onDestroy`
    // can still reach them.
    for (auto it = systems_.rbegin(); it != systems_.rend(); ++it)
        if (it->created) it->system->onDestroy();
    systems_.clear();
    em_.destroyAllEntities();
    // `disposeAllWorlds` relies on this removal to reach an empty list and stop.
    all_.erase(std::remove(all_.begin(), all_.end(), this), all_.end());
    if (default_ == this) default_ = nullptr;
}

void World::addSystem(std::type_index type, std::unique_ptr<SystemBase> sys, bool create) {
    sys->world_ = this;
    SystemBase* raw = sys.get();
    systems_.push_back(Entry{type, std::move(sys), false});
    group_.push_back(raw);
    if (create) {
        // Marked before the call, because `onCreate` may add further systems and so move the
        // entries; `raw` stays valid.
        systems_.back().created = true;
        raw->onCreate();
    }
}

void World::createPendingSystems() {
    // Goes by index and rereads the size, since an `onCreate` may append systems.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].created) continue;
        systems_[i].created = true;
        systems_[i].system->onCreate();
    }
}

void World::update() {
    // The end-of-simulation playback runs last whatever its place in the list.
    EndSimulationEntityCommandBufferSystem* ecb = nullptr;
    // A system added during the pass is appended to the group and still runs in it.
    for (std::size_t i = 0; i < group_.size(); ++i) {
        SystemBase* s = group_[i];
        if (auto* e = dynamic_cast<EndSimulationEntityCommandBufferSystem*>(s)) {
            ecb = e;
            continue;
        }
        s->update();
    }
    if (ecb) ecb->update();
}

float World::deltaTime() const {
    return Time::deltaTime();
}

void World::disposeAllWorlds() {
    while (!all_.empty()) delete all_.back();
}

void World::updateDefaultWorld() {
    if (default_ && default_->inFrameLoop_) default_->update();
}

std::vector<DefaultWorldInitialization::Registration>& DefaultWorldInitialization::registry() {
    static std::vector<Registration> r;
    return r;
}

World& DefaultWorldInitialization::initialize(const std::string& name) {
    auto* world = new World(name);  // owned by the list of all worlds; see disposeAllWorlds
    // All are added before any is created, so an `onCreate` can find a later system, though that
    // one's own `onCreate` has not run yet.
    for (const auto& reg : registry()) world->addSystem(reg.type, reg.make(), false);
    // If it was not registered, it is added and created here, ahead of the pending systems.
    world->getOrCreateSystem<EndSimulationEntityCommandBufferSystem>();
    world->createPendingSystems();
    World::setDefaultGameObjectInjectionWorld(world);
    ScriptBehaviourUpdateOrder::appendWorldToPlayerLoop(world);
    return *world;
}

}  // namespace pg::ecs
