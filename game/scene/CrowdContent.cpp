#include "game/scene/SceneContext.h"

namespace game {

void buildCrowdContent(SceneContext& ctx) { (void)ctx; }

}  // namespace game
