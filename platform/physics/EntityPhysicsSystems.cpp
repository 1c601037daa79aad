#include "platform/physics/EntityPhysicsSystems.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/ecs/Components.h"
#include "platform/physics/BulletUtil.h"

namespace pg::physics {

namespace {

using Motion = BodyMotion;

struct Body {
    ecs::Entity entity;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;
    PhysicsCollider collider;  // the value the shape was made from
    Motion motion = Motion::Static;
    bool inWorld = false;
    std::uint64_t seen = 0;
    float inverseMass = -1.0f;
    Vec3 inverseInertia{-1.0f};
    Vec3 gravity{NAN};
};

Body* bodyOf(const btCollisionObject* o) {
    return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

bool isTrigger(const PhysicsCollider& c) {
    return c.material.response == CollisionResponse::RaiseTriggerEvents;
}

bool filtersMeet(const CollisionFilter& a, const CollisionFilter& b) {
    if (a.groupIndex != 0 && a.groupIndex == b.groupIndex) return a.groupIndex > 0;
    return (a.belongsTo & b.collidesWith) != 0 && (b.belongsTo & a.collidesWith) != 0;
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Body* a = bodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        Body* b = bodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (a->collider.material.response == CollisionResponse::None ||
            b->collider.material.response == CollisionResponse::None)
            return false;
        if (a->motion == Motion::Static && b->motion == Motion::Static) return false;
        if (!isTrigger(a->collider) && !isTrigger(b->collider) && a->motion != Motion::Dynamic &&
            b->motion != Motion::Dynamic)
            return false;
        return filtersMeet(a->collider.filter, b->collider.filter);
    }
};

// One component type read by entity slot, for loops that already know their entities
// exist and hold their masks.
template <class T>
struct ComponentAccess {
    explicit ComponentAccess(ecs::EntityManager& em)
        : data(em.pool<T>().data.data()), bit(ecs::componentMask<T>()) {}
    T* of(ecs::Entity e, ecs::ComponentMask mask) const {
        return (mask & bit) ? data + e.index : nullptr;
    }
    T* data;
    ecs::ComponentMask bit;
};

bool isPlain(const PhysicsCollider& c) {
    const bool box = c.type == ShapeType::Box;
    return (box ? c.box.center : c.cylinder.center) == Vec3(0.0f) &&
           (box ? c.box.orientation : c.cylinder.orientation) == identityQuat();
}

// The Bullet shape of a box or cylinder value, without its offset, made in `storage` when
// given (the storage of a shape of the same kind) or in new storage.
btConvexInternalShape* convexShape(const PhysicsCollider& c, void* storage) {
    if (c.type == ShapeType::Box) {
        Vec3 h = glm::max(glm::abs(c.box.size) * 0.5f, Vec3(1e-4f));
        btBoxShape* box = storage ? new (storage) btBoxShape(toBt(h)) : new btBoxShape(toBt(h));
        float minHalf = std::min({h.x, h.y, h.z});
        // The bevel radius is the rounding of the edges, which Bullet calls the margin.
        float bevel = c.box.bevelRadius > 0.0f ? c.box.bevelRadius : 0.04f;
        box->setMargin(std::clamp(bevel, 1e-4f, std::max(minHalf * 0.5f, 1e-4f)));
        return box;
    }
    float r = std::max(std::fabs(c.cylinder.radius), 1e-4f);
    float hh = std::max(std::fabs(c.cylinder.height) * 0.5f, 1e-4f);
    const btVector3 half(r, hh, r);
    btCylinderShape* cyl =
        storage ? new (storage) btCylinderShape(half) : new btCylinderShape(half);
    float bevel = c.cylinder.bevelRadius > 0.0f ? c.cylinder.bevelRadius : 0.04f;
    cyl->setMargin(std::clamp(bevel, 1e-4f, std::max(std::min(r, hh) * 0.5f, 1e-4f)));
    return cyl;
}

std::unique_ptr<btCollisionShape> makeShape(const PhysicsCollider& c) {
    std::unique_ptr<btConvexInternalShape> shape(convexShape(c, nullptr));
    if (isPlain(c)) return shape;
    // An offset shape sits in a compound that owns it.
    struct OwningCompound : btCompoundShape {
        std::unique_ptr<btCollisionShape> child;
        OwningCompound() : btCompoundShape(false, 1) {}
    };
    auto compound = std::make_unique<OwningCompound>();
    const bool box = c.type == ShapeType::Box;
    compound->addChildShape(btTransform(toBt(box ? c.box.orientation : c.cylinder.orientation),
                                        toBt(box ? c.box.center : c.cylinder.center)),
                            shape.get());
    compound->child = std::move(shape);
    return compound;
}

// Whether the shape made from `from` can be remade from `to` where it is: both plain, of
// one kind, so that the new shape is the same Bullet type as the old one.
bool remakeable(const PhysicsCollider& from, const PhysicsCollider& to) {
    return from.type == to.type && isPlain(from) && isPlain(to);
}

}  // namespace

struct EntityPhysicsWorld::Impl : BulletWorldParts {
    PairFilter filter;
    std::vector<std::unique_ptr<Body>> slots;  // by entity index
    std::uint64_t frame = 0;
    std::size_t created = 0;

    Impl() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Bodies never sleep: the components are the truth and are copied in every frame.
        world.getSolverInfo().m_splitImpulse = true;
    }
    ~Impl() {
        for (auto& s : slots)
            if (s && s->inWorld) world.removeRigidBody(s->body.get());
    }

    void removeBody(std::size_t index) {
        auto& s = slots[index];
        if (!s) return;
        if (s->inWorld) world.removeRigidBody(s->body.get());
        s.reset();
    }
};

EntityPhysicsWorld::EntityPhysicsWorld() : impl_(std::make_unique<Impl>()) {}
EntityPhysicsWorld::~EntityPhysicsWorld() = default;

void EntityPhysicsWorld::build(ecs::EntityManager& em) {
    Impl& m = *impl_;
    m.world.setGravity(toBt(gravity));
    const std::uint64_t frame = ++m.frame;
    auto query = em.createQuery<PhysicsCollider>();
    // Inside the query every entity exists: its other components are read straight from
    // the pools by its mask.
    const ComponentAccess<PhysicsVelocity> velocities(em);
    const ComponentAccess<PhysicsMass> masses(em);
    const ComponentAccess<ecs::Translation> translations(em);
    const ComponentAccess<ecs::Rotation> rotations(em);
    const ComponentAccess<PhysicsGravityFactor> gravityFactors(em);
    query.forEach<PhysicsCollider>([&](ecs::Entity e, PhysicsCollider& c) {
        if (m.slots.size() <= e.index) m.slots.resize(e.index + 1);
        auto& slot = m.slots[e.index];
        if (slot && slot->entity != e) m.removeBody(e.index);
        if (!c.isValid()) {
            m.removeBody(e.index);
            return;
        }

        const ecs::ComponentMask mask = em.maskAt(e.index);
        const PhysicsVelocity* velocity = velocities.of(e, mask);
        const PhysicsMass* mass = masses.of(e, mask);
        Motion motion =
            !velocity ? Motion::Static
                      : (mass && mass->inverseMass > 0.0f ? Motion::Dynamic : Motion::Kinematic);
        bool fresh = !slot;
        if (fresh) {
            slot = std::make_unique<Body>();
            slot->entity = e;
        }
        Body& b = *slot;
        b.seen = frame;

        bool geometryChanged = fresh || c.type != b.collider.type ||
                               (c.type == ShapeType::Box ? !(c.box == b.collider.box)
                                                         : !(c.cylinder == b.collider.cylinder));
        const bool sameSettings = !fresh && c.filter == b.collider.filter &&
                                  c.material == b.collider.material && motion == b.motion &&
                                  b.inWorld;
        // A body that only changes the size of its plain box or cylinder (the hole, every
        // frame) keeps its place in the world and its pairs: its shape is remade in its
        // own storage, so a steady resize allocates nothing.
        const bool resizeInPlace = geometryChanged && sameSettings && remakeable(b.collider, c);
        // A new shape of the same kind (a caught character's falling box) still takes the
        // old one's storage, though the body goes through the world again.
        const bool remakeInPlace =
            geometryChanged && !fresh && !resizeInPlace && b.shape && remakeable(b.collider, c);
        bool readd = (geometryChanged && !resizeInPlace) || !sameSettings;
        if (readd && b.inWorld) {
            // Leaving the world drops the body's cached pairs and their contact points.
            m.world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        b.motion = motion;
        b.collider = c;
        if (resizeInPlace) {
            b.shape->~btCollisionShape();
            convexShape(c, b.shape.get());
            ++m.created;
            b.body->setCollisionShape(b.shape.get());
            b.inverseMass = -1.0f;
            // Contact points made with the old size go; a trigger's are read afresh every
            // step anyway.
            if (c.material.response == CollisionResponse::Collide)
                m.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                    b.body->getBroadphaseHandle(), &m.dispatcher);
        } else if (remakeInPlace) {
            // The body is out of the world here, so nothing points into the old shape.
            b.shape->~btCollisionShape();
            convexShape(c, b.shape.get());
            ++m.created;
            b.body->setCollisionShape(b.shape.get());
            b.inverseMass = -1.0f;
        } else if (geometryChanged) {
            auto shape = makeShape(c);
            ++m.created;
            if (!b.body) {
                btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape.get());
                b.body = std::make_unique<btRigidBody>(info);
                b.body->setUserPointer(&b);
            } else {
                b.body->setCollisionShape(shape.get());
            }
            b.shape = std::move(shape);  // the replaced shape is released here
            b.inverseMass = -1.0f;
        }

        btRigidBody& body = *b.body;
        if (readd) {
            if (motion != Motion::Dynamic) {
                body.setMassProps(0.0f, btVector3(0, 0, 0));
                b.inverseMass = -1.0f;
            }
            body.setCollisionFlags(
                motionCollisionFlags(body.getCollisionFlags(), motion,
                                     c.material.response != CollisionResponse::Collide));
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setFriction(c.material.friction);
            body.setRestitution(c.material.restitution);
        }

        if (motion == Motion::Dynamic &&
            (mass->inverseMass != b.inverseMass || mass->inverseInertia != b.inverseInertia)) {
            // Mass first: setting it recomputes the inertia, which the inverse inertia of the
            // component then replaces (0 on an axis locks rotation about it).
            body.setMassProps(1.0f / mass->inverseMass, btVector3(1, 1, 1));
            body.setInvInertiaDiagLocal(toBt(mass->inverseInertia));
            body.updateInertiaTensor();
            b.inverseMass = mass->inverseMass;
            b.inverseInertia = mass->inverseInertia;
        }

        const ecs::Translation* t = translations.of(e, mask);
        const ecs::Rotation* r = rotations.of(e, mask);
        btTransform pose(toBt(r ? r->value : identityQuat()), toBt(t ? t->value : Vec3(0.0f)));
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        if (motion == Motion::Dynamic) {
            body.setLinearVelocity(toBt(velocity->linear));
            body.setAngularVelocity(toBt(velocity->angular));
        } else {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }

        if (readd) {
            m.world.addRigidBody(&body);
            b.inWorld = true;
            if (motion != Motion::Static) body.setActivationState(DISABLE_DEACTIVATION);
            b.gravity = Vec3(NAN);
        }
        // No bounds update here: the step recomputes every body's bounds before it looks
        // for pairs, and nothing else reads them.
        // Per-body gravity holds only when set after the body has joined the world.
        Vec3 g(0.0f);
        if (motion == Motion::Dynamic) {
            const PhysicsGravityFactor* gf = gravityFactors.of(e, mask);
            g = gravity * (gf ? gf->value : 1.0f);
        }
        if (!(g == b.gravity)) {
            body.setGravity(toBt(g));
            b.gravity = g;
        }
    });
    for (std::size_t i = 0; i < m.slots.size(); ++i)
        if (m.slots[i] && m.slots[i]->seen != frame) m.removeBody(i);
}

void EntityPhysicsWorld::step(float dt, std::vector<TriggerEvent>& events) {
    Impl& m = *impl_;
    events.clear();
    if (dt <= 0.0f) return;
    m.world.stepSimulation(dt, 0);
    int n = m.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
        // A trigger never has a contact response: a pair of two bodies that both respond
        // is passed over on the Bullet flags alone, without reading our bodies (a crowd
        // has a manifold for nearly every character).
        constexpr int kNoResponse = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (!(pm->getBody0()->getCollisionFlags() & kNoResponse) &&
            !(pm->getBody1()->getCollisionFlags() & kNoResponse))
            continue;
        Body* a = bodyOf(pm->getBody0());
        Body* b = bodyOf(pm->getBody1());
        if (!a || !b || !(isTrigger(a->collider) || isTrigger(b->collider))) continue;
        bool overlap = false;
        for (int j = 0; j < pm->getNumContacts(); ++j)
            if (pm->getContactPoint(j).getDistance() <= 0.0f) overlap = true;
        if (overlap) events.push_back(TriggerEvent{a->entity, b->entity});
        // Read afresh every step, so that a pair that has parted reports nothing.
        pm->clearManifold();
    }
}

void EntityPhysicsWorld::exportTo(ecs::EntityManager& em, float dt) {
    const ComponentAccess<PhysicsVelocity> velocities(em);
    const ComponentAccess<ecs::Translation> translations(em);
    const ComponentAccess<ecs::Rotation> rotations(em);
    const ComponentAccess<ecs::LocalToWorld> matrices(em);
    for (auto& s : impl_->slots) {
        if (!s || !s->inWorld || s->motion == Motion::Static || !em.exists(s->entity)) continue;
        ecs::Entity e = s->entity;
        const ecs::ComponentMask mask = em.maskAt(e.index);
        PhysicsVelocity* velocity = velocities.of(e, mask);
        ecs::Translation* t = translations.of(e, mask);
        ecs::Rotation* r = rotations.of(e, mask);
        if (!velocity) continue;
        if (s->motion == Motion::Dynamic) {
            const btTransform& pose = s->body->getWorldTransform();
            if (t) t->value = fromBt(pose.getOrigin());
            if (r) r->value = fromBt(pose.getRotation());
            velocity->linear = fromBt(s->body->getLinearVelocity());
            velocity->angular = fromBt(s->body->getAngularVelocity());
        } else if (dt > 0.0f) {
            // Kinematic bodies move by their own velocity, whatever they touch.
            if (t) t->value += velocity->linear * dt;
            float w = glm::length(velocity->angular);
            if (r && w > 0.0f)
                r->value = glm::normalize(glm::angleAxis(w * dt, velocity->angular / w) * r->value);
        }
        if (ecs::LocalToWorld* l2w = matrices.of(e, mask)) {
            // Rotation, then translation: the translation goes in the last column.
            l2w->value = glm::mat4_cast(r ? r->value : identityQuat());
            l2w->value[3] = Vec4(t ? t->value : Vec3(0.0f), 1.0f);
        }
    }
}

std::size_t EntityPhysicsWorld::bodyCount() const {
    std::size_t n = 0;
    for (const auto& s : impl_->slots)
        if (s && s->inWorld) ++n;
    return n;
}

std::size_t EntityPhysicsWorld::liveShapeCount() const {
    std::size_t n = 0;
    for (const auto& s : impl_->slots)
        if (s && s->shape) ++n;
    return n;
}

std::size_t EntityPhysicsWorld::shapesCreated() const {
    return impl_->created;
}

const btDiscreteDynamicsWorld& EntityPhysicsWorld::bulletWorld() const {
    return impl_->world;
}

const PhysicsCollider* EntityPhysicsWorld::colliderOf(const btCollisionObject& body) {
    const Body* b = bodyOf(&body);
    return b ? &b->collider : nullptr;
}

// --- Systems ----------------------------------------------------------------------

EntityPhysicsWorld& BuildPhysicsWorld::physicsWorld() {
    if (!world_) world_ = std::make_unique<EntityPhysicsWorld>();
    return *world_;
}
void BuildPhysicsWorld::onCreate() {
    physicsWorld();
}
void BuildPhysicsWorld::onUpdate() {
    physicsWorld().build(entityManager());
}
void BuildPhysicsWorld::onDestroy() {
    world_.reset();
}

void StepPhysicsWorld::onCreate() {
    build_ = &world().getOrCreateSystem<BuildPhysicsWorld>();
}
void StepPhysicsWorld::onUpdate() {
    lastDt_ = deltaTime();
    build_->physicsWorld().step(lastDt_, events_);
}

void ExportPhysicsWorld::onCreate() {
    build_ = &world().getOrCreateSystem<BuildPhysicsWorld>();
    step_ = &world().getOrCreateSystem<StepPhysicsWorld>();
}
void ExportPhysicsWorld::onUpdate() {
    build_->physicsWorld().exportTo(entityManager(), step_->lastStepTime());
}

}  // namespace pg::physics
