#include "game/level/Theme.h"

namespace game {

Theme themeForLevel(std::int32_t level) {
    static constexpr Theme cycle[5] = {Theme::CITY, Theme::JAPAN, Theme::CHINA, Theme::WESTERN,
                                       Theme::HIGHTCITY};
    // Levels start at 1; the wide type keeps level - 1 from overflowing, and a remainder
    // below zero (never produced by a stored level) still lands inside the cycle.
    std::int64_t r = (static_cast<std::int64_t>(level) - 1) % 5;
    if (r < 0) r += 5;
    return cycle[r];
}

const char* themeName(Theme theme) {
    switch (theme) {
        case Theme::JAPAN:
            return "JAPAN";
        case Theme::HIGHTCITY:
            return "HIGHTCITY";
        case Theme::CITY:
            return "CITY";
        case Theme::CHINA:
            return "CHINA";
        case Theme::WESTERN:
            return "WESTERN";
    }
    return "CITY";
}

}  // namespace game
