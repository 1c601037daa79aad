#include "game/meta/FPSCounter.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace game {

void FrameRateMeter::frame(double seconds) {
    if (!(seconds > 0.0)) return;
    ++frames_;
    seconds_ += seconds;
    if (fps_ == 0.0 || seconds_ >= kWindowSeconds) fps_ = frames_ / seconds_;
    if (seconds_ >= kWindowSeconds) {
        frames_ = 0;
        seconds_ = 0.0;
    }
}

std::string FPSCounter::format(double framesPerSecond) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "FPS: %.1f", framesPerSecond);
    return buf;
}

pg::GUIRect FPSCounter::box(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Below the shop and the prompts, which keep 5 % of the height free at the bottom.
    const float boxHeight = std::max(26.0f, 0.03f * h);
    return {0.01f * w, h - boxHeight - 0.008f * h, std::max(112.0f, 0.2f * w), boxHeight};
}

void FPSCounter::update() {
    if (pg::Input::getKeyDown(pg::Key::F3)) shown = !shown;
}

void FPSCounter::onGUI() {
    // Drawn frames are timed between two passes of the interface, so the several engine
    // steps a long frame may take count as the one frame they are.
    const double now = pg::Time::unscaledTime();
    meter_.frame(lastDrawn_ < 0.0 ? static_cast<double>(pg::Time::unscaledDeltaTime())
                                  : now - lastDrawn_);
    lastDrawn_ = now;
    if (!shown) return;
    pg::GUI::setRichText(true);
    pg::GUI::beginArea(box(pg::Screen::width(), pg::Screen::height()));
    pg::GUI::setColor(pg::Color(1.0f));
    pg::GUI::label("<color=white><size=18><b>" + format(meter_.framesPerSecond()) +
                   "</b></size></color>");
    pg::GUI::endArea();
}

}  // namespace game
