#include "app/LevelDump.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <vector>

#include "game/level/LevelPlan.h"
#include "game/scene/LevelCatalogue.h"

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

// Angles carry float noise from the rotation algebra; four decimals are plenty to compare
// levels and stay identical from run to run.
double tidy(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;
}

ordered_json vec(pg::Vec3 v) {
    return ordered_json::array({tidy(v.x), tidy(v.y), tidy(v.z)});
}

template <class T>
ordered_json orNull(const std::optional<T>& v) {
    return v ? ordered_json(*v) : ordered_json(nullptr);
}

// The heading, in degrees in (-180, 180], of a copy turned by `degrees` about the world
// vertical, as the scene sees it: the turn goes through the copy's (normalised) rotation,
// and the heading is read back from where that rotation takes the forward axis. Slabs are
// never turned, so nothing above the copy adds to it.
double heading(float degrees) {
    const pg::Quat q =
        glm::normalize(glm::angleAxis(glm::radians(degrees), pg::Vec3(0.0f, 1.0f, 0.0f)));
    const pg::Vec3 f = q * pg::Vec3(0.0f, 0.0f, 1.0f);
    double a = tidy(glm::degrees(std::atan2(static_cast<double>(f.x), static_cast<double>(f.z))));
    return a == -180.0 ? 180.0 : a;
}

// An unturned copy heads along +z.
double heading(const std::optional<float>& degrees) {
    return degrees ? heading(*degrees) : 0.0;
}

const char* pieceName(game::PathSlot slot) {
    switch (slot) {
        case game::PathSlot::Begin:
            return "begin";
        case game::PathSlot::Block:
            return "block";
        case game::PathSlot::Turn:
            return "turn";
        case game::PathSlot::End:
            return "end";
    }
    return "";
}

ordered_json describePath(const game::LevelPlan& plan) {
    ordered_json path = ordered_json::array();
    for (const game::PlannedPiece& p : plan.path)
        path.push_back({{"piece", pieceName(p.slot)},
                        {"template", p.templateIndex},
                        {"position", vec(p.position)}});
    return path;
}

ordered_json uniformScale(const std::optional<float>& s) {
    return s ? vec(pg::Vec3(*s)) : ordered_json(nullptr);
}

void describeDressing(const game::LevelPlan& plan, ordered_json& j) {
    j["groundMaterialIndex"] = nullptr;
    j["street"] = nullptr;
    j["streetWestern"] = nullptr;
    j["buildings"] = ordered_json::array();
    j["grass"] = ordered_json::array();
    j["trees"] = ordered_json::array();
    j["cars"] = ordered_json::array();
    j["roadside"] = ordered_json::array();
    if (!plan.dressed) return;

    j["groundMaterialIndex"] = orNull(plan.groundMaterialIndex);
    j["street"] = plan.cityStreet;
    j["streetWestern"] = plan.westernStreet;
    for (const game::PlannedBuilding& b : plan.buildings)
        j["buildings"].push_back({{"slab", b.slab + 1},
                                  {"side", b.right ? "right" : "left"},
                                  {"template", b.templateIndex},
                                  {"position", vec(b.position)},
                                  {"angle", heading(b.angle)},
                                  {"scale", vec(b.scale)}});
    for (const game::PlannedProp& p : plan.grass)
        j["grass"].push_back({{"template", p.templateIndex}, {"position", vec(p.position)}});
    for (const game::PlannedProp& p : plan.trees)
        j["trees"].push_back({{"template", p.templateIndex},
                              {"position", vec(p.position)},
                              {"scale", uniformScale(p.scale)}});
    for (const game::PlannedProp& p : plan.cars)
        j["cars"].push_back({{"template", p.templateIndex},
                             {"position", vec(p.position)},
                             {"scale", uniformScale(p.scale)},
                             {"angle", heading(p.angle)}});
    for (const game::PlannedProp& p : plan.roadside)
        j["roadside"].push_back({{"template", p.templateIndex},
                                 {"position", vec(p.position)},
                                 {"angle", heading(p.angle)}});
}

// The crowd as it stands before the first frame: character positions in creation order
// (figure i belongs to character i), the characters wearing the level-2 figure, and the
// prop cubes.
ordered_json describeCrowd(const game::CrowdPlan& crowd) {
    ordered_json positions = ordered_json::array();
    for (const game::CrowdCharacter& c : crowd.characters) positions.push_back(vec(c.position));
    ordered_json level2 = ordered_json::array();
    for (int i : crowd.level2Figures)
        if (i >= 0 && static_cast<std::size_t>(i) < crowd.characters.size()) level2.push_back(i);
    ordered_json cubes = ordered_json::array();
    for (const pg::Vec3& c : crowd.cubes) cubes.push_back(vec(c));
    ordered_json j;
    j["count"] = positions.size();
    j["level2"] = std::move(level2);
    j["positions"] = std::move(positions);
    j["cubes"] = std::move(cubes);
    return j;
}

}  // namespace

ordered_json levelReport(int level) {
    const game::LevelPlan plan = game::planLevel(level);
    const game::LevelCatalogue& catalogue = game::levelCatalogue();
    ordered_json j;
    j["level"] = level;
    j["theme"] = game::themeName(plan.theme);
    j["skyColorIndex"] = nullptr;
    if (plan.skyColourIndex && *plan.skyColourIndex >= 0 &&
        static_cast<std::size_t>(*plan.skyColourIndex) < catalogue.skyColours.size())
        j["skyColorIndex"] = *plan.skyColourIndex;
    j["path"] = describePath(plan);
    describeDressing(plan, j);
    j["diamonds"] = ordered_json::array();
    for (const pg::Vec3& d : plan.diamonds) j["diamonds"].push_back(vec(d));
    j["endDiamond"] = vec(plan.endDiamond);
    j["crowd"] = describeCrowd(plan.crowd);
    return j;
}

int dumpLevel(int level) {
    std::cout << levelReport(level).dump(2) << "\n";
    std::cout.flush();
    return 0;
}

}  // namespace app
