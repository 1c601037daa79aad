#pragma once
// The player's settings, kept in the preferences store as int keys ("Muted",
// "ReducedMotion", 0 off and anything else on, both off when absent). Reads come from the
// store's copy, which it reads once when it opens, so every reader sees the value of the
// last change; each change is written at once and is there when the game starts again.
#include <string>

namespace game {

class Settings {
  public:
    static constexpr const char* kMutedKey = "Muted";
    static constexpr const char* kReducedMotionKey = "ReducedMotion";

    // Whether sound plays: neither the stored choice nor this session mutes it.
    static bool soundOn();
    // The player's choice, stored; it also ends this session's mute.
    static void setSoundOn(bool on);
    // Mutes this session only (the command line's --mute): the stored choice stays as it
    // is. The player's next choice of sound ends it. Kept across scene loads.
    static void muteSession(bool muted) { sessionMuted_ = muted; }
    static bool sessionMuted() { return sessionMuted_; }

    // Effects that move the whole view (screen shake, big pulses) play small or not at all.
    static bool reducedMotion();
    static void setReducedMotion(bool on);

  private:
    static inline bool sessionMuted_ = false;
};

}  // namespace game
