#include "bench/GameSession.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/Startup.h"
#include "game/crowd/Components.h"
#include "game/crowd/CrowdSpawner.h"
#include "game/crowd/FigureManager.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelLayout.h"
#include "game/scene/LevelCatalogue.h"
#include "game/scene/SceneContext.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"

namespace bench {

namespace {

constexpr const char* kBenchCrowdScene = "BenchCrowdScene";
const pg::Vec2 kTapPoint(270.0f, 820.0f);  // where the headless runner taps

// Replaces the spawner's level formations by `count` characters in rows of three 4 x 4
// blocks, 3 units apart along the street, as the levels lay them out: the crowd's
// density stays that of a level whatever its size. Figures, template, physics and tags
// come from the real spawner and figure manager.
class BenchCrowd : public pg::BehaviourT<BenchCrowd> {
  public:
    game::CrowdSpawner* spawner = nullptr;
    int count = 0;

    void start() override {
        spawner->makeCrowdTemplate();
        const float c = game::layout::kStreetCentreX, l = game::levelCatalogue().sideOffset;
        const float lanes[3] = {c - l, c, c + l};
        game::CrowdPlan crowd;
        crowd.start = spawner->transform().position();
        int made = 0;
        for (int block = 0; made < count; ++block) {
            const float z = 7.0f + 3.0f * static_cast<float>(block / 3);
            const pg::Vec3 at(lanes[block % 3], 0.0f, z);
            const int left = count - made;
            made += left >= 16 ? game::appendCrowdBlock(crowd, 4, 4, at, 1)
                               : game::appendCrowdBlock(crowd, left, 1, at, 1);
        }
        spawner->placeCrowd(crowd);
    }
};

int g_benchCrowdCount = 0;

void buildBenchCrowdScene(pg::Scene& scene) {
    game::buildGameScene(scene);
    pg::GameObject* obj = scene.findByName("EntitySpawnerBlob");
    auto* spawner = obj ? obj->getComponent<game::CrowdSpawner>() : nullptr;
    if (!spawner) {
        std::fprintf(stderr, "pitgobbler-bench: the scene has no crowd spawner\n");
        return;
    }
    spawner->enabled = false;
    auto* crowd = obj->addComponent<BenchCrowd>();
    crowd->spawner = spawner;
    crowd->count = g_benchCrowdCount;
}

}  // namespace

GameSession::GameSession(SessionConfig config) : config_(config) {}

GameSession::~GameSession() {
    pg::Engine::shutdown();
    pg::Engine::setInputSource(nullptr);
    pg::Engine::setRenderer(nullptr);
    pg::Analytics::shutdown();
}

void GameSession::teardown() {
    pg::Engine::shutdown();
    // A fresh store each time: a run is a pure function of the store and the input.
    game::openStoresAtLevel(config_.level);
    pg::Screen::setSize(540, 960);
    pg::SceneManager::registerScene(kBenchCrowdScene, buildBenchCrowdScene);
    g_benchCrowdCount = config_.characters;
    input_ = pg::ScriptedInput{};
    autoplay_ = app::Autoplay{};
    pg::Engine::setInputSource(&input_);
    pg::Engine::setRenderer(&renderer_);
}

void GameSession::beginLoad() {
    game::startGame(config_.characters >= 0 ? kBenchCrowdScene : game::kGameSceneName);
    manager_ = 0;
    framesPlayed_ = 0;
}

void GameSession::prepare() {
    if (config_.autoplay) autoplay_.drive(input_);
}

void GameSession::after() {
    const game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
    // Every run opens on its start screen; the first tap starts play.
    if (gm && gm->gameObject()->id() != manager_) {
        manager_ = gm->gameObject()->id();
        input_.tap(kTapPoint);
    }
    if (playing()) ++framesPlayed_;
}

void GameSession::step() {
    prepare();
    frame();
    after();
}

void GameSession::loadAndWarmUp(int warmupFrames) {
    requestLoad();
    // Build, start screen, tap; give up after a while if play never starts.
    for (int i = 0; i < 600 && framesPlayed_ < warmupFrames; ++i) step();
}

bool GameSession::playing() const {
    const game::GameManager* gm = game::GameManager::in(pg::SceneManager::activeScene());
    return gm && gm->run().started && !gm->run().ending && !gm->run().ended();
}

int GameSession::characters() const {
    pg::ecs::World* world = pg::ecs::World::defaultGameObjectInjectionWorld();
    if (!world) return 0;
    return world->entityManager().createQuery<game::CharacterTag>().calculateEntityCount();
}

int levelCharacters(int level) {
    return static_cast<int>(game::planLevel(level).crowd.characters.size());
}

const LargestLevel& largestLevel() {
    static const LargestLevel largest = [] {
        LargestLevel best;
        for (int level = 1; level <= 100; ++level) {
            const int n = levelCharacters(level);
            if (n > best.characters) best = {level, n};
        }
        std::fprintf(stderr, "pitgobbler-bench: largest level among 1..100 is %d (%d characters)\n",
                     best.level, best.characters);
        return best;
    }();
    return largest;
}

}  // namespace bench
