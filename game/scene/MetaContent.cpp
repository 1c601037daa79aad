#include "game/scene/SceneContext.h"

namespace game {

void buildMetaContent(SceneContext& ctx) { (void)ctx; }

}  // namespace game
