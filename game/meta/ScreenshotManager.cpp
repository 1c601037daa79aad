/*
 * Saves the screen to a time-stamped PNG when P is pressed. TakeScreen builds the path and makes
 * the request; the id it gets stays in pending_, and later updates poll it until a result arrives.
 * Failures found at once and those reported later both go through showNote, whose text onGUI draws
 * until its time runs out, while a success is only logged.
 */
#include "game/meta/ScreenshotManager.h"

#include <filesystem>
#include <iostream>

#include "game/meta/DataDirectory.h"
#include "game/meta/RegionalTime.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace game {

std::string ScreenshotManager::fileName(const std::tm& local, const std::string& localeName) {
    std::string stamp;
    for (char c : regionalDateTime(local, localeName)) {
        // A slash would split the name into folders, so "12/18/2023 9:42:05 AM" becomes
        // "12-18-20239-42-05AM".
        if (c == '/' || c == ':')
            stamp += '-';
        else if (c != ' ')
            stamp += c;
    }
    return "Recordings/pitGobbler-" + stamp + ".png";
}

void ScreenshotManager::update() {
    if (pending_ != 0) {
        // The renderer writes after the frame it was asked in, and has reported a failure.
        if (auto r = pg::ScreenCapture::result(pending_)) {
            pending_ = 0;
            if (r->written)
                std::cerr << "pitgobbler: screenshot saved as " << r->path << "\n";
            else
                showNote("Screenshot not saved");
        }
    }
    // Unscaled time lets the note expire even while the game is paused.
    if (!note_.empty() && pg::Time::unscaledTime() >= noteUntil_) note_.clear();
    if (pg::Input::getKeyDown(pg::Key::P)) TakeScreen();
}

void ScreenshotManager::showNote(std::string text) {
    note_ = std::move(text);
    noteUntil_ = pg::Time::unscaledTime() + kNoteSeconds;
}

void ScreenshotManager::onGUI() {
    if (note_.empty()) return;
    const float w = static_cast<float>(pg::Screen::width());
    const float h = static_cast<float>(pg::Screen::height());
    pg::GUI::setRichText(true);
    pg::GUI::beginArea({0.2f * w, 0.9f * h, 0.6f * w, 0.06f * h});
    pg::GUI::setColor(pg::Color(1.0f));
    pg::GUI::label("<color=white><size=19><b>" + note_ + "</b></size></color>");
    pg::GUI::endArea();
}

void ScreenshotManager::TakeScreen() {
    if (dataDirectory().empty()) {
        std::cerr << "pitgobbler: screenshot skipped: nothing is saved in this session\n";
        showNote("Screenshot not saved");
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path path =
        std::filesystem::path(dataDirectory()) / fileName(local, userLocaleName());
    std::error_code ec;
    // With the error code passed in, a failure is reported through ec instead of thrown; a folder
    // that already exists is no error.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::cerr << "pitgobbler: screenshot skipped: cannot create " << path.parent_path() << " ("
                  << ec.message() << ")\n";
        showNote("Screenshot not saved");
        return;
    }
    pending_ = pg::ScreenCapture::request({path.string(), true, "screenshot"});
    // An id of 0 means no request was taken. It is also the idle value of pending_, so update has
    // nothing to poll and the note must be shown here.
    if (pending_ == 0) {
        std::cerr << "pitgobbler: screenshot skipped: nothing can capture the screen here ("
                  << path.string() << ")\n";
        showNote("Screenshot not saved");
    }
}

}  // namespace game
