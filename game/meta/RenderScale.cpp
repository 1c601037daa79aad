/*
 * Sets the screen resolution once at start from the display size times 0.65, cut to whole pixels:
 * 1366 x 768 becomes 887 x 499.
 */
#include "game/meta/RenderScale.h"

#include "platform/engine/Screen.h"

namespace game {

RenderScale::Size RenderScale::lowered(int width, int height) {
    const float f = 0.65f;
    return {static_cast<int>(static_cast<float>(width) * f),
            static_cast<int>(static_cast<float>(height) * f)};
}

void RenderScale::start() {
    const Size s = lowered(pg::Screen::displayWidth(), pg::Screen::displayHeight());
    pg::Screen::setResolution(s.width, s.height, true);
}

}  // namespace game
