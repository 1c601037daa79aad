#include "game/meta/FPSCounter.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace game {

std::string FPSCounter::format(int frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%05.2f", static_cast<double>(static_cast<float>(frames)));
    return buf;
}

pg::GUIRect FPSCounter::box(int width, int height, int offset) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float b = std::max(150.0f, 0.15f * h);
    const float o = static_cast<float>(offset);
    return {0.025f * w, b * o + 0.025f * h + 10.0f * o, 0.3f * w, b};
}

void FPSCounter::start() {
    invokeRepeating([this] { UpdateFPS(); }, 0.0001f, 1.0f);
}

void FPSCounter::UpdateFPS() {
    const int total = static_cast<int>(pg::Time::frameCount());
    fps = format(total - previousFrame);
    previousFrame = total;
}

void FPSCounter::onGUI() {
    if (!showGUI) return;
    pg::GUI::setRichText(true);
    pg::GUI::beginArea(box(pg::Screen::width(), pg::Screen::height(), guiOffset));
    pg::GUI::setColor(pg::Color(1.0f));
    pg::GUI::label("<color=white><size=19><b>FPS: " + fps + "</b></size></color>");
    pg::GUI::endArea();
}

}  // namespace game
