#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/BulletUtil.h"

namespace pg {

namespace {

using Motion = BodyMotion;

// A rigid body whose list of bodies it does not collide with grows ahead of need. Bullet's
// list doubles from nothing, so every body's first ignored partner (a body that falls over
// the hole) and a busy partner's next power of two would be a heap allocation in a frame of
// ordinary play.
class Body : public btRigidBody {
  public:
    using btRigidBody::btRigidBody;
    void ignore(const btCollisionObject* other, bool on) {
        if (on &&
            m_objectsWithoutCollisionCheck.size() == m_objectsWithoutCollisionCheck.capacity())
            m_objectsWithoutCollisionCheck.reserve(
                std::max(kIgnoreGrowth, m_objectsWithoutCollisionCheck.capacity() * 4));
        setIgnoreCollisionCheck(other, on);
    }
    // Room for the partners a body has at once in play (the hole's two grounds).
    void reserveIgnores() { m_objectsWithoutCollisionCheck.reserve(kIgnoreFirst); }
    static constexpr int kIgnoreFirst = 2;
    static constexpr int kIgnoreGrowth = 16;
};

// The Bullet side of one collider.
struct Record {
    Collider* collider = nullptr;
    // Order of arrival in the world: trigger reports go in this order, which the scene's
    // build fixes, and never in the order of addresses, which earlier runs of the
    // process fix.
    std::uint64_t serial = 0;
    std::unique_ptr<Body> body;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    ColliderShape desc;  // without its mesh: the world keeps no mesh alive
    std::uint64_t meshId = 0;
    Vec3 scale{1.0f};
    bool hasShape = false;
    bool inWorld = false;
    Motion motion = Motion::Static;
    bool trigger = false;
    Rigidbody* rb = nullptr;
    // The rigid body that would simulate this collider, looked up again only when its
    // object has gained components (they never lose one but all at once).
    Rigidbody* ownRigidbody = nullptr;
    std::size_t lookedUpComponents = SIZE_MAX;
    // Object pose last pushed into or read back from the body.
    Vec3 pos{0.0f};
    Quat rot = identityQuat();
    bool posed = false;
    // Rigid body settings last applied.
    float mass = -1.0f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool useGravity = true;
    float drag = -1.0f, angularDrag = -1.0f;
    Vec3 gravity{0.0f};
};

Record* recordOf(const btCollisionObject* o) {
    return o ? static_cast<Record*>(o->getUserPointer()) : nullptr;
}

Vec3 absVec(Vec3 v) {
    return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// A pair needs the narrow phase when it can produce a contact or a trigger report.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Record* a = recordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        Record* b = recordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (a->motion == Motion::Static && b->motion == Motion::Static) return false;
        if (!a->trigger && !b->trigger)
            return a->motion == Motion::Dynamic || b->motion == Motion::Dynamic;
        // Triggers report moving colliders and other triggers, not the static scenery.
        if ((a->motion == Motion::Static && !a->trigger) ||
            (b->motion == Motion::Static && !b->trigger))
            return false;
        return true;
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Record* r = recordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!r || !r->collider->hitByRaycasts) return false;
        if (r->trigger && !Physics::queriesHitTriggers) return false;
        return true;
    }
};

std::uint64_t meshIdOf(const ColliderShape& d) {
    return d.mesh ? d.mesh->id : 0;
}

using PairKey = std::pair<Collider*, Collider*>;
PairKey keyOf(Collider* a, Collider* b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

// An overlapping trigger pair, the collider that arrived first in the world first; sorted
// by arrival.
struct TriggerPair {
    std::uint64_t firstSerial = 0, secondSerial = 0;
    Collider* first = nullptr;
    Collider* second = nullptr;
    friend bool operator<(const TriggerPair& a, const TriggerPair& b) {
        return a.firstSerial != b.firstSerial ? a.firstSerial < b.firstSerial
                                              : a.secondSerial < b.secondSerial;
    }
    friend bool operator==(const TriggerPair& a, const TriggerPair& b) {
        return a.firstSerial == b.firstSerial && a.secondSerial == b.secondSerial;
    }
};
TriggerPair triggerPairOf(const Record& a, const Record& b) {
    if (b.serial < a.serial) return {b.serial, a.serial, b.collider, a.collider};
    return {a.serial, b.serial, a.collider, b.collider};
}

}  // namespace

struct PhysicsWorld::Impl : BulletWorldParts {
    PairFilter filter;

    std::vector<std::unique_ptr<Record>> records;
    std::unordered_map<const Collider*, Record*> byCollider;
    std::vector<Rigidbody*> rigidbodies;
    // Ignored pairs, sorted; a vector keeps its room, so pairs switched on and off as
    // bodies come and go allocate nothing once warm.
    std::vector<PairKey> ignores;
    // Trigger pairs overlapping after the last step, sorted. This step's pairs and events
    // are built in kept buffers, so a step with a steady set of overlaps allocates nothing.
    std::vector<TriggerPair> touching;
    std::vector<TriggerPair> now;
    std::vector<std::pair<TriggerPair, int>> events;  // 0 enter, 1 stay, 2 exit
    std::uint64_t nextSerial = 0;

    Impl() { broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter); }

    ~Impl() {
        for (auto& r : records)
            if (r->inWorld) world.removeRigidBody(r->body.get());
    }

    void cleanPairs(Record& r) {
        if (!r.inWorld || !r.body->getBroadphaseHandle()) return;
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(r.body->getBroadphaseHandle(),
                                                                  &dispatcher);
        // A static body stays asleep: awake, it would keep every resting body it touches
        // in the narrow phase.
        if (r.motion != Motion::Static) r.body->activate(true);
    }

    void applyIgnore(Record& a, Record& b, bool ignore) {
        if (!a.body || !b.body) return;
        a.body->ignore(b.body.get(), ignore);
        b.body->ignore(a.body.get(), ignore);
        cleanPairs(a);
        cleanPairs(b);
    }

    // `keepOverlaps`: the body comes back within the same sync (a new shape, motion or
    // trigger flag), so the overlaps it had still count and end with an exit.
    void removeFromWorld(Record& r, bool keepOverlaps = false) {
        if (!r.inWorld) return;
        world.removeRigidBody(r.body.get());
        r.inWorld = false;
        if (!keepOverlaps) forgetTouching(r.collider);
    }

    void forgetTouching(Collider* c) {
        std::erase_if(touching,
                      [c](const TriggerPair& k) { return k.first == c || k.second == c; });
    }

    // A box, sphere or capsule at the given scale, made in `storage` when given (the
    // storage of a shape of the same Bullet type) or in new storage.
    static btCollisionShape* primitiveShape(const ColliderShape& d, Vec3 scale, void* storage) {
        Vec3 s = absVec(scale);
        auto make = [storage](auto* type, auto&&... args) {
            using T = std::remove_pointer_t<decltype(type)>;
            return storage ? new (storage) T(args...) : new T(args...);
        };
        switch (d.kind) {
            case ColliderShape::Kind::Box: {
                Vec3 h = absVec(d.size) * s * 0.5f;
                btBoxShape* box = make(static_cast<btBoxShape*>(nullptr), toBt(h));
                float minHalf = std::min({h.x, h.y, h.z});
                box->setMargin(std::min(0.04f, std::max(minHalf * 0.2f, 1e-4f)));
                return box;
            }
            case ColliderShape::Kind::Sphere:
                return make(static_cast<btSphereShape*>(nullptr),
                            std::fabs(d.radius) * std::max({s.x, s.y, s.z}));
            case ColliderShape::Kind::Capsule:
            default: {
                int axis = std::clamp(d.direction, 0, 2);
                float along = s[axis];
                float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
                float radius = std::fabs(d.radius) * across;
                float cyl = std::max(std::fabs(d.height) * along - 2.0f * radius, 0.0f);
                if (axis == 0) return make(static_cast<btCapsuleShapeX*>(nullptr), radius, cyl);
                if (axis == 2) return make(static_cast<btCapsuleShapeZ*>(nullptr), radius, cyl);
                return make(static_cast<btCapsuleShape*>(nullptr), radius, cyl);
            }
        }
    }

    // Whether a box, sphere or capsule can be remade at a new size or scale where it is:
    // the new one is the same Bullet type as the old one.
    static bool canResizePrimitive(const Record& r, const ColliderShape& d) {
        if (!r.hasShape || r.desc.kind != d.kind || d.kind == ColliderShape::Kind::Mesh)
            return false;
        return d.kind != ColliderShape::Kind::Capsule ||
               std::clamp(r.desc.direction, 0, 2) == std::clamp(d.direction, 0, 2);
    }

    // Remakes the shape in its own storage and keeps the body in the world with its pairs
    // (colliders that follow the hole's size change every step): no allocation, and a
    // trigger's overlaps go on as they were.
    void resizePrimitive(Record& r, const ColliderShape& d, Vec3 scale) {
        btCollisionShape* shape = r.shape.get();
        shape->~btCollisionShape();
        primitiveShape(d, scale, shape);
        r.body->setCollisionShape(shape);
        if (!r.trigger && r.body->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(r.body->getBroadphaseHandle(),
                                                                      &dispatcher);
        r.desc = d;
        r.desc.mesh = nullptr;
        r.meshId = meshIdOf(d);
        r.scale = scale;
        r.mass = -1.0f;  // inertia follows the shape
    }

    // Whether a static triangle mesh can take its collider's new mesh where it is: same
    // settings and scale, as many triangles (the holed ground, rebuilt as the hole moves).
    static bool canRewriteMesh(const Record& r, const ColliderShape& key, const ColliderShape& d,
                               Vec3 scale, Motion motion) {
        return r.hasShape && r.triangles && d.kind == ColliderShape::Kind::Mesh && !d.convex &&
               d.mesh && motion == Motion::Static && r.motion == Motion::Static && key == r.desc &&
               scale == r.scale &&
               d.mesh->indices.size() / 3 ==
                   static_cast<std::size_t>(r.triangles->getNumTriangles()) &&
               !d.mesh->indices.empty();
    }

    // Same Bullet objects, new vertices: the tree is refitted and the mesh's contact
    // points dropped (its pairs stay), so the rewrite allocates nothing.
    void rewriteMesh(Record& r, const ColliderShape& d) {
        const Mesh& m = *d.mesh;
        unsigned char* verts = nullptr;
        unsigned char* indices = nullptr;
        int numVerts = 0, stride = 0, indexStride = 0, numFaces = 0;
        PHY_ScalarType type, indexType;
        r.triangles->getLockedVertexIndexBase(&verts, numVerts, type, stride, &indices, indexStride,
                                              numFaces, indexType, 0);
        // Triangles were added without merging vertices: triangle t owns vertices 3t..3t+2.
        assert(type == PHY_FLOAT && static_cast<std::size_t>(numVerts) == m.indices.size());
        for (std::size_t i = 0; i < m.indices.size(); ++i) {
            const btVector3 p = toBt(m.positions[m.indices[i]] * r.scale);
            auto* v = reinterpret_cast<float*>(verts + i * static_cast<std::size_t>(stride));
            v[0] = p.x();
            v[1] = p.y();
            v[2] = p.z();
        }
        r.triangles->unLockVertexBase(0);
        auto* bvh = static_cast<btBvhTriangleMeshShape*>(r.shape.get());
        btVector3 lo, hi;
        r.triangles->calculateAabbBruteForce(lo, hi);
        bvh->refitTree(lo, hi);
        r.body->setCollisionShape(bvh);
        // As a rebuild would: old contact points go, and the static mesh stays asleep.
        if (r.inWorld && r.body->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(r.body->getBroadphaseHandle(),
                                                                      &dispatcher);
        r.meshId = meshIdOf(d);
    }

    void buildShape(Record& r, const ColliderShape& d, Vec3 scale) {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btTriangleMesh> tris;
        switch (d.kind) {
            case ColliderShape::Kind::Box:
            case ColliderShape::Kind::Sphere:
            case ColliderShape::Kind::Capsule:
                shape.reset(primitiveShape(d, scale, nullptr));
                break;
            case ColliderShape::Kind::Mesh: {
                const Mesh* m = d.mesh.get();
                std::size_t triCount = m ? m->indices.size() / 3 : 0;
                bool convex = d.convex || r.motion == Motion::Dynamic;
                if (!m || triCount == 0) {
                    shape = std::make_unique<btEmptyShape>();
                } else if (convex) {
                    auto hull = std::make_unique<btConvexHullShape>();
                    for (const Vec3& p : m->positions) hull->addPoint(toBt(p * scale), false);
                    hull->recalcLocalAabb();
                    shape = std::move(hull);
                } else {
                    tris = std::make_unique<btTriangleMesh>();
                    tris->preallocateVertices(static_cast<int>(triCount * 3));
                    for (std::size_t t = 0; t < triCount; ++t) {
                        const Vec3& a = m->positions[m->indices[t * 3]];
                        const Vec3& b = m->positions[m->indices[t * 3 + 1]];
                        const Vec3& c = m->positions[m->indices[t * 3 + 2]];
                        tris->addTriangle(toBt(a * scale), toBt(b * scale), toBt(c * scale), false);
                    }
                    shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
                }
                break;
            }
        }
        if (!r.body) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape.get());
            r.body = std::make_unique<Body>(info);
            r.body->reserveIgnores();
            r.body->setUserPointer(&r);
            for (const auto& [a, b] : ignores) {
                Collider* other = a == r.collider ? b : (b == r.collider ? a : nullptr);
                if (!other) continue;
                auto it = byCollider.find(other);
                if (it != byCollider.end() && it->second->body) applyIgnore(r, *it->second, true);
            }
        } else {
            r.body->setCollisionShape(shape.get());
        }
        // The old shape goes only now that nothing points at it.
        r.shape = std::move(shape);
        r.triangles = std::move(tris);
        r.desc = d;
        r.desc.mesh = nullptr;
        r.meshId = meshIdOf(d);
        r.scale = scale;
        r.hasShape = true;
        r.mass = -1.0f;  // inertia follows the shape
    }

    Vec3 bodyOffset(const Record& r) const {
        if (r.desc.kind == ColliderShape::Kind::Mesh) return Vec3(0.0f);
        return r.desc.center * r.scale;
    }

    void poseBody(Record& r, Vec3 pos, Quat rot, bool teleport) {
        btTransform t(toBt(rot), toBt(pos + rot * bodyOffset(r)));
        r.body->setWorldTransform(t);
        if (teleport) r.body->setInterpolationWorldTransform(t);
        if (r.inWorld) world.updateSingleAabb(r.body.get());
        r.pos = pos;
        r.rot = rot;
        r.posed = true;
        if (r.motion == Motion::Dynamic) r.body->activate(true);
    }

    void sync(Vec3 g) {
        for (auto& rp : records) {
            Record& r = *rp;
            GameObject* obj = r.collider->gameObject();
            bool want =
                obj && r.collider->enabled && !obj->isDestroyed() && obj->activeInHierarchy();
            if (!want) {
                removeFromWorld(r);
                continue;
            }
            if (r.lookedUpComponents != obj->components().size()) {
                r.lookedUpComponents = obj->components().size();
                r.ownRigidbody = obj->getComponent<Collider>() == r.collider
                                     ? obj->getComponent<Rigidbody>()
                                     : nullptr;
            }
            Rigidbody* rb = r.ownRigidbody;
            Motion motion =
                !rb ? Motion::Static : (rb->isKinematic ? Motion::Kinematic : Motion::Dynamic);
            const Transform& tf = obj->transform();
            Vec3 scale = tf.lossyScale();
            ColliderShape d = r.collider->shape();
            const std::uint64_t meshId = meshIdOf(d);
            ColliderShape key = d;
            key.mesh = nullptr;
            bool rebuild = !r.hasShape || !(key == r.desc) || meshId != r.meshId ||
                           scale != r.scale ||
                           (d.kind == ColliderShape::Kind::Mesh && motion != r.motion);
            const bool sameBody =
                motion == r.motion && r.trigger == r.collider->isTrigger && rb == r.rb && r.inWorld;
            const bool rewrite = rebuild && sameBody && canRewriteMesh(r, key, d, scale, motion);
            const bool resize = rebuild && sameBody && !rewrite && canResizePrimitive(r, d);
            bool readd = (rebuild && !rewrite && !resize) || !sameBody;
            if (readd) removeFromWorld(r, true);
            r.motion = motion;
            r.rb = rb;
            r.trigger = r.collider->isTrigger;
            if (rewrite)
                rewriteMesh(r, d);
            else if (resize)
                resizePrimitive(r, d, scale);
            else if (rebuild)
                buildShape(r, d, scale);

            btRigidBody& body = *r.body;
            if (readd) {
                // Mass first: Bullet marks a body of mass 0 static, which a kinematic one
                // must not stay.
                if (motion != Motion::Dynamic) {
                    body.setMassProps(0.0f, btVector3(0, 0, 0));
                    body.setLinearVelocity(btVector3(0, 0, 0));
                    body.setAngularVelocity(btVector3(0, 0, 0));
                    r.mass = -1.0f;
                }
                body.setCollisionFlags(
                    motionCollisionFlags(body.getCollisionFlags(), motion, r.trigger));
                body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            }

            Vec3 pos = tf.position();
            Quat rot = tf.rotation();
            if (!r.posed || rebuild || pos != r.pos || rot != r.rot)
                poseBody(r, pos, rot, motion != Motion::Kinematic || !r.posed);

            if (motion == Motion::Dynamic) {
                float mass = rb->mass > 0.0f ? rb->mass : 1e-3f;
                if (mass != r.mass) {
                    btVector3 inertia(0, 0, 0);
                    r.shape->calculateLocalInertia(mass, inertia);
                    body.setMassProps(mass, inertia);
                    body.updateInertiaTensor();
                    body.activate(true);
                    r.mass = mass;
                }
                if (readd || rb->constraints != r.constraints) {
                    using C = RigidbodyConstraints;
                    C c = rb->constraints;
                    body.setLinearFactor(btVector3(hasFlag(c, C::FreezePositionX) ? 0.f : 1.f,
                                                   hasFlag(c, C::FreezePositionY) ? 0.f : 1.f,
                                                   hasFlag(c, C::FreezePositionZ) ? 0.f : 1.f));
                    body.setAngularFactor(btVector3(hasFlag(c, C::FreezeRotationX) ? 0.f : 1.f,
                                                    hasFlag(c, C::FreezeRotationY) ? 0.f : 1.f,
                                                    hasFlag(c, C::FreezeRotationZ) ? 0.f : 1.f));
                    r.constraints = c;
                    // Velocity along a frozen axis stops at once; one set since the last
                    // step is taken as it was meant, under the new constraints.
                    btVector3 v =
                        rb->velocityDirty_ ? toBt(rb->velocity_) : body.getLinearVelocity();
                    btVector3 w =
                        rb->velocityDirty_ ? toBt(rb->angularVelocity_) : body.getAngularVelocity();
                    body.setLinearVelocity(v * body.getLinearFactor());
                    body.setAngularVelocity(w * body.getAngularFactor());
                    body.activate(true);
                }
                if (rb->drag != r.drag || rb->angularDrag != r.angularDrag) {
                    body.setDamping(std::clamp(rb->drag * 0.02f, 0.0f, 1.0f),
                                    std::clamp(rb->angularDrag * 0.02f, 0.0f, 1.0f));
                    r.drag = rb->drag;
                    r.angularDrag = rb->angularDrag;
                }
            }

            if (readd) {
                world.addRigidBody(&body);
                r.inWorld = true;
                // Kinematic bodies (and the triggers they carry) never sleep; a resting
                // dynamic body may, and is woken by whatever changes around it.
                if (motion == Motion::Kinematic) body.setActivationState(DISABLE_DEACTIVATION);
                if (motion == Motion::Dynamic) body.forceActivationState(ACTIVE_TAG);
                if (motion == Motion::Dynamic) {
                    body.setLinearVelocity(toBt(rb->velocity_) * body.getLinearFactor());
                    body.setAngularVelocity(toBt(rb->angularVelocity_) * body.getAngularFactor());
                }
                r.gravity = Vec3(NAN);
            }
            // Per-body gravity holds only when set after the body joins the world.
            Vec3 wantGravity = (motion == Motion::Dynamic && rb->useGravity) ? g : Vec3(0.0f);
            if (!(wantGravity == r.gravity)) {
                body.setGravity(toBt(wantGravity));
                if (motion == Motion::Dynamic) body.activate(true);
                r.gravity = wantGravity;
            }
        }
    }

    Record* find(const Collider* c) const {
        auto it = byCollider.find(c);
        return it == byCollider.end() ? nullptr : it->second;
    }

    Record* recordOfRigidbody(const Rigidbody& rb) const {
        GameObject* obj = rb.gameObject();
        if (!obj) return nullptr;
        Record* r = find(obj->getComponent<Collider>());
        return (r && r->inWorld && r->rb == &rb && r->motion == Motion::Dynamic) ? r : nullptr;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(toBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& r : impl_->records) r->collider->world_ = nullptr;
    for (Rigidbody* rb : impl_->rigidbodies) rb->world_ = nullptr;
}

PhysicsWorld& PhysicsWorld::install(Scene& scene) {
    auto owned = std::make_unique<PhysicsWorld>();
    PhysicsWorld& w = *owned;
    scene.setPhysics(std::move(owned));
    scene.forEachObject([&](GameObject& obj) {
        for (const auto& c : obj.components()) {
            if (auto* col = dynamic_cast<Collider*>(c.get())) w.add(*col);
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) w.add(*rb);
        }
    });
    return w;
}

PhysicsWorld* PhysicsWorld::of(const Scene* scene) {
    return scene ? dynamic_cast<PhysicsWorld*>(scene->physics()) : nullptr;
}

void PhysicsWorld::add(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->remove(c);
    auto rec = std::make_unique<Record>();
    rec->collider = &c;
    rec->serial = ++impl_->nextSerial;
    impl_->byCollider[&c] = rec.get();
    impl_->records.push_back(std::move(rec));
    c.world_ = this;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.world_ != this) return;
    c.world_ = nullptr;
    Impl& m = *impl_;
    Record* r = m.find(&c);
    if (!r) return;
    std::erase_if(m.ignores, [&](const PairKey& k) {
        if (k.first != &c && k.second != &c) return false;
        Record* other = m.find(k.first == &c ? k.second : k.first);
        if (other && other->body && r->body)
            other->body->setIgnoreCollisionCheck(r->body.get(), false);
        return true;
    });
    m.removeFromWorld(*r);
    m.forgetTouching(&c);
    m.byCollider.erase(&c);
    m.records.erase(std::find_if(m.records.begin(), m.records.end(),
                                 [&](const auto& p) { return p.get() == r; }));
}

void PhysicsWorld::add(Rigidbody& rb) {
    if (rb.world_ == this) return;
    if (rb.world_) rb.world_->remove(rb);
    impl_->rigidbodies.push_back(&rb);
    rb.world_ = this;
}

void PhysicsWorld::remove(Rigidbody& rb) {
    if (rb.world_ != this) return;
    rb.world_ = nullptr;
    auto& v = impl_->rigidbodies;
    v.erase(std::remove(v.begin(), v.end(), &rb), v.end());
    for (auto& r : impl_->records) {
        if (r->rb == &rb) {
            impl_->removeFromWorld(*r);
            r->rb = nullptr;
        }
        if (r->ownRigidbody == &rb) {
            r->ownRigidbody = nullptr;
            r->lookedUpComponents = SIZE_MAX;
        }
    }
}

bool PhysicsWorld::velocityOf(const Rigidbody& rb, Vec3& linear, Vec3& angular) const {
    Record* r = impl_->recordOfRigidbody(rb);
    if (!r) return false;
    linear = fromBt(r->body->getLinearVelocity());
    angular = fromBt(r->body->getAngularVelocity());
    return true;
}

void PhysicsWorld::pushVelocity(Rigidbody& rb) {
    Record* r = impl_->recordOfRigidbody(rb);
    if (!r) return;
    r->body->setLinearVelocity(toBt(rb.velocity_) * r->body->getLinearFactor());
    r->body->setAngularVelocity(toBt(rb.angularVelocity_) * r->body->getAngularFactor());
    r->body->activate(true);
}

void PhysicsWorld::syncTransforms() {
    impl_->sync(gravity_);
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(toBt(g));
}

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    m.sync(gravity_);
    // Sub-steps keep a falling body from sinking deep into the holed ground, a surface
    // without thickness, where the way out could be taken sideways over the rim.
    if (dt > 0.0f)
        m.world.stepSimulation(dt, subStepsPerStep, dt / static_cast<float>(subStepsPerStep));

    // Dynamic bodies move their objects.
    for (auto& rp : m.records) {
        Record& r = *rp;
        if (!r.inWorld || r.motion != Motion::Dynamic) continue;
        const btTransform& t = r.body->getWorldTransform();
        Quat rot = fromBt(t.getRotation());
        Vec3 pos = fromBt(t.getOrigin()) - rot * m.bodyOffset(r);
        Transform& tf = r.collider->gameObject()->transform();
        if (pos != r.pos || rot != r.rot) {
            tf.setPositionAndRotation(pos, rot);
            r.pos = tf.position();
            r.rot = tf.rotation();
        }
        if (Rigidbody* rb = r.rb) {
            rb->velocity_ = fromBt(r.body->getLinearVelocity());
            rb->angularVelocity_ = fromBt(r.body->getAngularVelocity());
            rb->velocityDirty_ = false;
        }
    }

    // Trigger overlaps of this step. Manifolds are emptied after reading so that a pair
    // that no longer overlaps shows no stale point next step.
    std::vector<TriggerPair>& now = m.now;
    now.clear();
    int n = m.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
        Record* a = recordOf(pm->getBody0());
        Record* b = recordOf(pm->getBody1());
        if (!a || !b || !(a->trigger || b->trigger)) continue;
        bool overlap = false;
        for (int j = 0; j < pm->getNumContacts(); ++j)
            if (pm->getContactPoint(j).getDistance() <= 0.0f) overlap = true;
        if (overlap && a->inWorld && b->inWorld) {
            now.push_back(triggerPairOf(*a, *b));
            // Whatever stands in a trigger stays awake: the ground under it may change.
            if (a->motion == Motion::Dynamic) a->body->activate(true);
            if (b->motion == Motion::Dynamic) b->body->activate(true);
        }
        pm->clearManifold();
    }

    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    auto has = [](const std::vector<TriggerPair>& v, const TriggerPair& k) {
        return std::binary_search(v.begin(), v.end(), k);
    };
    std::vector<std::pair<TriggerPair, int>>& events = m.events;
    events.clear();
    for (const TriggerPair& k : now) {
        if (!has(m.touching, k)) events.push_back({k, 0});
        events.push_back({k, 1});
    }
    for (const TriggerPair& k : m.touching)
        if (!has(now, k)) events.push_back({k, 2});
    m.touching.swap(now);

    // Hooks may change pair settings or mark objects for destruction; colliders go only
    // at the end of the frame, so the pointers below stay valid.
    for (const auto& [k, kind] : events) {
        auto send = [kind = kind](Collider& self, Collider& other) {
            GameObject* obj = self.gameObject();
            if (!obj || obj->isDestroyed()) return;
            obj->forEachBehaviour([&](Behaviour& b) {
                if (!b.isActiveAndEnabled()) return;
                if (kind == 0)
                    b.onTriggerEnter(other);
                else if (kind == 1)
                    b.onTriggerStay(other);
                else
                    b.onTriggerExit(other);
            });
        };
        if (!m.find(k.first) || !m.find(k.second)) continue;
        send(*k.first, *k.second);
        if (!m.find(k.first) || !m.find(k.second)) continue;
        send(*k.second, *k.first);
    }
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
    float len = glm::length(direction);
    if (len <= 0.0f || maxDistance <= 0.0f) return false;
    impl_->sync(gravity_);
    Vec3 dir = direction / len;
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    RayCallback cb(from, to);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    Record* r = recordOf(cb.m_collisionObject);
    if (!r) return false;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld);
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = r->collider;
    return true;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    Impl& m = *impl_;
    PairKey k = keyOf(&a, &b);
    auto at = std::lower_bound(m.ignores.begin(), m.ignores.end(), k);
    const bool listed = at != m.ignores.end() && *at == k;
    if (ignore && !listed)
        m.ignores.insert(at, k);
    else if (!ignore && listed)
        m.ignores.erase(at);
    Record* ra = m.find(&a);
    Record* rb = m.find(&b);
    if (ra && rb) m.applyIgnore(*ra, *rb, ignore);
}

bool PhysicsWorld::isIgnoring(const Collider& a, const Collider& b) const {
    const auto& v = impl_->ignores;
    return std::binary_search(v.begin(), v.end(),
                              keyOf(const_cast<Collider*>(&a), const_cast<Collider*>(&b)));
}

std::size_t PhysicsWorld::bodyCount() const {
    std::size_t n = 0;
    for (const auto& r : impl_->records)
        if (r->inWorld) ++n;
    return n;
}

std::size_t PhysicsWorld::liveShapeCount() const {
    std::size_t n = 0;
    for (const auto& r : impl_->records)
        if (r->shape) ++n;
    return n;
}

const btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() const {
    return impl_->world;
}

// --- Components -------------------------------------------------------------------

Collider::~Collider() {
    if (world_) world_->remove(*this);
}

void Collider::onAttached() {
    GameObject* obj = gameObject();
    if (!obj || obj->isTemplate()) return;
    if (PhysicsWorld* w = PhysicsWorld::of(obj->scene())) w->add(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    GameObject* obj = gameObject();
    if (!obj || obj->getComponent<Collider>() != this) return nullptr;
    return obj->getComponent<Rigidbody>();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = sharedMesh;
    s.convex = convex;
    return s;
}

Rigidbody::Rigidbody(const Rigidbody& o)
    : ComponentT<Rigidbody>(o),
      mass(o.mass),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      drag(o.drag),
      angularDrag(o.angularDrag),
      constraints(o.constraints),
      velocity_(o.velocity_),
      angularVelocity_(o.angularVelocity_) {}

Rigidbody::~Rigidbody() {
    if (world_) world_->remove(*this);
}

void Rigidbody::onAttached() {
    GameObject* obj = gameObject();
    if (!obj || obj->isTemplate()) return;
    if (PhysicsWorld* w = PhysicsWorld::of(obj->scene())) w->add(*this);
}

Vec3 Rigidbody::velocity() const {
    Vec3 l, a;
    if (world_ && world_->velocityOf(*this, l, a)) return l;
    return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    velocityDirty_ = true;
    if (world_) world_->pushVelocity(*this);
}

Vec3 Rigidbody::angularVelocity() const {
    Vec3 l, a;
    if (world_ && world_->velocityOf(*this, l, a)) return a;
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    velocityDirty_ = true;
    if (world_) world_->pushVelocity(*this);
}

// --- Queries ----------------------------------------------------------------------

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
    PhysicsWorld* w = PhysicsWorld::of(SceneManager::activeScene());
    return w && w->raycast(origin, direction, maxDistance, hit);
}

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    GameObject* obj = a.gameObject();
    PhysicsWorld* w = obj ? PhysicsWorld::of(obj->scene()) : nullptr;
    if (w) w->ignoreCollision(a, b, ignore);
}

bool Physics::getIgnoreCollision(const Collider& a, const Collider& b) {
    GameObject* obj = a.gameObject();
    PhysicsWorld* w = obj ? PhysicsWorld::of(obj->scene()) : nullptr;
    return w && w->isIgnoring(a, b);
}

}  // namespace pg
