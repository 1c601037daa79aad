#include "game/flow/GameManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/Startup.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "game/crowd/Components.h"
#include "game/level/LevelLayout.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/social/SocialSdk.h"

namespace game {

using pg::Vec3;

namespace {
void setText(pg::UIText* t, const std::string& s) {
    if (t) t->text = s;
}
void setActive(pg::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// Scores and counters come from the store as they were read, so a damaged or hand-edited
// store can hold values near the limits: sums stop at the limit instead of overflowing.
int saturatingAdd(int a, int b) {
    int r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
}  // namespace

int GameManager::nextLevelIndex(int level) {
    // Past the largest level the numbering starts again at level 1, whose layout is the
    // same as ever; a stored level never becomes 0 or negative.
    return level >= std::numeric_limits<int>::max() || level < 1 ? 1 : level + 1;
}

pg::Color GameManager::rgb255(int r, int g, int b) {
    return pg::Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                     static_cast<float>(b) / 255.0f, 1.0f);
}

// --- Run state and persistence ------------------------------------------------------

void GameManager::awake() {
    pg::SocialSdk::initialize(pg::SocialSdk::defaultAppId(), "en_US");
    instance = this;
    pg::Time::setTimeScale(1.0f);
    speedBase = 1.7f;

    score = pg::PlayerPrefs::getInt("Score", 0);
    bestScore = pg::PlayerPrefs::getInt("BestScore", 0);
    diamonds = pg::PlayerPrefs::getInt("NbDiams", 0);
    maxHoleLvl = pg::PlayerPrefs::getInt("MaxHoleLvl", 10);
    nbEntityEat = pg::PlayerPrefs::getInt("NbBonus", 0);

    setText(bigleveltext, "LEVEL " + std::to_string(currentLevelIndex));
    setText(diamondsText, std::to_string(diamonds));
    setText(scoreText, std::to_string(score));
    setText(bestScoreText, "BEST : " + std::to_string(bestScore));
    setText(currentLevelText, std::to_string(currentLevelIndex));
    setText(nextLevelText, std::to_string(nextLevelIndex(currentLevelIndex)));

    gameOver = false;
    levelCompleted = false;
    isGameEnd = false;
    isGameStarted = false;

    savedInk = pg::PlayerPrefs::getFloat("SaveencreAmount", 0.0f);
    savedHoleLevel = pg::PlayerPrefs::getInt("SaveencreLvlHole", 2);
    speedLvl = static_cast<float>(pg::PlayerPrefs::getInt("SpeedLvl", 10));
    runDiamonds = 0;

    // Spawn check: a playerBody entity already present means the player exists.
    if (auto* world = pg::ecs::World::defaultGameObjectInjectionWorld()) {
        auto q = world->entityManager()
                     .createQuery<PlayerBodyTag, pg::ecs::Translation>();
        if (q.calculateEntityCount() > 0) return;
    }
    pg::Scene* scene = gameObject()->scene();
    if (Player) scene->instantiate(*Player, Vec3(layout::kStreetCentreX, -0.5552893f, -5.05f), pg::identityQuat());
    if (Hole) scene->instantiate(*Hole, Vec3(0.0f), pg::identityQuat());
}

void GameManager::start() {
    ink.emplace();
    ink->holeLevel = savedHoleLevel;
    ink->amount = savedInk;

    end = gameObject()->scene()->findWithTag("End");
    if (HoleMask && end) {
        float d = glm::distance(HoleMask->transform().position(), end->transform().position());
        maxDistance = d;
        currentDistance = d;
    }

    pg::Analytics::initialize();
    pg::Analytics::progressionEvent(pg::ProgressionStatus::Start, "lvl",
                                    std::to_string(currentLevelIndex));

    startCoroutine(changeSize());
    startCoroutine(LerpFunction(realSize, 0.1f));
}

void GameManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

// --- Frame loop and end conditions --------------------------------------------------

void GameManager::update() {
    bool tap = pg::Input::getMouseButtonDown(0);
    if (tap && (levelCompleted || gameOver)) {
        restart();
        return;
    }
    if (gameOver) return;
    if (isGameEnd) return;

    if (holeSize < 0.02f && !isBonusEnd)
        startCoroutine(goGameOverPopup());
    else if (holeSize < 0.12f && isBonusEnd)
        startCoroutine(goLevelCompletePopup());

    followHole();

    if (holeSize > 0.0f) {
        Vec3 s(holeSize);
        if (HoleMask) HoleMask->transform().setLocalScale(s);
        if (holeForObj) holeForObj->transform().setLocalScale(s);
    }

    changeSizeUpdate();

    if (!isBonusActive && bonusSlider)
        bonusSlider->value = static_cast<float>(nbEntityEat) / bonusThreshold;

    if (HoleMask && end) {
        float d = glm::distance(HoleMask->transform().position(), end->transform().position());
        if (d < currentDistance) currentDistance = d;
        if (sliderProgressLevel)
            sliderProgressLevel->value = (100.0f - currentDistance * 100.0f / maxDistance) / 100.0f;
        if (HoleMask->transform().position().z > end->transform().position().z) {
            isBonusEnd = true;
            setActive(bonusText, true);
        }
    }
}

void GameManager::followHole() {
    pg::GameObject* slider = gameObject()->scene()->findWithTag("holeslider");
    if (!slider || !HoleMask) return;
    HoleMask->transform().setPosition(slider->transform().position());
    if (pg::Camera* cam = pg::Camera::main()) {
        pg::Transform& ct = cam->gameObject()->transform();
        Vec3 p = ct.position();
        ct.setPosition(Vec3(p.x, p.y, HoleMask->transform().position().z - 5.5f));
    }
}

float GameManager::shrinkStep() const {
    if (isBonusEnd) return 4.8f;
    if (holeSize > 2.4f) return 3.0f;
    if (holeSize > 2.0f) return 2.0f;
    if (holeSize > 1.0f) return 1.3f;
    if (static_cast<double>(holeSize) > 0.9) return 0.7f;
    return 0.5f;
}

void GameManager::changeSizeUpdate() {
    // One tick per 0.1 s of scaled time. The time that runs past a tick counts towards the
    // next one, and a long frame may hold several ticks, so the hole shrinks at the same
    // rate whatever the frame time.
    shrinkClock += pg::Time::deltaTime();
    while (static_cast<double>(shrinkClock) > 0.1) {
        sizeCounter -= shrinkStep();
        shrinkClock -= kShrinkTick;
    }
}

// --- Swallow scoring and hole growth ------------------------------------------------

pg::GameObject* GameManager::makeLabel(Vec3 position) {
    if (!pfPoint) return nullptr;
    Vec3 at(position.x, -0.6f, (position.z + 0.2f) + 0.4f);
    return gameObject()->scene()->instantiate(*pfPoint, at, pg::identityQuat());
}

void GameManager::scoreCharacter(Vec3 position, int type) {
    if (gameOver || levelCompleted) {
        setText(scoreText, std::to_string(score));
        return;
    }
    int points = saturatingAdd(currentLevelIndex, type == 2 ? 11 : 1);
    if (pg::GameObject* label = makeLabel(position)) {
        auto* text = label->getComponent<pg::TextMesh>();
        if (text) text->text = std::to_string(points);
        if (type == 1) {
            label->transform().setLocalScale(Vec3(0.6f));
            if (text) text->color = rgb255(241, 0, 18);
            if (points > 10) label->transform().setLocalScale(Vec3(0.4f));
        } else {
            if (text) text->color = rgb255(237, 0, 255);
            label->transform().setLocalScale(Vec3(0.9f));
        }
    }
    score = saturatingAdd(score, points);
    setText(scoreText, std::to_string(score));
    sizeCounter += 1.0f;
    if (!isBonusActive) nbEntityEat = saturatingAdd(nbEntityEat, 1);
}

void GameManager::scoreObject(Vec3 position, int type) {
    if (gameOver || levelCompleted) {
        setText(scoreText, std::to_string(score));
        return;
    }
    pg::GameObject* label = makeLabel(position);
    auto* text = label ? label->getComponent<pg::TextMesh>() : nullptr;
    int points;
    float grow = 1.0f;
    int diamondsFound = 0;
    switch (type) {
        case 0:
            points = saturatingAdd(currentLevelIndex, 1);
            if (label) label->transform().setLocalScale(Vec3(0.6f));
            if (text) text->color = rgb255(241, 0, 18);
            break;
        case 99:
            points = 1;
            grow = 20.0f;
            diamondsFound = 1;
            break;
        case 100:
            points = 10;
            break;
        default:
            points = saturatingAdd(currentLevelIndex, 16);
            if (label) label->transform().setLocalScale(Vec3(0.9f));
            if (text) text->color = rgb255(0, 49, 255);
            break;
    }
    if (text) text->text = std::to_string(points);
    score = saturatingAdd(score, points);
    setText(scoreText, std::to_string(score));
    sizeCounter += grow;
    runDiamonds += diamondsFound;
}

float GameManager::inkAmountFor(int holeLevel) {
    return std::max(5.0f + static_cast<float>(holeLevel) * -0.06f, 0.6f);
}

void GameManager::addInk() {
    if (ink) ink->add(inkAmountFor(ink->holeLevel));
}

// --- Hole size animations -----------------------------------------------------------

pg::Routine GameManager::changeSize() {
    for (;;) {
        realSize = sizeCounter / sizeCounterScale;
        co_await pg::nextFrame();
    }
}

pg::Routine GameManager::LerpFunction(float target, float period) {
    if (!(period > 0.0f)) {
        // No segment length to move over: the hole takes each target as it comes.
        for (;;) {
            holeSize = realSize;
            co_await pg::nextFrame();
        }
    }
    float elapsed = 0.0f;
    float startValue = holeSize;
    for (;;) {
        while (elapsed < period) {
            float f = std::clamp(elapsed / period, 0.0f, 1.0f);
            holeSize = startValue + (target - startValue) * f;
            elapsed += pg::Time::deltaTime();
            co_await pg::nextFrame();
        }
        // The segment ended inside the last frame: the next one began at that moment, not
        // at the frame's end, so the hole follows its target at one pace at any frame time.
        holeSize = target;
        elapsed -= period;
        startValue = target;
        target = realSize;
    }
}

void GameManager::pulseStep(Vec3 startScale, Vec3 endScale, float t) {
    float s = std::clamp(t, 0.0f, 1.0f);
    Vec3 v = startScale + (endScale - startScale) * s;
    if (HoleMask) {
        HoleMask->transform().setLocalScale(v);
        holeSize = HoleMask->transform().localScale().x;
    }
    if (holeForObj) holeForObj->transform().setLocalScale(v);
}

// The pulses move the scale by the fraction t (in seconds, clamped to 0..1) of the way
// from their start to their end scale; each lasts a fixed time and its last step stops
// exactly there, so a pulse covers the same part of the way at any frame time.

pg::Routine GameManager::ScaleHole() {
    Vec3 startScale(holeSize);
    float factor = 1.25f;
    if (holeSize > 2.0f)
        factor = 1.07f;
    else if (holeSize > 1.8f)
        factor = 1.13f;
    else if (holeSize > 1.5f)
        factor = 1.15f;
    else if (holeSize > 1.2f)
        factor = 1.17f;
    Vec3 endScale = startScale * factor;
    float t = 0.0f;
    do {
        t = std::min(t + pg::Time::deltaTime(), kGrowPulse);
        pulseStep(startScale, endScale, t);
        co_await pg::nextFrame();
    } while (t < kGrowPulse);
}

pg::Routine GameManager::ScaleHoleDiams() {
    Vec3 startScale(holeSize);
    Vec3 endScale = startScale * 1.7f;
    float t = 0.0f;
    float carried = 0.0f;
    for (;;) {
        const float next = t + pg::Time::deltaTime();
        t = std::min(next, kDiamondPulse);
        pulseStep(startScale, endScale, t);
        if (t >= kDiamondPulse) {
            carried = next - kDiamondPulse;
            break;
        }
        co_await pg::nextFrame();
    }
    co_await pg::nextFrame();
    startCoroutine(DecreaseHole(carried));
}

pg::Routine GameManager::DecreaseHole(float carried) {
    // A chain of pulses: each samples the size at its start; the time the last step of one
    // ran past its end counts towards the next.
    for (;;) {
        Vec3 startScale(holeSize);
        Vec3 endScale = startScale * 0.9f;
        if (static_cast<double>(holeSize) < 0.6) endScale = startScale * (holeSize - 0.1f);
        if (isBonusEnd) endScale = startScale * 0.6f;
        float t = carried;
        carried = 0.0f;
        for (;;) {
            const float next = t + pg::Time::deltaTime();
            t = std::min(next, kDecreasePulse);
            pulseStep(startScale, endScale, t);
            co_await pg::nextFrame();
            if (t >= kDecreasePulse) {
                carried = next - kDecreasePulse;
                break;
            }
        }
    }
}

// --- End-of-level panels, bonus and restart -----------------------------------------

pg::Routine GameManager::goGameOverPopup() {
    isGameEnd = true;
    setActive(bonusText, false);
    pg::Analytics::progressionEvent(pg::ProgressionStatus::Fail, "lvl",
                                    std::to_string(currentLevelIndex), score);
    {
        // The end-of-run keys land together or not at all.
        pg::PrefsBatch batch;
        pg::PlayerPrefs::setInt("Score", 0);
        pg::PlayerPrefs::setFloat("SaveencreAmount", 0.0f);
        pg::PlayerPrefs::setInt("SaveencreLvlHole", 2);
        pg::PlayerPrefs::setInt("NbBonus", 0);
        if (score > bestScore) {
            bestScore = score;
            pg::PlayerPrefs::setInt("BestScore", score);
        }
        batch.commit();
    }
    setText(gameOverscoreText, std::to_string(score));
    setText(gameOverbestScoreText, std::to_string(bestScore));
    setActive(gameOverPanel, true);
    gameOver = true;
    pg::Time::setTimeScale(0.0f);
    co_await pg::seconds(0.5f);
}

pg::Routine GameManager::goLevelCompletePopup() {
    setActive(bonusText, false);
    setText(runDiamondsText, "+" + std::to_string(runDiamonds));
    isGameEnd = true;
    pg::Analytics::progressionEvent(pg::ProgressionStatus::Complete, "lvl",
                                    std::to_string(currentLevelIndex), score);
    {
        // The panel's reward effect banks the run's diamonds as the panel shows: inside the
        // batch, so that they land with the level moving on (a kill between the two would
        // otherwise keep the diamonds and replay the level that earned them).
        pg::PrefsBatch batch;
        setActive(completeLevelPanel, true);
        pg::PlayerPrefs::setInt("Score", score);
        pg::PlayerPrefs::setInt("CurrentLevelIndex", nextLevelIndex(currentLevelIndex));
        pg::PlayerPrefs::setFloat("SaveencreAmount", ink ? ink->amount : 0.0f);
        pg::PlayerPrefs::setInt("SaveencreLvlHole", ink ? ink->holeLevel : 2);
        pg::PlayerPrefs::setInt("NbBonus", nbEntityEat);
        batch.commit();
    }
    setActive(firework, true);
    levelCompleted = true;
    co_await pg::seconds(0.5f);
}

pg::Routine GameManager::startBonus() {
    setActive(tapBonus, true);
    setActive(VortexEffect, true);
    if (img) img->color = rgb255(255, 173, 0);
    float normalized = 0.0f;
    const float duration = 9.0f;
    do {
        if (bonusSlider) bonusSlider->value = 1.0f - normalized;
        normalized += pg::Time::deltaTime() / duration;
        co_await pg::nextFrame();
    } while (!(normalized > 1.0f));
    isBonusActive = false;
    nbEntityEat = 0;
    setActive(tapBonus, false);
    setActive(VortexEffect, false);
    if (img) img->color = rgb255(53, 0, 108);
}

void GameManager::restart() { restartGame(); }

// --- Score labels -------------------------------------------------------------------

void ScoreLabel::update() {
    age_ += pg::Time::deltaTime();
    transform().translate(Vec3(0.0f, riseSpeed * pg::Time::deltaTime(), 0.0f), pg::Space::World);
    if (auto* text = gameObject()->getComponent<pg::TextMesh>()) {
        float fadeFrom = lifetime * 0.6f;
        text->color.a = age_ < fadeFrom ? 1.0f
                                        : std::max(0.0f, 1.0f - (age_ - fadeFrom) /
                                                                    (lifetime - fadeFrom));
    }
    if (age_ >= lifetime) removePoint();
}

void ScoreLabel::removePoint() { gameObject()->scene()->destroy(gameObject()); }

void TimedDestroy::removePoint() { gameObject()->scene()->destroy(gameObject()); }

}  // namespace game
