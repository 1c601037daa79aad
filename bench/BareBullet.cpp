/*
 * Rebuilds the rigid bodies of the running game in plain Bullet worlds and steps them there.
 * snapshotOfRunningGame makes a World for each physics world it finds, and copyFrom fills it with
 * shapes, then bodies, then ignored pairs. Afterwards record reads states out of the game's world
 * through a map from source body to copy, and restore writes a recorded frame into the copies. The
 * game's world must therefore still exist for record, but not for restore or frame. frame advances
 * the copies from whatever state they hold and adds the trigger overlaps to a running total. A
 * shape or filter that the copier has no case for ends the process.
 */
#include "bench/BareBullet.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/BulletUtil.h"
#include "platform/physics/EntityPhysicsSystems.h"
#include "platform/physics/PhysicsWorld.h"

namespace bench {

namespace {

// Stops the process, because a copy with a part left out would no longer step the same bodies.
// Being noreturn, it lets callers carry on without a return of their own, as after the null body
// check in copyFrom.
[[noreturn]] void unsupported(const char* what) {
    std::fprintf(stderr, "pitgobbler-bench: cannot copy %s into the bare world\n", what);
    std::abort();
}

// Bullet's own pair test on the proxies' group and mask, plus the rule both game worlds
// apply: two bodies that cannot move never meet, and a pair without a trigger meets only
// when one of them is dynamic.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both directions have to pass: a body in group 1 with mask 2 meets a body in group 2 only
        // if that one's mask contains bit 1. A mask of 0 refuses every pair.
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->isStaticObject() && b->isStaticObject()) return false;
        // One body without contact response makes the pair a trigger pair. A kinematic trigger
        // therefore meets a static wall, while a kinematic body with response does not.
        const bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
        if (!trigger && a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
            return false;
        return true;
    }
};

}  // namespace

// Owns what Bullet only points at: shapes, meshes, edge data and bodies. The Bullet world sits in
// the base class and outlives these members, so the destructor takes the bodies out of it first.
// Bodies are declared after the shapes and so are destroyed before them.
struct BareBullet::World : pg::BulletWorldParts {
    PairFilter filter;

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btTriangleInfoMap>> edgeInfos;
    int subSteps = 1;  // Bullet steps per step, as the game world takes them
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // The game's bodies and their copies, and the game's body states recorded frame by
    // frame: where each body was, how it moved and whether it slept.
    const btDiscreteDynamicsWorld* source = nullptr;
    std::unordered_map<const btCollisionObject*, btRigidBody*> copyOf;
    // One body's motion at one moment, held by value; `body` is the copy, not the game's body, so
    // the state stays usable after the game's body is gone.
    struct State {
        btRigidBody* body;
        btTransform pose, interpolationPose;
        btVector3 linear, angular;
        int activation;
        btScalar deactivationTime;
    };
    std::vector<std::vector<State>> frames;
    // Copies by source shape, so bodies or compounds that share a shape in the game share one copy
    // here too.
    std::unordered_map<const btCollisionShape*, btCollisionShape*> cloned;

    World() { broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter); }
    ~World() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }

    template <class T>
    T* own(T* shape) {
        shapes.emplace_back(shape);
        return shape;
    }

    // Same kind, size, margin and scaling; boxes and cylinders keep their extents with the
    // margin, as the game's constructors gave them.
    template <class T>
    btCollisionShape* cloneBoxLike(const btCollisionShape* s, const btVector3& withMargin) {
        const btVector3 scaling = s->getLocalScaling();
        // Bullet multiplies the constructor's extents by the scaling set later, so it is divided
        // out first: extents of 2 with scaling 4 are built as 0.5 and return to 2 in
        // setLocalScaling. setMargin keeps the total extents and only shifts how much of them is
        // margin.
        T* c = own(new T(withMargin / scaling));
        c->setMargin(s->getMargin());
        c->setLocalScaling(scaling);
        return c;
    }

    // Returns the copy of a shape, making it on first sight. This World keeps ownership, so
    // callers must not delete the result.
    btCollisionShape* clone(const btCollisionShape* s) {
        if (auto it = cloned.find(s); it != cloned.end()) return it->second;
        btCollisionShape* c = nullptr;
        switch (s->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                c = cloneBoxLike<btBoxShape>(
                    s, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin());
                break;
            case CYLINDER_SHAPE_PROXYTYPE: {
                const auto* cyl = static_cast<const btCylinderShape*>(s);
                const btVector3 h = cyl->getHalfExtentsWithMargin();
                if (cyl->getUpAxis() == 0)
                    c = cloneBoxLike<btCylinderShapeX>(s, h);
                else if (cyl->getUpAxis() == 2)
                    c = cloneBoxLike<btCylinderShapeZ>(s, h);
                else
                    c = cloneBoxLike<btCylinderShape>(s, h);
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE:
                // getRadius already includes the scaling, so the copy has it in its radius and
                // keeps a scaling of 1.
                c = own(new btSphereShape(static_cast<const btSphereShape*>(s)->getRadius()));
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* cap = static_cast<const btCapsuleShape*>(s);
                // The constructor wants the full height of the cylindrical part, without the caps:
                // a half height of 0.5 gives h = 1. Both sizes are read with the scaling in them.
                const btScalar r = cap->getRadius(), h = 2 * cap->getHalfHeight();
                if (cap->getUpAxis() == 0)
                    c = own(new btCapsuleShapeX(r, h));
                else if (cap->getUpAxis() == 2)
                    c = own(new btCapsuleShapeZ(r, h));
                else
                    c = own(new btCapsuleShape(r, h));
                break;
            }
            case CONVEX_HULL_SHAPE_PROXYTYPE: {
                const auto* hull = static_cast<const btConvexHullShape*>(s);
                // The unscaled points go in and the scaling is set afterwards; scaled points would
                // be scaled twice. The stride is a whole btVector3 because each point carries a
                // fourth, unused component.
                auto* h = own(new btConvexHullShape(
                    reinterpret_cast<const btScalar*>(hull->getUnscaledPoints()),
                    hull->getNumPoints(), sizeof(btVector3)));
                h->setMargin(hull->getMargin());
                h->setLocalScaling(hull->getLocalScaling());
                c = h;
                break;
            }
            case COMPOUND_SHAPE_PROXYTYPE: {
                const auto* comp = static_cast<const btCompoundShape*>(s);
                // Keeps the choice of having an AABB tree over the children. Children are cloned
                // through the same map, and their transforms and own scalings already contain any
                // scaling given to the compound.
                auto* n = own(new btCompoundShape(comp->getDynamicAabbTree() != nullptr,
                                                  comp->getNumChildShapes()));
                for (int i = 0; i < comp->getNumChildShapes(); ++i)
                    n->addChildShape(comp->getChildTransform(i), clone(comp->getChildShape(i)));
                n->setMargin(comp->getMargin());
                c = n;
                break;
            }
            case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
                const auto* tm = static_cast<const btBvhTriangleMeshShape*>(s);
                const btStridingMeshInterface* mi = tm->getMeshInterface();
                // The triangles are rebuilt into a mesh with 32-bit indices and three-component
                // vertices. All source parts end up in one.
                auto mesh = std::make_unique<btTriangleMesh>(true, false);
                for (int part = 0; part < mi->getNumSubParts(); ++part) {
                    const unsigned char *verts = nullptr, *indices = nullptr;
                    int numVerts = 0, vertStride = 0, indexStride = 0, numFaces = 0;
                    PHY_ScalarType vertType, indexType;
                    mi->getLockedReadOnlyVertexIndexBase(&verts, numVerts, vertType, vertStride,
                                                         &indices, indexStride, numFaces, indexType,
                                                         part);
                    if (vertType != PHY_FLOAT) unsupported("a mesh with double vertices");
                    auto vertex = [&](int i) {
                        const float* v = reinterpret_cast<const float*>(verts + i * vertStride);
                        // The mesh scaling is multiplied into the vertices here, so the new mesh
                        // needs none.
                        return btVector3(v[0], v[1], v[2]) * mi->getScaling();
                    };
                    for (int f = 0; f < numFaces; ++f) {
                        const unsigned char* tri = indices + f * indexStride;
                        int k[3];
                        // Short indices are read as unsigned, so that 40000 does not turn
                        // negative.
                        for (int j = 0; j < 3; ++j)
                            k[j] = indexType == PHY_SHORT
                                       ? reinterpret_cast<const unsigned short*>(tri)[j]
                                       : reinterpret_cast<const int*>(tri)[j];
                        // Duplicate vertices are not merged: every source face adds three of its
                        // own, in source order.
                        mesh->addTriangle(vertex(k[0]), vertex(k[1]), vertex(k[2]), false);
                    }
                    mi->unLockReadOnlyVertexBase(part);
                }
                // The shape only refers to the mesh, which has to live as long. Moving the
                // unique_ptr into `meshes` leaves the mesh at the same address.
                auto* bvh = own(new btBvhTriangleMeshShape(mesh.get(), true));
                meshes.push_back(std::move(mesh));
                // The inner-edge data that the game's contact callback reads.
                if (const btTriangleInfoMap* info = tm->getTriangleInfoMap()) {
                    // A copy of its own, because the game's map may go away with the game. Held by
                    // pointer, it stays put when the vector grows.
                    edgeInfos.push_back(std::make_unique<btTriangleInfoMap>(*info));
                    bvh->setTriangleInfoMap(edgeInfos.back().get());
                }
                c = bvh;
                break;
            }
            case EMPTY_SHAPE_PROXYTYPE:
                c = own(new btEmptyShape());
                break;
            default:
                unsupported(s->getName());
        }
        cloned[s] = c;
        return c;
    }

    // Fills this empty world from `src`. `entityFilters` says that the bodies carry entity
    // colliders, whose filter gives the group and mask. The const_cast serves Bullet getters that
    // are not const; the source is only read.
    void copyFrom(const btDiscreteDynamicsWorld& src, bool entityFilters) {
        auto& from = const_cast<btDiscreteDynamicsWorld&>(src);
        world.setGravity(from.getGravity());
        world.getSolverInfo() = from.getSolverInfo();
        std::unordered_map<const btCollisionObject*, btRigidBody*> copies;
        const btCollisionObjectArray& objects = src.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btRigidBody* o = btRigidBody::upcast(objects[i]);
            if (!o) unsupported("a collision object that is not a rigid body");
            const btScalar invMass = o->getInvMass();
            // Bullet stores the inverse mass, 0 for a body that forces cannot move: 0.25 becomes
            // mass 4, and 0 stays 0.
            const btScalar mass = invMass > 0 ? 1 / invMass : 0;
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr,
                                                          clone(o->getCollisionShape()));
            info.m_friction = o->getFriction();
            info.m_restitution = o->getRestitution();
            info.m_rollingFriction = o->getRollingFriction();
            info.m_spinningFriction = o->getSpinningFriction();
            info.m_linearDamping = o->getLinearDamping();
            info.m_angularDamping = o->getAngularDamping();
            auto body = std::make_unique<btRigidBody>(info);
            if (mass > 0) {
                // The unit inertia is a placeholder that the next line replaces with the source's
                // own inverse inertia. Nothing is recomputed from the shape, so an inertia set by
                // hand survives.
                body->setMassProps(mass, btVector3(1, 1, 1));
                body->setInvInertiaDiagLocal(o->getInvInertiaDiagLocal());
                body->updateInertiaTensor();
            }
            // Flags have to be set before addRigidBody, which looks at them to tell static bodies
            // from moving ones. They also carry the kinematic and trigger marks that PairFilter
            // asks for.
            body->setCollisionFlags(o->getCollisionFlags());
            body->setFlags(o->getFlags());
            body->setLinearFactor(o->getLinearFactor());
            body->setAngularFactor(o->getAngularFactor());
            body->setCcdMotionThreshold(o->getCcdMotionThreshold());
            body->setCcdSweptSphereRadius(o->getCcdSweptSphereRadius());
            body->setContactProcessingThreshold(o->getContactProcessingThreshold());
            body->setSleepingThresholds(o->getLinearSleepingThreshold(),
                                        o->getAngularSleepingThreshold());
            body->setDeactivationTime(o->getDeactivationTime());
            // The pose too comes before addRigidBody, which takes the body's first broadphase box
            // from it.
            body->setWorldTransform(o->getWorldTransform());
            body->setInterpolationWorldTransform(o->getInterpolationWorldTransform());
            body->setLinearVelocity(o->getLinearVelocity());
            body->setAngularVelocity(o->getAngularVelocity());

            // -1 sets every bit, so between ordinary bodies the group test refuses nothing and
            // only the other rules of PairFilter and the ignored pairs count.
            int group = -1, mask = -1;
            if (entityFilters) {
                const pg::physics::PhysicsCollider* c =
                    pg::physics::EntityPhysicsWorld::colliderOf(*o);
                if (!c) unsupported("an entity body without its collider");
                // PairFilter compares only group and mask bits and could not honour a group index.
                if (c->filter.groupIndex != 0) unsupported("a collision group index");
                group = static_cast<int>(c->filter.belongsTo);
                mask = static_cast<int>(c->filter.collidesWith);
                // With mask 0 the body still exists and moves but pairs with nothing.
                if (c->material.response == pg::physics::CollisionResponse::None) mask = 0;
            }
            world.addRigidBody(body.get(), group, mask);
            // Adding a body can change its activation state and gives it the world's gravity, so
            // the source's values for both are put back after the add.
            body->forceActivationState(o->getActivationState());
            body->setGravity(o->getGravity());
            copies[o] = body.get();
            bodies.push_back(std::move(body));
        }
        // Not owned: record may be called only while this world exists.
        source = &src;
        copyOf = copies;
        // Per-pair ignores.
        for (const auto& [o, copy] : copies)
            for (int k = 0; k < o->getNumObjectsWithoutCollision(); ++k) {
                // A second pass, since an ignored partner may come later in the object array than
                // the body that ignores it. Partners outside the world have no copy and are
                // dropped.
                auto* other = const_cast<btCollisionObject*>(o)->getObjectWithoutCollision(k);
                if (auto it = copies.find(other); it != copies.end())
                    copy->setIgnoreCollisionCheck(it->second, true);
            }
    }

    // Appends one frame of states. A copied body that the game has since removed gets no state, so
    // restore leaves its copy as it is.
    void record() {
        auto& states = frames.emplace_back();
        const btCollisionObjectArray& objects = source->getCollisionObjectArray();
        states.reserve(static_cast<std::size_t>(objects.size()));
        for (int i = 0; i < objects.size(); ++i) {
            const btRigidBody* o = btRigidBody::upcast(objects[i]);
            auto it = o ? copyOf.find(o) : copyOf.end();
            if (it == copyOf.end()) continue;  // made after the copy: not in it
            states.push_back({it->second, o->getWorldTransform(),
                              o->getInterpolationWorldTransform(), o->getLinearVelocity(),
                              o->getAngularVelocity(), o->getActivationState(),
                              o->getDeactivationTime()});
        }
    }

    // Needs at least one recorded frame, which BareBullet::restore checks: with none, size() - 1
    // would wrap around. After 30 frames, asking for frame 45 gives frame 29.
    void restore(std::size_t frame) {
        for (const State& st : frames[std::min(frame, frames.size() - 1)]) {
            btRigidBody& b = *st.body;
            b.setWorldTransform(st.pose);
            b.setInterpolationWorldTransform(st.interpolationPose);
            b.setLinearVelocity(st.linear);
            b.setAngularVelocity(st.angular);
            b.setInterpolationLinearVelocity(st.linear);
            b.setInterpolationAngularVelocity(st.angular);
            // Keeps force and torque gathered earlier out of the next step.
            b.clearForces();
            // The plain setter would not leave a state that disables deactivation or simulation;
            // the forced one does.
            b.forceActivationState(st.activation);
            b.setDeactivationTime(st.deactivationTime);
        }
    }

    // One step, then the trigger overlaps read out of the manifolds, which are emptied so
    // that the next step reports afresh (as both game worlds do).
    int step(float dt) {
        // With 2 sub-steps, a dt of 0.02 runs as two steps of 0.01. Otherwise the 0 makes Bullet
        // take a single step of dt, without its own time accumulator.
        if (subSteps > 1)
            world.stepSimulation(dt, subSteps, dt / static_cast<float>(subSteps));
        else
            world.stepSimulation(dt, 0);
        int overlaps = 0;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(i);
            if (pm->getBody0()->hasContactResponse() && pm->getBody1()->hasContactResponse())
                continue;
            bool overlap = false;
            // Bullet also keeps points that are merely near, with a positive distance. Points at
            // 0.01, 0 and -0.02 make one overlap, since a manifold counts once.
            for (int j = 0; j < pm->getNumContacts(); ++j)
                if (pm->getContactPoint(j).getDistance() <= 0) overlap = true;
            if (overlap) ++overlaps;
            // Clearing drops the points but not the manifold, so the count `n` and the indices
            // stay valid in this loop.
            pm->clearManifold();
        }
        return overlaps;
    }
};

// Defined here because World is complete only in this file, and unique_ptr needs the full type to
// delete it.
BareBullet::BareBullet() = default;
BareBullet::~BareBullet() = default;

// The result is never null: with no physics world running it holds no bodies, and bodyCount
// returns 0. The constructor is private, hence `new` in place of make_unique.
std::unique_ptr<BareBullet> BareBullet::snapshotOfRunningGame() {
    std::unique_ptr<BareBullet> bare(new BareBullet());
    if (auto* ordinary = pg::PhysicsWorld::of(pg::SceneManager::activeScene())) {
        bare->ordinary_ = std::make_unique<World>();
        bare->ordinary_->subSteps = pg::PhysicsWorld::subStepsPerStep;
        bare->ordinary_->copyFrom(ordinary->bulletWorld(), false);
    }
    if (auto* w = pg::ecs::World::defaultGameObjectInjectionWorld())
        if (auto* build = w->getExistingSystem<pg::physics::BuildPhysicsWorld>()) {
            bare->entity_ = std::make_unique<World>();
            bare->entity_->copyFrom(build->physicsWorld().bulletWorld(), true);
        }
    return bare;
}

// Both worlds record together, so a frame number means the same moment in each.
void BareBullet::record() {
    if (ordinary_) ordinary_->record();
    if (entity_) entity_->record();
    ++recorded_;
}

void BareBullet::restore(std::size_t frame) {
    if (recorded_ == 0) return;
    if (ordinary_) ordinary_->restore(frame);
    if (entity_) entity_->restore(frame);
}

void BareBullet::frame(float dt) {
    // The engine's order: the ordinary world's fixed steps, then the entity world's step.
    accumulator_ += static_cast<double>(dt);
    int steps = 0;
    const float fixed = pg::Time::fixedDeltaTime;
    // With a fixed step of 0.02, a dt of 0.05 gives two steps and leaves about 0.01 for the next
    // frame. The cap bounds the work after a long frame.
    while (accumulator_ >= static_cast<double>(fixed) &&
           steps < pg::Engine::maxFixedStepsPerFrame) {
        if (ordinary_) overlaps_ += ordinary_->step(fixed);
        accumulator_ -= static_cast<double>(fixed);
        ++steps;
    }
    // Drops the backlog that the cap left. Were the cap 3, a dt of 0.1 would run three steps and
    // keep 0.02 of the remaining 0.04.
    accumulator_ = std::min(accumulator_, static_cast<double>(fixed));
    if (entity_) overlaps_ += entity_->step(dt);
}

int BareBullet::bodyCount() const {
    return (ordinary_ ? static_cast<int>(ordinary_->bodies.size()) : 0) +
           (entity_ ? static_cast<int>(entity_->bodies.size()) : 0);
}

}  // namespace bench
