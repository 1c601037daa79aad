#include "game/scene/SceneContext.h"

namespace game {

void buildLevelContent(SceneContext& ctx) { (void)ctx; }

}  // namespace game
