#include <gtest/gtest.h>

#include "platform/anim/MeshAnimator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace pg::anim {
namespace {

std::shared_ptr<ClipSet> clips() {
    auto set = std::make_shared<ClipSet>();
    AnimationClip run{"runningAnimation", 0.4f};
    run.legSwing = 0.7f;
    run.armSwing = 0.5f;
    run.bob = 0.02f;
    run.lean = 0.1f;
    AnimationClip cheer{"victoryAnimation", 0.8f};
    cheer.jump = 0.12f;
    cheer.armRaise = 2.4f;
    AnimationClip once{"fall", 1.0f, false};
    once.jump = 1.0f;
    set->push_back(run);
    set->push_back(cheer);
    set->push_back(once);
    return set;
}

// A figure with the five rig parts under its root.
GameObject* figure(Scene& s) {
    GameObject* root = s.createTemplate("Figure");
    GameObject* body = s.createObject("Body", &root->transform());
    body->transform().setLocalPosition(Vec3(0, 0.2f, 0));
    for (const char* limb : {"LegL", "LegR", "ArmL", "ArmR"})
        s.createObject(limb, &body->transform());
    auto* a = root->addComponent<MeshAnimator>();
    a->clips = clips();
    a->defaultClip = "runningAnimation";
    return root;
}

Transform* part(GameObject* root, const char* name) {
    std::vector<Transform*> all;
    std::vector<Transform*> todo{&root->transform()};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        if (t->gameObject()->name() == name) return t;
        for (Transform* c : t->children()) todo.push_back(c);
    }
    return nullptr;
}

TEST(MeshAnimator, PlayByNameContinuesTheCurrentClip) {
    MeshAnimator a;
    a.clips = clips();
    EXPECT_EQ(a.currentClip(), nullptr);
    EXPECT_TRUE(a.play("runningAnimation"));
    a.advance(0.3f);
    EXPECT_TRUE(a.play("runningAnimation"));
    EXPECT_FLOAT_EQ(a.clipTime(), 0.3f);
    EXPECT_EQ(a.starts(), 1);

    EXPECT_TRUE(a.play("victoryAnimation"));
    EXPECT_EQ(a.clipTime(), 0.0f);
    EXPECT_EQ(a.starts(), 2);

    EXPECT_FALSE(a.play("noSuchClip"));
    EXPECT_TRUE(a.isPlaying("victoryAnimation"));
}

TEST(MeshAnimator, ClipsSampleTheirMotion) {
    auto set = clips();
    const AnimationClip& run = (*set)[0];
    const AnimationClip& cheer = (*set)[1];
    const AnimationClip& once = (*set)[2];
    // A quarter cycle: full stride, arms counter-swinging, body at its lowest.
    FigurePose p = run.sample(0.1f);
    EXPECT_NEAR(p.legSwing, 0.7f, 1e-5f);
    EXPECT_NEAR(p.armSwing, 0.5f, 1e-5f);
    EXPECT_NEAR(p.lift, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p.lean, 0.1f);
    EXPECT_NEAR(run.sample(0.0f).lift, 0.02f, 1e-6f);
    // Looping: one period later the pose repeats.
    EXPECT_NEAR(run.sample(0.1f + 0.4f * 7).legSwing, p.legSwing, 1e-4f);
    // The cheer hops to its jump height with the arms up, and lands.
    EXPECT_NEAR(cheer.sample(0.2f).lift, 0.12f, 1e-5f);
    EXPECT_NEAR(cheer.sample(0.6f).lift, 0.0f, 1e-5f);
    EXPECT_NEAR(cheer.sample(0.1f).armRaise, 2.4f, 1e-5f);  // the wave at its top
    EXPECT_NEAR(cheer.sample(0.3f).armRaise, 0.6f * 2.4f, 1e-5f);
    // A clip that does not loop holds its last pose.
    EXPECT_EQ(once.sample(5.0f), once.sample(1.0f));
}

TEST(MeshAnimator, CopiesPoseTheirOwnRig) {
    Scene s("test");
    GameObject* tmpl = figure(s);
    GameObject* a = s.instantiate(*tmpl, Vec3(3, 0, 4), identityQuat());
    GameObject* b = s.instantiate(*tmpl, Vec3(5, 0, 4), identityQuat());
    auto* animA = a->getComponent<MeshAnimator>();
    auto* animB = b->getComponent<MeshAnimator>();
    ASSERT_TRUE(animA->isPlaying("runningAnimation"));  // the default clip, from creation

    animA->advance(0.1f);  // full stride
    Transform* legL = part(a, "LegL");
    Transform* legR = part(a, "LegR");
    // The left foot (hanging along -y) swings forward (+z), the right one back.
    const Vec3 footL = legL->localRotation() * Vec3(0, -1, 0);
    const Vec3 footR = legR->localRotation() * Vec3(0, -1, 0);
    EXPECT_GT(footL.z, 0.5f);
    EXPECT_LT(footR.z, -0.5f);
    EXPECT_EQ(part(b, "LegL")->localRotation(), identityQuat());  // b has not moved on

    animB->play("victoryAnimation");
    animB->advance(0.2f);  // top of the hop
    EXPECT_NEAR(part(b, "Body")->localPosition().y, 0.2f + 0.12f, 1e-5f);
    const Vec3 handL = part(b, "ArmL")->localRotation() * Vec3(0, -1, 0);
    EXPECT_LT(handL.x, 0.0f);  // left arm lifted outwards
    EXPECT_GT(handL.y, 0.0f);  // above the shoulder
    EXPECT_NEAR(part(a, "Body")->localPosition().y, 0.2f, 1e-5f);
}

TEST(MeshAnimator, MissingPartsAreSkipped) {
    Scene s("test");
    GameObject* root = s.createObject("Bare");
    auto* a = root->addComponent<MeshAnimator>();
    a->clips = clips();
    EXPECT_TRUE(a->play("victoryAnimation"));
    a->advance(0.2f);
    EXPECT_NEAR(a->pose().lift, 0.12f, 1e-5f);
}

// Figures placed round a main camera at the origin looking along +z, played by the engine.
struct CullingScene {
    struct Placed {
        const char* name;
        Vec3 at;
    };
    const float fog[2] = {RenderSettings::fogStart, RenderSettings::fogEnd};
    CullingScene() {
        Engine::shutdown();
        // Sky-coloured fog hides everything beyond its end.
        RenderSettings::skyMaterial = std::make_shared<Material>();
        RenderSettings::fogStart = 12.0f;
        RenderSettings::fogEnd = 27.0f;
        SceneManager::registerScene("CullTest", [](Scene& s) {
            GameObject* cam = s.createObject("Camera");
            cam->setTag("MainCamera");
            cam->addComponent<Camera>();
            GameObject* tmpl = figure(s);
            tmpl->getComponent<MeshAnimator>()->cullWhenUnseen = true;
            const Placed placed[] = {{"InView", Vec3(0, 0, 10)},
                                     {"Behind", Vec3(0, 0, -10)},
                                     {"BeyondFarClip", Vec3(0, 0, 400)},
                                     {"InFog", Vec3(0, 0, 60)},
                                     {"AtTheEdge", Vec3(4.5f, 0, 10)}};
            for (const Placed& p : placed)
                s.instantiate(*tmpl, p.at, identityQuat())->setName(p.name);
        });
        SceneManager::loadScene("CullTest");
        Engine::frame(1.0f / 60.0f);
    }
    ~CullingScene() {
        Engine::shutdown();
        RenderSettings::skyMaterial.reset();
        RenderSettings::fogStart = fog[0];
        RenderSettings::fogEnd = fog[1];
    }

    GameObject* find(const char* name) { return SceneManager::activeScene()->findByName(name); }
    MeshAnimator* animator(const char* name) { return find(name)->getComponent<MeshAnimator>(); }
    Quat leg(const char* name) { return part(find(name), "LegL")->localRotation(); }
};

TEST(MeshAnimatorCulling, OnlyFiguresTheMainCameraCanShowArePosedAndTheirClocksRunOn) {
    CullingScene scene;
    const Quat rest = scene.leg("Behind");
    for (int i = 0; i < 6; ++i) Engine::frame(1.0f / 60.0f);

    struct Case {
        const char* name;
        bool posed;
    };
    // The one at the edge is outside the view by its feet but its sphere reaches in.
    for (const Case& c : {Case{"InView", true}, Case{"AtTheEdge", true}, Case{"Behind", false},
                          Case{"BeyondFarClip", false}, Case{"InFog", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scene.animator(c.name)->posedLastUpdate(), c.posed);
        EXPECT_EQ(scene.leg(c.name) != rest, c.posed);
        EXPECT_FLOAT_EQ(scene.animator(c.name)->clipTime(), scene.animator("InView")->clipTime());
    }

    // Back in view, a figure takes the pose of its own clock at once.
    scene.find("Behind")->transform().setPosition(Vec3(0, 0, 10));
    Engine::frame(1.0f / 60.0f);
    EXPECT_TRUE(scene.animator("Behind")->posedLastUpdate());
    EXPECT_EQ(scene.leg("Behind"), scene.leg("InView"));

    // Without the fog the far one can be seen again.
    RenderSettings::skyMaterial.reset();
    Engine::frame(1.0f / 60.0f);
    EXPECT_TRUE(scene.animator("InFog")->posedLastUpdate());
    EXPECT_FALSE(scene.animator("BeyondFarClip")->posedLastUpdate());
}

TEST(MeshAnimatorCulling, WithoutAMainCameraEveryFigureIsPosed) {
    Engine::shutdown();
    SceneManager::registerScene("NoCamera", [](Scene& s) {
        GameObject* tmpl = figure(s);
        tmpl->getComponent<MeshAnimator>()->cullWhenUnseen = true;
        s.instantiate(*tmpl, Vec3(0, 0, -50), identityQuat())->setName("Anywhere");
    });
    SceneManager::loadScene("NoCamera");
    for (int i = 0; i < 3; ++i) Engine::frame(1.0f / 60.0f);
    GameObject* o = SceneManager::activeScene()->findByName("Anywhere");
    EXPECT_TRUE(o->getComponent<MeshAnimator>()->posedLastUpdate());
    EXPECT_NE(part(o, "LegL")->localRotation(), identityQuat());
    Engine::shutdown();
}

}  // namespace
}  // namespace pg::anim
