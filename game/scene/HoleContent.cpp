#include "game/scene/SceneContext.h"

namespace game {

void buildHoleContent(SceneContext& ctx) { (void)ctx; }

}  // namespace game
