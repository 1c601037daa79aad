#include "game/crowd/FigureLink.h"
#include "game/flow/GameManager.h"
#include "game/hole/HoleColliderGrowthSystem.h"
#include "game/level/LevelLayout.h"
#include "game/scene/Models.h"
#include "game/scene/Particles.h"
#include "game/scene/SceneContext.h"
#include "game/scene/Tuning.h"
#include "game/scene/UIBuilder.h"
#include "platform/ecs/World.h"
#include "platform/engine/Render.h"

namespace game {

using pg::Vec2;
using pg::Vec3;
namespace pal = ui::palette;

namespace {

pg::GameObject* makeScoreLabelTemplate(pg::Scene& s) {
    pg::GameObject* t = s.createTemplate("pfPoint");
    auto* text = t->addComponent<pg::TextMesh>();
    text->text = "0";
    text->color = pg::Color(1.0f);
    text->characterSize = 1.0f;
    auto* p = t->addComponent<ScoreLabel>();
    p->lifetime = 0.7f;  // short and quick: a run swallows several a second
    p->riseSpeed = 2.4f;
    return t;
}

pg::GameObject* overlay(pg::Scene& s, const std::string& name, pg::GameObject* canvas) {
    pg::GameObject* panel = ui::panel(s, name, canvas, Vec2(270, 480), Vec2(540, 960));
    panel->addComponent<pg::UIImage>()->color = pal::shade;
    panel->getComponent<pg::UIImage>()->shape = pg::UIImage::Shape::Rect;
    panel->getComponent<pg::UIRect>()->order = 10;
    return panel;
}

// Hands the run to the entity systems that read it or score into it, and takes it back
// when the scene goes. The default world is made before the scene loads and again on a
// restart, before the next scene; its systems know no run in between.
class WorldLink : public pg::BehaviourT<WorldLink> {
  public:
    GameManager* game = nullptr;
    void awake() override {
        if (!game) return;
        if (auto* growth = system<HoleColliderGrowthSystem>()) growth->run = &game->run();
        if (auto* figures = system<FigureLink>()) figures->game = game;
    }
    void onDestroy() override {
        if (!game) return;
        if (auto* growth = system<HoleColliderGrowthSystem>();
            growth && growth->run == &game->run())
            growth->run = nullptr;
        if (auto* figures = system<FigureLink>(); figures && figures->game == game)
            figures->game = nullptr;
    }

  private:
    template <class T>
    static T* system() {
        pg::ecs::World* world = pg::ecs::World::defaultGameObjectInjectionWorld();
        return world ? world->getExistingSystem<T>() : nullptr;
    }
};

}  // namespace

void buildFlowContent(SceneContext& ctx) {
    pg::Scene& s = ctx.scene;

    // The game manager is the first behaviour of the scene: its creation step restores
    // the run from the store, before any other behaviour's.
    pg::GameObject* gmObj = s.createObject("GameManager");
    auto* gm = gmObj->addComponent<GameManager>();
    ctx.gameManager = gm;
    gm->setLevel(ctx.level);
    GameManager::Links& links = gm->links();
    gmObj->addComponent<WorldLink>()->game = gm;
    links.scoreLabel = makeScoreLabelTemplate(s);

    pg::GameObject* canvas = ui::panel(s, "Canvas", nullptr, Vec2(270, 480), Vec2(540, 960));
    ctx.canvas = canvas;
    pg::GameObject* hud = ui::panel(s, "HUD", canvas, Vec2(270, 480), Vec2(540, 960));
    ctx.hud = hud;

    // A panel's tap prompt belongs to the panel's column, low as it lies: it stays centred
    // rather than keeping to the bottom edge.
    const auto keepCentred = [](pg::UIText* prompt) {
        prompt->gameObject()->getComponent<pg::UIRect>()->anchor = pg::UIRect::Anchor::Centre;
    };

    // The HUD's parts that read as one keep to the screen's edges as one: each group is a
    // widget of its own, so on a wide screen the badges stay at the ends of their bar and
    // the icons beside their gauge and count.

    // Level progress: current level, bar, next level.
    pg::GameObject* levelBar = ui::panel(s, "LevelBar", hud, Vec2(270, 905), Vec2(412, 56));
    ui::image(s, "CurrentLevelBadge", levelBar, Vec2(92, 905), Vec2(56, 56), pal::gold,
              pg::UIImage::Shape::Circle);
    links.currentLevelText =
        ui::text(s, "CurrentLevel", levelBar, Vec2(92, 905), Vec2(56, 56), "1", 28, pal::ink);
    links.levelProgress = ui::slider(s, "LevelProgress", levelBar, Vec2(270, 905), Vec2(280, 22),
                                     pal::gold, pg::Color(1, 1, 1, 0.45f));
    ui::image(s, "NextLevelBadge", levelBar, Vec2(448, 905), Vec2(56, 56),
              pg::Color(1, 1, 1, 0.85f), pg::UIImage::Shape::Circle);
    links.nextLevelText =
        ui::text(s, "NextLevel", levelBar, Vec2(448, 905), Vec2(56, 56), "2", 28, pal::ink);

    // The score column and the diamond count share a row: the boxes stack without
    // overlapping (the score's box holds five digits, the count's four) at every screen size.
    links.scoreText = ui::text(s, "Score", hud, Vec2(270, 838), Vec2(210, 56), "0", 58);
    links.bestScoreText = ui::text(s, "BestScore", hud, Vec2(270, 794), Vec2(300, 26), "BEST : 0",
                                   22, pg::Color(1, 1, 1, 0.9f));
    links.levelScoreText = ui::text(s, "LevelScore", hud, Vec2(270, 880), Vec2(300, 20), "", 18,
                                    pg::Color(1, 1, 1, 0.85f));
    links.levelScoreText->gameObject()->setActive(false);

    pg::GameObject* counter = ui::panel(s, "DiamondCounter", hud, Vec2(431.5f, 842), Vec2(107, 36));
    ui::image(s, "DiamondIcon", counter, Vec2(470, 842), Vec2(30, 30), pal::diamond,
              pg::UIImage::Shape::Diamond);
    links.diamondsText = ui::text(s, "NbDiams", counter, Vec2(415, 842), Vec2(74, 36), "0", 30);
    links.diamondsText->align = pg::UIText::Align::Right;

    // Bonus gauge with its tinted icon, banner and tap prompt.
    pg::GameObject* bonusBar = ui::panel(s, "BonusBar", hud, Vec2(258, 760), Vec2(264, 28));
    links.bonusIcon = ui::image(s, "BonusIcon", bonusBar, Vec2(140, 760), Vec2(28, 28), pal::pink,
                                pg::UIImage::Shape::Star);
    links.bonusSlider = ui::slider(s, "BonusGauge", bonusBar, Vec2(280, 760), Vec2(220, 14),
                                   pal::pink, pg::Color(1, 1, 1, 0.35f));
    links.bonusText =
        ui::text(s, "BonusText", hud, Vec2(270, 660), Vec2(400, 80), "BONUS!", 64, pal::gold)
            ->gameObject();
    links.bonusText->setActive(false);
    links.tapBonus =
        ui::text(s, "TapBonus", hud, Vec2(270, 300), Vec2(400, 60), "TAP! TAP!", 44, pal::white)
            ->gameObject();
    links.tapBonus->setActive(false);

    // Praise for a long streak: over the street ahead, clear of the hole and the HUD.
    links.praiseText =
        ui::text(s, "Praise", hud, Vec2(270, 690), Vec2(460, 70), "GREAT!", 54, pal::gold);
    links.praiseText->gameObject()->setActive(false);

    links.bigLevelText = ui::text(s, "BigLevel", hud, Vec2(270, 700), Vec2(400, 80), "LEVEL 1", 56);
    links.carriedScoreText =
        ui::text(s, "CarriedScore", hud, Vec2(270, 640), Vec2(460, 40), "", 28, pal::gold);
    links.carriedScoreText->gameObject()->setActive(false);

    // Game-over panel.
    pg::GameObject* over = overlay(s, "GameOverPanel", canvas);
    ui::text(s, "GameOverTitle", over, Vec2(270, 640), Vec2(480, 90), "GAME OVER", 68, pal::pink);
    ui::text(s, "GameOverScoreLabel", over, Vec2(270, 540), Vec2(300, 36), "SCORE", 28);
    links.gameOverScoreText =
        ui::text(s, "GameOverScore", over, Vec2(270, 490), Vec2(300, 64), "0", 58);
    ui::text(s, "GameOverBestLabel", over, Vec2(270, 420), Vec2(300, 36), "BEST", 28, pal::gold);
    links.gameOverBestScoreText =
        ui::text(s, "GameOverBest", over, Vec2(270, 375), Vec2(300, 56), "0", 48, pal::gold);
    keepCentred(
        ui::text(s, "GameOverTap", over, Vec2(270, 220), Vec2(480, 50), "TAP TO RETRY", 36));
    over->setActive(false);
    links.gameOverPanel = over;

    // Level-complete panel (the reward effect is added to it by the shop content).
    pg::GameObject* done = overlay(s, "CompleteLevelPanel", canvas);
    done->getComponent<pg::UIImage>()->color = pg::Color(0.05f, 0.02f, 0.15f, 0.55f);
    ui::text(s, "CompleteTitle", done, Vec2(270, 660), Vec2(500, 90), "LEVEL COMPLETE!", 56,
             pal::gold);
    ui::image(s, "CompleteDiamondIcon", done, Vec2(215, 540), Vec2(48, 48), pal::diamond,
              pg::UIImage::Shape::Diamond);
    links.runDiamondsText =
        ui::text(s, "CurrentDiams", done, Vec2(300, 540), Vec2(140, 64), "+0", 54, pal::diamond);
    keepCentred(
        ui::text(s, "CompleteTap", done, Vec2(270, 220), Vec2(480, 50), "TAP TO CONTINUE", 36));
    done->setActive(false);
    links.completeLevelPanel = done;

    // Effects in the world: the firework over the finish and the bonus vortex.
    pg::GameObject* fw = s.createObject("Firework", &ctx.camera->transform());
    fw->transform().setLocalPosition(Vec3(0, 1.5f, 7.0f));
    fw->addComponent<pg::ParticleEffect>()->emitter = particles::firework();
    fw->setActive(false);
    links.firework = fw;
    pg::GameObject* vortex = s.createObject("VortexEffect");
    vortex->addComponent<pg::ParticleEffect>()->emitter = particles::vortex();
    vortex->setActive(false);
    links.vortexEffect = vortex;
    pg::GameObject* lvlup = s.createObject("IncreaseAnimation");
    lvlup->addComponent<TimedDestroy>();
    lvlup->setActive(false);
    links.increaseAnimation = lvlup;

    // Finish marker: an arch across the street. Beyond it lies the bonus zone.
    pg::GameObject* finish = s.createObject("Finish");
    finish->setTag("End");
    finish->transform().setPosition(Vec3(layout::kStreetCentreX, 0.0f, tuning::kFinishZ));
    {
        models::MeshBuilder b("finish-arch");
        pg::Color pole = models::rgb(250, 250, 250), band = models::rgb(255, 70, 120);
        b.box(Vec3(-2.3f, 1.25f, 0), Vec3(0.25f, 2.5f, 0.25f), pole);
        b.box(Vec3(2.3f, 1.25f, 0), Vec3(0.25f, 2.5f, 0.25f), pole);
        b.box(Vec3(0, 2.55f, 0), Vec3(4.85f, 0.5f, 0.2f), band);
        models::attach(finish, b.build(), models::material("finish", pg::Color(1.0f)));
    }
    {
        // The checkered strip lies on the street: the pit cuts it like the road paint.
        pg::GameObject* strip = s.createObject("FinishStrip", &finish->transform());
        models::MeshBuilder b("finish-strip");
        for (int i = 0; i < 10; ++i)
            b.quad(Vec3(-2.25f + 0.5f * i + 0.25f, 0.012f, 0), pg::Vec2(0.5f, 0.5f),
                   (i % 2) ? models::rgb(30, 30, 30) : models::rgb(245, 245, 245));
        auto* r =
            models::attach(strip, b.build(), models::material("finish-strip", pg::Color(1.0f)));
        r->cuttable = true;
        r->castShadow = false;
    }
    ctx.finishMarker = finish;
}

}  // namespace game
