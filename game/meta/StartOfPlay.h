#pragma once
// The start screen of every run: the world holds still (time scale 0) from the first frame
// until the player taps somewhere that is not a shop button. That tap starts play: it sets
// the game manager's `isGameStarted` (the shop then hides itself) and brings time back.
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"

namespace game {

class GameManager;

class StartOfPlay : public pg::BehaviourT<StartOfPlay> {
  public:
    pg::GameObject* prompt = nullptr;  // "TAP TO PLAY", hidden once play starts
    bool isStarted = false;

    void start() override;
    void update() override;

  private:
    void begin(GameManager& gm);
};

}  // namespace game
