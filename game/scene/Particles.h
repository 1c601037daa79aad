#pragma once
// The game's particle effects: the firework over the level-complete panel, the vortex of the
// bonus zone and the glints around diamonds.
#include "platform/engine/Render.h"

namespace game::particles {

// Bursts of 72 sparks in two colours of a bright palette, at random points over the view,
// falling and slowing.
pg::ParticleEmitter firework();
// Sparks drawn in a spiral down into the centre.
pg::ParticleEmitter vortex();
// A few twinkling glints about a gem of about `size`, rising slightly.
pg::ParticleEmitter sparkle(pg::Color color, float size);

}  // namespace game::particles
