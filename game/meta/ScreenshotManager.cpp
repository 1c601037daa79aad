#include "game/meta/ScreenshotManager.h"

#include <filesystem>
#include <iostream>

#include "game/meta/DataDirectory.h"
#include "game/meta/RegionalTime.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Input.h"

namespace game {

std::string ScreenshotManager::fileName(const std::tm& local, const std::string& localeName) {
    std::string stamp;
    for (char c : regionalDateTime(local, localeName)) {
        if (c == '/' || c == ':')
            stamp += '-';
        else if (c != ' ')
            stamp += c;
    }
    return "Recordings/pitGobbler-" + stamp + ".png";
}

void ScreenshotManager::update() {
    if (pg::Input::getKeyDown(pg::Key::P)) TakeScreen();
}

void ScreenshotManager::TakeScreen() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path path =
        std::filesystem::path(dataDirectory()) / fileName(local, userLocaleName());
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::cerr << "pitgobbler: screenshot skipped: cannot create " << path.parent_path()
                  << " (" << ec.message() << ")\n";
        return;
    }
    if (!pg::ScreenCapture::captureScreenshot(path.string()))
        std::cerr << "pitgobbler: screenshot skipped: nothing can capture the screen here ("
                  << path.string() << ")\n";
}

}  // namespace game
