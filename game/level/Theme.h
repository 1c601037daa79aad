#pragma once
// The environment theme of a level and the fixed cycle that picks it.
#include <cstddef>
#include <cstdint>

namespace game {

enum class Theme : std::int32_t {
    JAPAN = 0,
    HIGHTCITY = 1,
    CITY = 2,
    CHINA = 3,
    WESTERN = 4,
};
inline constexpr int kThemeCount = 5;

// Per-theme tables are indexed by the theme's value.
inline constexpr std::size_t themeIndex(Theme theme) {
    return static_cast<std::size_t>(theme);
}

// Level 1 is CITY, then JAPAN, CHINA, WESTERN, HIGHTCITY, and again from level 6.
Theme themeForLevel(std::int32_t level);
const char* themeName(Theme theme);

}  // namespace game
