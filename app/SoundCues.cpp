#include "app/SoundCues.h"

#include <algorithm>

#include "game/flow/GameManager.h"
#include "platform/audio/Audio.h"

namespace app {

void SoundCues::afterFrame() {
    using game::GameManager;
    ++frame_;
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (gm != manager_) {
        manager_ = gm;
        score_ = gm->score;
        diamonds_ = gm->runDiamonds;
        gameOver_ = GameManager::gameOver;
        complete_ = GameManager::levelCompleted;
        swallowStreak_ = 0;
        return;
    }
    if (gm->runDiamonds > diamonds_) {
        audio_.play(sounds_.diamond, 0.8f,
                    1.0f + 0.03f * static_cast<float>(gm->runDiamonds % 8));
    } else if (gm->score > score_) {
        // Swallows in quick succession climb in pitch; a whole crowd in one frame is one sound.
        if (frame_ - lastSwallowFrame_ > 4) {
            swallowStreak_ = frame_ - lastSwallowFrame_ > 30 ? 0 : swallowStreak_ + 1;
            lastSwallowFrame_ = frame_;
            float pitch = 1.0f + 0.04f * static_cast<float>(std::min(swallowStreak_, 12));
            audio_.play(sounds_.swallow, 0.55f, pitch);
        }
    }
    if (GameManager::levelCompleted && !complete_) audio_.play(sounds_.levelComplete, 0.9f);
    if (GameManager::gameOver && !gameOver_) audio_.play(sounds_.gameOver, 0.9f);
    score_ = gm->score;
    diamonds_ = gm->runDiamonds;
    gameOver_ = GameManager::gameOver;
    complete_ = GameManager::levelCompleted;
}

}  // namespace app
