#pragma once
// Procedural low-poly models of the scene, built with the engine's mesh builder, and the
// helpers that give them materials and renderers.
#include <memory>
#include <string>

#include "platform/engine/MeshBuilder.h"
#include "platform/engine/Render.h"

namespace game::models {

using pg::MeshBuilder;

std::shared_ptr<pg::Material> material(const std::string& name, pg::Color color);
// Attaches a renderer with one material per sub-mesh.
pg::MeshRenderer* attach(pg::GameObject* obj, std::shared_ptr<const pg::Mesh> mesh,
                         std::shared_ptr<pg::Material> mat);
using pg::rgb;

}  // namespace game::models
