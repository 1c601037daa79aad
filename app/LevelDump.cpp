#include "app/LevelDump.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <vector>

#include "game/Startup.h"
#include "game/crowd/Components.h"
#include "game/crowd/CrowdSpawner.h"
#include "game/crowd/FigureManager.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelDresser.h"
#include "game/level/PathGenerator.h"
#include "platform/ecs/World.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace app {

using nlohmann::ordered_json;

std::optional<int> parseLevelNumber(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < 1) return std::nullopt;
    return value;
}

namespace {

// Angles and read-back positions carry float noise from the rotation algebra; four
// decimals are plenty to compare levels and stay identical from run to run.
double tidy(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;
}

ordered_json vec(pg::Vec3 v) {
    return ordered_json::array({tidy(v.x), tidy(v.y), tidy(v.z)});
}

// Heading about the vertical axis in degrees, in (-180, 180].
double yaw(const pg::Transform& t) {
    pg::Vec3 f = t.rotation() * pg::Vec3(0.0f, 0.0f, 1.0f);
    double a = tidy(glm::degrees(std::atan2(static_cast<double>(f.x), static_cast<double>(f.z))));
    return a == -180.0 ? 180.0 : a;
}

std::string cloneName(const pg::GameObject* t) {
    return t ? t->name() + "(Clone)" : "";
}

// Index of the template whose copies carry `name`, or -1.
int templateIndex(const std::vector<pg::GameObject*>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (cloneName(list[i]) == name) return static_cast<int>(i);
    return -1;
}

template <class T>
T* findBehaviour(pg::Scene& scene) {
    T* found = nullptr;
    scene.forEachObject([&](pg::GameObject& o) {
        if (!found) found = o.getComponent<T>();
    });
    return found;
}

ordered_json describePath(const game::PathGenerator* gen) {
    ordered_json path = ordered_json::array();
    if (!gen) return path;
    for (pg::Transform* c : gen->transform().children()) {
        const std::string& n = c->gameObject()->name();
        std::string piece;
        int index = -1;
        if (n == cloneName(gen->begin)) {
            piece = "begin";
            index = 0;
        } else if (n == cloneName(gen->end)) {
            piece = "end";
            index = 0;
        } else if ((index = templateIndex(gen->blocks, n)) >= 0) {
            piece = "block";
        } else if ((index = templateIndex(gen->turns, n)) >= 0) {
            piece = "turn";
        } else {
            continue;
        }
        path.push_back(
            {{"piece", piece}, {"template", index}, {"position", vec(c->localPosition())}});
    }
    return path;
}

void describeDressing(const game::LevelDresser& m, ordered_json& j) {
    const bool dressed = m.plan && m.plan->level >= 2;
    j["groundMaterialIndex"] = nullptr;
    j["street"] = nullptr;
    j["streetWestern"] = nullptr;
    j["buildings"] = ordered_json::array();
    j["grass"] = ordered_json::array();
    j["trees"] = ordered_json::array();
    j["cars"] = ordered_json::array();
    j["roadside"] = ordered_json::array();
    if (!dressed) return;

    if (!m.groundRendererElements.empty() && m.groundRendererElements[0]) {
        if (auto* r = m.groundRendererElements[0]->getComponent<pg::MeshRenderer>();
            r && !r->materials.empty()) {
            for (std::size_t i = 0; i < m.themeGroundMaterials().size(); ++i)
                if (m.themeGroundMaterials()[i] == r->materials[0]) {
                    j["groundMaterialIndex"] = static_cast<int>(i);
                    break;
                }
        }
    }
    if (m.street) j["street"] = m.street->activeSelf();
    if (m.streetWestern) j["streetWestern"] = m.streetWestern->activeSelf();

    pg::GameObject* slabs[3] = {m.slab1, m.slab2, m.slab3};
    for (int s = 0; s < 3; ++s) {
        if (!slabs[s]) continue;
        int k = 0;  // the first four copies of a slab are its right row, the next four its left
        for (pg::Transform* c : slabs[s]->transform().children()) {
            int i = templateIndex(m.themeBuildings(), c->gameObject()->name());
            if (i < 0) continue;
            j["buildings"].push_back({{"slab", s + 1},
                                      {"side", k < 4 ? "right" : "left"},
                                      {"template", i},
                                      {"position", vec(c->localPosition())},
                                      {"angle", yaw(*c)},
                                      {"scale", vec(c->localScale())}});
            ++k;
        }
    }
    if (!m.slab1) return;
    for (pg::Transform* c : m.slab1->transform().children()) {
        const std::string& n = c->gameObject()->name();
        int i;
        if ((i = templateIndex(m.japanGrass, n)) >= 0)
            j["grass"].push_back({{"template", i}, {"position", vec(c->localPosition())}});
        else if ((i = templateIndex(m.treeJapan, n)) >= 0)
            j["trees"].push_back({{"template", i},
                                  {"position", vec(c->localPosition())},
                                  {"scale", vec(c->localScale())}});
        else if ((i = templateIndex(m.themeCars(), n)) >= 0)
            j["cars"].push_back({{"template", i},
                                 {"position", vec(c->localPosition())},
                                 {"scale", vec(c->localScale())},
                                 {"angle", yaw(*c)}});
        else if ((i = templateIndex(m.themeRoadside(), n)) >= 0)
            j["roadside"].push_back(
                {{"template", i}, {"position", vec(c->localPosition())}, {"angle", yaw(*c)}});
    }
}

void describeDiamonds(const game::LevelDresser& m, ordered_json& j) {
    j["diamonds"] = ordered_json::array();
    j["endDiamond"] = nullptr;
    if (!m.diamsContainer) return;
    for (pg::Transform* c : m.diamsContainer->transform().children()) {
        const std::string& n = c->gameObject()->name();
        if (n == cloneName(m.diams))
            j["diamonds"].push_back(vec(c->position()));
        else if (n == cloneName(m.diamsEnd))
            j["endDiamond"] = vec(c->position());
    }
}

// The crowd as the spawner left it before the first frame: entity positions in creation
// order (figure i belongs to entity i), the level-2 figures and the prop cubes.
ordered_json describeCrowd(pg::Scene& scene) {
    auto* spawner = findBehaviour<game::CrowdSpawner>(scene);
    auto* world = pg::ecs::World::defaultGameObjectInjectionWorld();
    if (!spawner || !world) return nullptr;
    ordered_json positions = ordered_json::array();
    world->entityManager()
        .createQuery<game::CharacterTag, pg::ecs::Translation>()
        .forEach<pg::ecs::Translation>(
            [&](pg::ecs::Entity, pg::ecs::Translation& t) { positions.push_back(vec(t.value)); });
    ordered_json level2 = ordered_json::array();
    const auto& figures = game::FigureManager::figures;
    for (std::size_t i = 0; i < figures.size(); ++i)
        if (pg::GameObject* f = figures[i].get(); f && f->name() == "PnjLvl2(Clone)")
            level2.push_back(static_cast<int>(i));
    ordered_json cubes = ordered_json::array();
    const std::string cube = cloneName(spawner->propCube);
    scene.forEachObject([&](pg::GameObject& o) {
        if (o.name() == cube) cubes.push_back(vec(o.transform().position()));
    });
    ordered_json crowd;
    crowd["count"] = positions.size();
    crowd["level2"] = std::move(level2);
    crowd["positions"] = std::move(positions);
    crowd["cubes"] = std::move(cubes);
    return crowd;
}

}  // namespace

ordered_json levelReport(int level) {
    // A clean engine on a store that lives in memory only, holding just the level.
    pg::Engine::shutdown();
    game::openStoresAtLevel(level);
    pg::Screen::setSize(540, 960);
    game::startGame();

    // The opening of the first frame: the scene load (creation steps), then the
    // first-frame steps, and nothing after them.
    pg::SceneManager::applyPendingLoad();
    ordered_json j;
    j["level"] = level;
    if (pg::Scene* scene = pg::SceneManager::activeScene()) {
        pg::Time::beginFrame(1.0f / 60.0f);
        scene->runStarts();
        auto* gen = findBehaviour<game::PathGenerator>(*scene);
        auto* m = findBehaviour<game::LevelDresser>(*scene);
        if (m) {
            j["theme"] = game::themeName(m->theme);
            j["skyColorIndex"] = nullptr;
            if (m->skyMat)
                for (std::size_t i = 0; i < m->skyColours.size(); ++i)
                    if (m->skyColours[i] == m->skyMat->color) {
                        j["skyColorIndex"] = static_cast<int>(i);
                        break;
                    }
        }
        j["path"] = describePath(gen);
        if (m) {
            describeDressing(*m, j);
            describeDiamonds(*m, j);
        }
        j["crowd"] = describeCrowd(*scene);
    }

    pg::Engine::shutdown();
    game::closeStores();
    return j;
}

int dumpLevel(int level) {
    std::cout << levelReport(level).dump(2) << "\n";
    std::cout.flush();
    return 0;
}

}  // namespace app
