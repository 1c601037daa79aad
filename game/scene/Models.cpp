/*
 * Creates single-colour materials and gives an object a renderer for a mesh.
 */
#include "game/scene/Models.h"

#include "platform/engine/GameObject.h"

namespace game::models {

using pg::Color;

std::shared_ptr<pg::Material> material(const std::string& name, Color color) {
    auto m = std::make_shared<pg::Material>();
    m->name = name;
    m->color = color;
    return m;
}

pg::MeshRenderer* attach(pg::GameObject* obj, std::shared_ptr<const pg::Mesh> mesh,
                         std::shared_ptr<pg::Material> mat) {
    auto* r = obj->addComponent<pg::MeshRenderer>();
    // Counted before the move below, which leaves `mesh` null.
    std::size_t n = mesh->subMeshes.size();
    r->mesh = std::move(mesh);
    // The slots share one material, so recolouring it later changes the whole model.
    r->materials.assign(n, mat);
    return r;
}

}  // namespace game::models
