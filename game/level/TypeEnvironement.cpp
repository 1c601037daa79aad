#include "game/level/TypeEnvironement.h"

namespace game {

TypeEnvironement themeForLevel(std::int32_t level) {
    static constexpr TypeEnvironement cycle[5] = {
        TypeEnvironement::CITY, TypeEnvironement::JAPAN, TypeEnvironement::CHINA,
        TypeEnvironement::WESTERN, TypeEnvironement::HIGHTCITY};
    // Levels start at 1; the wide type keeps level - 1 from overflowing, and a remainder
    // below zero (never produced by a stored level) still lands inside the cycle.
    std::int64_t r = (static_cast<std::int64_t>(level) - 1) % 5;
    if (r < 0) r += 5;
    return cycle[r];
}

const char* themeName(TypeEnvironement theme) {
    switch (theme) {
        case TypeEnvironement::JAPAN:
            return "JAPAN";
        case TypeEnvironement::HIGHTCITY:
            return "HIGHTCITY";
        case TypeEnvironement::CITY:
            return "CITY";
        case TypeEnvironement::CHINA:
            return "CHINA";
        case TypeEnvironement::WESTERN:
            return "WESTERN";
    }
    return "CITY";
}

}  // namespace game
