#pragma once
#include <cstdint>

namespace game {

// The ink gauge: a plain record owned by the game manager, restored at the start of a run
// and saved at a level's end. Swallows send it amounts; it keeps its values.
class Encre {
public:
    static constexpr int ENCRE_MAX = 100;

    float encreAmount = 0.0f;
    std::int32_t lvlHole = 1;

    void IncreaseEncre(float amount) { (void)amount; }
    float GetEncreNormalized() const { return encreAmount / static_cast<float>(ENCRE_MAX); }
    float GetEncreAmount() const { return encreAmount; }
};

}  // namespace game
