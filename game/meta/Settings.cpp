/*
 * Turns the sound and motion choices into stored ints and back; the sound key holds the inverse of
 * its setter's argument, so setSoundOn(true) writes 0.
 */
#include "game/meta/Settings.h"

#include "platform/prefs/PlayerPrefs.h"

namespace game {

bool Settings::soundOn() {
    return !sessionMuted_ && pg::PlayerPrefs::getInt(kMutedKey, 0) == 0;
}

void Settings::setSoundOn(bool on) {
    sessionMuted_ = false;
    pg::PlayerPrefs::setInt(kMutedKey, on ? 0 : 1);
}

bool Settings::reducedMotion() {
    return pg::PlayerPrefs::getInt(kReducedMotionKey, 0) != 0;
}

void Settings::setReducedMotion(bool on) {
    pg::PlayerPrefs::setInt(kReducedMotionKey, on ? 1 : 0);
}

}  // namespace game
