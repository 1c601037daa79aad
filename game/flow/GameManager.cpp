#include "game/flow/GameManager.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "game/Startup.h"
#include "game/crowd/Components.h"
#include "game/flow/Upgrades.h"
#include "game/level/LevelLayout.h"
#include "game/meta/Settings.h"
#include "platform/analytics/Analytics.h"
#include "platform/ecs/Components.h"
#include "platform/ecs/World.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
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
// The scene's game manager, for `GameManager::in`.
struct SceneRun {
    GameManager* manager = nullptr;
};
}  // namespace

GameManager* GameManager::in(const pg::Scene* scene) {
    if (!scene) return nullptr;
    const SceneRun* owner = scene->service<SceneRun>();
    return owner ? owner->manager : nullptr;
}

int GameManager::nextLevelIndex(int level) {
    // Past the largest level the numbering starts again at level 1, whose layout is the
    // same as ever; a stored level never becomes 0 or negative.
    return level >= std::numeric_limits<int>::max() || level < 1 ? 1 : level + 1;
}

// --- Run state and persistence ------------------------------------------------------

void GameManager::awake() {
    pg::SocialSdk::initialize(pg::SocialSdk::defaultAppId(), "en_US");
    pg::Scene* scene = gameObject()->scene();
    if (auto* owner = scene->service<SceneRun>())
        owner->manager = this;
    else
        scene->setService(std::make_unique<SceneRun>(SceneRun{this}));
    pg::Time::setTimeScale(1.0f);
    run_.speedBase = 1.7f;

    run_.score = pg::PlayerPrefs::getInt("Score", 0);
    run_.carriedScore = run_.score;
    run_.bestScore = pg::PlayerPrefs::getInt("BestScore", 0);
    run_.bankedDiamonds = pg::PlayerPrefs::getInt("NbDiams", 0);
    run_.maxHoleLevel =
        upgrades::clampSizeLevel(pg::PlayerPrefs::getInt("MaxHoleLvl", upgrades::kSizeStart));
    run_.bonusCount = pg::PlayerPrefs::getInt("NbBonus", 0);

    setText(links_.bigLevelText, "LEVEL " + std::to_string(run_.level));
    setText(links_.diamondsText, std::to_string(run_.bankedDiamonds));
    setText(links_.scoreText, std::to_string(run_.score));
    showScore();
    setText(links_.currentLevelText, std::to_string(run_.level));
    setText(links_.nextLevelText, std::to_string(nextLevelIndex(run_.level)));

    run_.gameOver = false;
    run_.levelComplete = false;
    run_.ending = false;
    run_.started = false;

    run_.savedInk = pg::PlayerPrefs::getFloat("SaveencreAmount", 0.0f);
    run_.savedHoleLevel = pg::PlayerPrefs::getInt("SaveencreLvlHole", 2);
    run_.speedLevel = static_cast<float>(
        upgrades::clampSpeedLevel(pg::PlayerPrefs::getInt("SpeedLvl", upgrades::kSpeedStart)));
    // The size upgrade enlarges the hole the run starts with.
    const float startFactor = upgrades::startSizeFactor(run_.maxHoleLevel);
    run_.sizeCounter *= startFactor;
    run_.holeSize *= startFactor;
    run_.runDiamonds = 0;

    // Spawn check: a playerBody entity already present means the player exists.
    if (auto* world = pg::ecs::World::defaultGameObjectInjectionWorld()) {
        auto q = world->entityManager().createQuery<PlayerBodyTag, pg::ecs::Translation>();
        if (q.calculateEntityCount() > 0) return;
    }
    if (links_.playerTemplate)
        scene->instantiate(*links_.playerTemplate,
                           Vec3(layout::kStreetCentreX, -0.5552893f, -5.05f), pg::identityQuat());
    if (links_.holeTemplate)
        scene->instantiate(*links_.holeTemplate, Vec3(0.0f), pg::identityQuat());
}

void GameManager::start() {
    ink_.emplace();
    ink_->holeLevel = run_.savedHoleLevel;
    ink_->amount = run_.savedInk;

    end_ = gameObject()->scene()->findWithTag("End");
    if (links_.holeMask && end_) {
        float d =
            glm::distance(links_.holeMask->transform().position(), end_->transform().position());
        run_.maxDistance = d;
        run_.currentDistance = d;
    }

    pg::Analytics::initialize();
    pg::Analytics::progressionEvent(pg::ProgressionStatus::Start, "lvl",
                                    std::to_string(run_.level));

    run_.targetSize = run_.sizeCounter / run_.sizeCounterScale;
    holeSize_.follow(run_, run_.targetSize, HoleSize::kSegment, pg::Time::deltaTime());
    startCoroutine(sizeRoutine());
}

void GameManager::onDestroy() {
    for (ScoreLabel*& l : mergingLabels_) {
        if (l) l->merger_ = nullptr;
        l = nullptr;
    }
    if (auto* owner = gameObject()->scene()->service<SceneRun>(); owner && owner->manager == this)
        owner->manager = nullptr;
}

// --- Frame loop and end conditions --------------------------------------------------

void GameManager::update() {
    stepFeedback(pg::Time::deltaTime());
    bool tap = pg::Input::getMouseButtonDown(0);
    if (tap && (run_.levelComplete || run_.gameOver)) {
        restart();
        return;
    }
    if (run_.gameOver) return;
    if (run_.ending) return;

    if (run_.holeSize < 0.02f && !run_.inBonusZone)
        startCoroutine(goGameOverPopup());
    else if (run_.holeSize < 0.12f && run_.inBonusZone)
        startCoroutine(goLevelCompletePopup());

    if (run_.bonusActive && !run_.ending && pg::Input::getMouseButtonDown(0)) bonusTap();

    followHole();

    if (run_.holeSize > 0.0f) showHoleScale(run_.holeSize);

    changeSizeUpdate();

    // A full star gauge starts the bonus phase, in the street only: past the finish the
    // level is as good as done.
    if (!run_.bonusActive && !run_.ending && run_.started && !run_.inBonusZone &&
        static_cast<float>(run_.bonusCount) >= run_.bonusThreshold)
        beginBonus();

    if (!run_.bonusActive && links_.bonusSlider)
        links_.bonusSlider->value = static_cast<float>(run_.bonusCount) / run_.bonusThreshold;

    if (links_.holeMask && end_) {
        float d =
            glm::distance(links_.holeMask->transform().position(), end_->transform().position());
        if (d < run_.currentDistance) run_.currentDistance = d;
        if (links_.levelProgress)
            links_.levelProgress->value =
                (100.0f - run_.currentDistance * 100.0f / run_.maxDistance) / 100.0f;
        if (links_.holeMask->transform().position().z > end_->transform().position().z) {
            run_.inBonusZone = true;
            // Not under the level-complete panel when this frame began the end.
            if (!run_.ending) setActive(links_.bonusText, true);
        }
    }
}

void GameManager::followHole() {
    pg::GameObject* slider = gameObject()->scene()->findWithTag("holeslider");
    if (!slider || !links_.holeMask) return;
    links_.holeMask->transform().setPosition(slider->transform().position());
    // The bonus phase's swirl turns around the hole, at the hole's size.
    if (links_.vortexEffect && links_.vortexEffect->activeSelf()) {
        links_.vortexEffect->transform().setPosition(slider->transform().position());
        links_.vortexEffect->transform().setLocalScale(Vec3(std::max(run_.holeSize, 0.5f)));
    }
    frameHole(pg::Time::deltaTime());
}

void GameManager::frameHole(float dt) {
    pg::Camera* cam = pg::Camera::main();
    if (!cam || !links_.holeMask) return;
    const Vec3 hole = links_.holeMask->transform().position();
    const float aspect = pg::Screen::height() > 0
                             ? static_cast<float>(pg::Screen::width()) / pg::Screen::height()
                             : 1.0f;
    const float bonus = run_.inBonusZone ? 1.0f
                        : end_ ? bonusNearness(framing, end_->transform().position().z - hole.z)
                               : 0.0f;
    // The opening is a circle of diameter 1 at the mask's scale: its diameter is the size.
    // With reduced motion the pull-back eases in more slowly (the width limit still holds).
    FramingSettings settings = framing;
    if (Settings::reducedMotion()) settings.smoothTime *= kCalmFraming;
    stepFraming(framing_, settings, run_.holeSize, bonus, aspect, dt);
    pg::Transform& ct = cam->gameObject()->transform();
    const CameraPose pose = framingPose(framing, framing_, hole, ct.position().x);
    ct.setPosition(pose.position);
    ct.setRotation(pose.rotation);
    pg::RenderSettings::fogStart = framing.fogStart * framing_.pullBack;
    pg::RenderSettings::fogEnd = framing.fogEnd * framing_.pullBack;
}

float GameManager::shrinkStep() const {
    if (run_.inBonusZone) return 4.8f;
    if (run_.holeSize > 2.4f) return 3.0f;
    if (run_.holeSize > 2.0f) return 2.0f;
    if (run_.holeSize > 1.0f) return 1.3f;
    if (static_cast<double>(run_.holeSize) > 0.9) return 0.7f;
    return 0.5f;
}

void GameManager::changeSizeUpdate() {
    // One tick per 0.1 s of scaled time. The time that runs past a tick counts towards the
    // next one, and a long frame may hold several ticks, so the hole shrinks at the same
    // rate whatever the frame time.
    run_.shrinkClock += pg::Time::deltaTime();
    run_.bonusTapClock += pg::Time::deltaTime();
    while (static_cast<double>(run_.shrinkClock) > 0.1) {
        run_.sizeCounter -= shrinkStep();
        run_.shrinkClock -= kShrinkTick;
    }
}

// --- Praise and shake ---------------------------------------------------------------

void GameManager::addEvent(const RunEvent& e) {
    events_.add(e);
    if (e.kind != RunEventKind::CharacterCaught && e.kind != RunEventKind::ObjectScored) return;
    if (const float kick = shakeTriggers_.swallow(e.scoreKind, feedbackClock_); kick > 0.0f)
        shake_.kick(kick);
    // Praise is for the street's streaks; the bonus zone has its own banner there.
    if (run_.inBonusZone) return;
    if (auto word = praise_.swallow(feedbackClock_)) showPraise(*word);
}

void GameManager::showPraise(const char* word) {
    pg::UIText* t = links_.praiseText;
    if (!t || run_.ending || run_.ended()) return;
    if (praiseAge_ < 0.0f) praiseFontSize_ = t->fontSize;
    t->text = word;
    t->gameObject()->setActive(true);
    praiseAge_ = 0.0f;
}

void GameManager::stepFeedback(float dt) {
    feedbackClock_ += dt;
    shake_.step(dt);
    if (run_.ending || run_.ended()) shake_.stop();
    if (pg::Camera* cam = pg::Camera::main())
        // Scaled with the pull-back: the same few pixels on screen at any framing.
        cam->shake = Settings::reducedMotion() ? Vec3(0.0f) : shake_.offset() * framing_.pullBack;

    if (!run_.ending && !run_.inBonusZone)
        if (auto word = praise_.tick(feedbackClock_)) showPraise(*word);
    pg::UIText* t = links_.praiseText;
    if (!t || praiseAge_ < 0.0f) return;
    praiseAge_ += dt;
    if (praiseAge_ >= kPraiseShown || run_.ending || run_.inBonusZone) {
        t->gameObject()->setActive(false);
        t->fontSize = praiseFontSize_;
        praiseAge_ = -1.0f;
        return;
    }
    // Pops up to its size in a tenth of a second, holds, and fades over its last 0.4 s.
    const float grow = std::min(1.0f, praiseAge_ / 0.1f);
    t->fontSize = praiseFontSize_ * (0.75f + 0.25f * grow);
    t->color.a = std::clamp((kPraiseShown - praiseAge_) / 0.4f, 0.0f, 1.0f);
}

// --- Swallow scoring and hole growth ------------------------------------------------

pg::GameObject* GameManager::makeLabel(Vec3 position) {
    if (!links_.scoreLabel) return nullptr;
    // Just above the road, so the whole label shows from its first frame.
    Vec3 at(position.x, kScoreLabelHeight, (position.z + 0.2f) + 0.4f);
    return gameObject()->scene()->instantiate(*links_.scoreLabel, at, pg::identityQuat());
}

void GameManager::showPoints(Vec3 position, int points, pg::Color color, float scale) {
    // Swallows within a short time and distance of each other read as one catch: one label
    // counting up instead of a stack of copies. A label takes additions for a limited time,
    // so a long streak still shows fresh labels along the way.
    constexpr float kMergeWithin = 0.35f;   // seconds since the label's last addition
    constexpr float kMergeFor = 1.5f;       // seconds a label takes additions
    constexpr float kMergeDistance = 2.5f;  // along the ground, world units, at the start size
    // A grown hole swallows over a wider stretch: what falls in together still reads as one.
    const float mergeDistance = kMergeDistance * std::max(1.0f, run_.holeSize / 0.64f);
    ScoreLabel** slot = nullptr;
    for (ScoreLabel*& l : mergingLabels_) {
        if (l && l->color == color) {
            const Vec3 at = l->transform().position();
            const float dx = at.x - position.x, dz = at.z - (position.z + 0.6f);
            if (l->sinceLastAdd() < kMergeWithin && l->shownFor() < kMergeFor &&
                dx * dx + dz * dz < mergeDistance * mergeDistance) {
                l->add(points);
                return;
            }
            l->merger_ = nullptr;
            l = nullptr;
        }
        if (!l && !slot) slot = &l;
    }
    if (!slot) {
        // Every slot holds a fresh label of another colour: the stalest one stops merging.
        slot = &mergingLabels_[0];
        for (ScoreLabel*& l : mergingLabels_)
            if (l->sinceLastAdd() > (*slot)->sinceLastAdd()) slot = &l;
        (*slot)->merger_ = nullptr;
        *slot = nullptr;
    }
    pg::GameObject* label = makeLabel(position);
    if (!label) return;
    auto* l = label->getComponent<ScoreLabel>();
    if (auto* text = label->getComponent<pg::TextMesh>()) text->color = color;
    if (!l) {
        label->transform().setLocalScale(Vec3(scale));
        return;
    }
    l->color = color;
    l->baseScale = scale;
    l->add(points);
    l->merger_ = this;
    *slot = l;
}

void GameManager::scoreCharacter(Vec3 position, ScoreKind kind) {
    if (run_.gameOver || run_.levelComplete) {
        setText(links_.scoreText, std::to_string(run_.score));
        return;
    }
    int points = saturatingAdd(run_.level, kind == ScoreKind::Level2Character ? 11 : 1);
    if (kind == ScoreKind::Character)
        showPoints(position, points, pg::rgb(241, 0, 18), points > 10 ? 0.4f : 0.6f);
    else
        showPoints(position, points, pg::rgb(237, 0, 255), 0.9f);
    run_.score = saturatingAdd(run_.score, points);
    showScore();
    run_.sizeCounter += 1.0f;
    if (!run_.bonusActive) run_.bonusCount = saturatingAdd(run_.bonusCount, 1);
    addEvent({RunEventKind::CharacterCaught, kind, points, 0, false, position});
}

void GameManager::catchCharacter(Vec3 position, ScoreKind kind) {
    run_.swallowed += 1;
    scoreCharacter(position, kind);
    addInk();
}

void GameManager::setBankedDiamonds(int diamonds) {
    run_.bankedDiamonds = diamonds;
    setText(links_.diamondsText, std::to_string(diamonds));
}

void GameManager::scoreObject(Vec3 position, ScoreKind kind) {
    if (run_.gameOver || run_.levelComplete) {
        setText(links_.scoreText, std::to_string(run_.score));
        return;
    }
    int points;
    float grow = 1.0f;
    int diamondsFound = 0;
    pg::Color color(1.0f);
    float scale = 1.0f;
    switch (kind) {
        case ScoreKind::Object:
            points = saturatingAdd(run_.level, 1);
            color = pg::rgb(241, 0, 18);
            scale = 0.6f;
            break;
        case ScoreKind::Diamond:
            points = 1;
            grow = 20.0f;
            diamondsFound = 1;
            break;
        case ScoreKind::BonusPrize:
            points = 10;
            break;
        default:
            points = saturatingAdd(run_.level, 16);
            color = pg::rgb(0, 49, 255);
            scale = 0.9f;
            break;
    }
    showPoints(position, points, color, scale);
    run_.score = saturatingAdd(run_.score, points);
    showScore();
    run_.sizeCounter += grow;
    run_.runDiamonds += diamondsFound;
    addEvent({RunEventKind::ObjectScored, kind, points, 0, false, position});
    if (diamondsFound > 0)
        addEvent({RunEventKind::DiamondCounted, kind, 0, run_.runDiamonds, false, position});
}

float GameManager::inkAmountFor(int holeLevel) {
    return std::max(5.0f + static_cast<float>(holeLevel) * -0.06f, 0.6f);
}

void GameManager::addInk() {
    if (ink_) ink_->add(inkAmountFor(ink_->holeLevel));
}

// --- Hole size --------------------------------------------------------------------

pg::Routine GameManager::sizeRoutine() {
    for (;;) {
        co_await pg::nextFrame();
        updateHoleSize();
        // The frame shows the new size: the camera keeps it within the frame's width now.
        if (!run_.ending && !run_.gameOver) frameHole(0.0f);
    }
}

void GameManager::updateHoleSize() {
    if (holeSize_.following()) run_.targetSize = run_.sizeCounter / run_.sizeCounterScale;
    holeSize_.step(run_, pg::Time::deltaTime(), links_.holeMask != nullptr,
                   [this](float size) { showHoleScale(size); });
}

void GameManager::startPulse(HoleSize::Pulse kind) {
    holeSize_.startPulse(kind, run_, pg::Time::deltaTime(), links_.holeMask != nullptr,
                         [this](float size) { showHoleScale(size); });
}

void GameManager::showScore() {
    setText(links_.scoreText, std::to_string(run_.score));
    if (pg::UIText* best = links_.bestScoreText) {
        // The best follows the score as soon as the score passes it, in gold.
        const bool beaten = run_.score > run_.bestScore;
        best->text = beaten ? "NEW BEST : " + std::to_string(run_.score)
                            : "BEST : " + std::to_string(run_.bestScore);
        best->color = beaten ? pg::Color(1.0f, 0.78f, 0.15f, 1.0f) : pg::Color(1, 1, 1, 0.9f);
    }
    // A score carried from the levels before is named as such: the start screen says how
    // much came over, and the HUD shows what this level added to it.
    const bool carried = run_.carriedScore > 0;
    if (links_.levelScoreText) {
        links_.levelScoreText->gameObject()->setActive(carried);
        links_.levelScoreText->text =
            "+" + std::to_string(run_.score - run_.carriedScore) + " THIS LEVEL";
    }
    if (links_.carriedScoreText) {
        links_.carriedScoreText->gameObject()->setActive(carried && !run_.started);
        links_.carriedScoreText->text =
            "SCORE " + std::to_string(run_.carriedScore) + " CARRIED OVER";
    }
}

void GameManager::showHoleScale(float size) {
    const Vec3 s(size);
    if (links_.holeMask) links_.holeMask->transform().setLocalScale(s);
    if (links_.holeForObjects) links_.holeForObjects->transform().setLocalScale(s);
}

// --- End-of-level panels, bonus and restart -----------------------------------------

pg::Routine GameManager::goGameOverPopup() {
    // One end per run: an end already under way (from the frame step or the finish
    // trigger) is not begun again.
    if (run_.ending || run_.ended()) co_return;
    run_.ending = true;
    setActive(links_.bonusText, false);
    pg::Analytics::progressionEvent(pg::ProgressionStatus::Fail, "lvl", std::to_string(run_.level),
                                    run_.score);
    {
        // The end-of-run keys land together or not at all.
        pg::PrefsBatch batch;
        pg::PlayerPrefs::setInt("Score", 0);
        pg::PlayerPrefs::setFloat("SaveencreAmount", 0.0f);
        pg::PlayerPrefs::setInt("SaveencreLvlHole", 2);
        pg::PlayerPrefs::setInt("NbBonus", 0);
        if (run_.score > run_.bestScore) {
            run_.bestScore = run_.score;
            pg::PlayerPrefs::setInt("BestScore", run_.score);
        }
        batch.commit();
    }
    setText(links_.gameOverScoreText, std::to_string(run_.score));
    setText(links_.gameOverBestScoreText, std::to_string(run_.bestScore));
    setActive(links_.gameOverPanel, true);
    run_.gameOver = true;
    addEvent({RunEventKind::RunEnded, ScoreKind::Object, 0, 0, true, Vec3(0.0f)});
    pg::Time::setTimeScale(0.0f);
    co_await pg::seconds(0.5f);
}

pg::Routine GameManager::goLevelCompletePopup() {
    if (run_.ending || run_.ended()) co_return;
    setActive(links_.bonusText, false);
    setText(links_.runDiamondsText, "+" + std::to_string(run_.runDiamonds));
    run_.ending = true;
    pg::Analytics::progressionEvent(pg::ProgressionStatus::Complete, "lvl",
                                    std::to_string(run_.level), run_.score);
    {
        // The panel's reward effect banks the run's diamonds as the panel shows: inside the
        // batch, so that they land with the level moving on (a kill between the two would
        // otherwise keep the diamonds and replay the level that earned them).
        pg::PrefsBatch batch;
        setActive(links_.completeLevelPanel, true);
        pg::PlayerPrefs::setInt("Score", run_.score);
        pg::PlayerPrefs::setInt("CurrentLevelIndex", nextLevelIndex(run_.level));
        pg::PlayerPrefs::setFloat("SaveencreAmount", ink_ ? ink_->amount : 0.0f);
        pg::PlayerPrefs::setInt("SaveencreLvlHole", ink_ ? ink_->holeLevel : 2);
        pg::PlayerPrefs::setInt("NbBonus", run_.bonusCount);
        if (run_.score > run_.bestScore) {
            run_.bestScore = run_.score;
            pg::PlayerPrefs::setInt("BestScore", run_.score);
        }
        batch.commit();
    }
    setActive(links_.firework, true);
    run_.levelComplete = true;
    addEvent({RunEventKind::RunEnded, ScoreKind::Object, 0, 0, false, Vec3(0.0f)});
    co_await pg::seconds(0.5f);
}

pg::Routine GameManager::startBonus() {
    addEvent({RunEventKind::BonusStarted, ScoreKind::Object, 0, 0, false, Vec3(0.0f)});
    setActive(links_.tapBonus, true);
    setActive(links_.vortexEffect, true);
    if (links_.bonusIcon) links_.bonusIcon->color = pg::rgb(255, 173, 0);
    float normalized = 0.0f;
    const float duration = 9.0f;
    do {
        if (links_.bonusSlider) links_.bonusSlider->value = 1.0f - normalized;
        normalized += pg::Time::deltaTime() / duration;
        co_await pg::nextFrame();
    } while (!(normalized > 1.0f));
    run_.bonusActive = false;
    run_.bonusCount = 0;
    setActive(links_.tapBonus, false);
    setActive(links_.vortexEffect, false);
    if (links_.bonusIcon) links_.bonusIcon->color = pg::rgb(53, 0, 108);
    addEvent({RunEventKind::BonusEnded, ScoreKind::Object, 0, 0, false, Vec3(0.0f)});
}

void GameManager::beginBonus() {
    run_.bonusActive = true;
    // The gauge is spent now: a level that ends inside the phase saves it empty.
    run_.bonusCount = 0;
    run_.sizeCounter *= HoleSize::growFactor(run_.holeSize);
    startPulse(HoleSize::Pulse::Grow);
    startCoroutine(startBonus());
}

void GameManager::bonusTap() {
    if (run_.bonusTapClock < kBonusTapGap) return;
    run_.bonusTapClock = 0.0f;
    run_.sizeCounter += kBonusTapGrowth;
}

void GameManager::restart() {
    restartGame();
}

// --- Score labels -------------------------------------------------------------------

void ScoreLabel::add(int swallowPoints) {
    points = saturatingAdd(points, swallowPoints);
    count += 1;
    age_ = 0.0f;
    if (auto* text = gameObject()->getComponent<pg::TextMesh>())
        text->text = "+" + std::to_string(points) + (count > 1 ? " x" + std::to_string(count) : "");
    // Up to half as large again after 25 swallows.
    transform().setLocalScale(
        Vec3(baseScale * (1.0f + 0.02f * static_cast<float>(std::min(count - 1, 25)))));
}

void ScoreLabel::onDestroy() {
    if (merger_)
        for (ScoreLabel*& l : merger_->mergingLabels_)
            if (l == this) l = nullptr;
    merger_ = nullptr;
}

void ScoreLabel::update() {
    age_ += pg::Time::deltaTime();
    shown_ += pg::Time::deltaTime();
    transform().translate(Vec3(0.0f, riseSpeed * pg::Time::deltaTime(), 0.0f), pg::Space::World);
    if (auto* text = gameObject()->getComponent<pg::TextMesh>()) {
        float fadeFrom = lifetime * 0.6f;
        text->color.a = age_ < fadeFrom
                            ? 1.0f
                            : std::max(0.0f, 1.0f - (age_ - fadeFrom) / (lifetime - fadeFrom));
    }
    if (age_ >= lifetime) removePoint();
}

void ScoreLabel::removePoint() {
    gameObject()->scene()->destroy(gameObject());
}

void TimedDestroy::removePoint() {
    gameObject()->scene()->destroy(gameObject());
}

}  // namespace game
