#pragma once
// The environment theme of a level and the fixed cycle that picks it.
#include <cstdint>

namespace game {

enum class Theme : std::int32_t {
    JAPAN = 0,
    HIGHTCITY = 1,
    CITY = 2,
    CHINA = 3,
    WESTERN = 4,
};

// Level 1 is CITY, then JAPAN, CHINA, WESTERN, HIGHTCITY, and again from level 6.
Theme themeForLevel(std::int32_t level);
const char* themeName(Theme theme);

}  // namespace game
