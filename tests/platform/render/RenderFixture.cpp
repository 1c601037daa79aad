#include "tests/platform/render/RenderFixture.h"

#include <stb_image.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"

namespace render_test {

bool Offscreen::open(int width, int height) {
    pg::render::WindowConfig cfg;
    cfg.width = width;
    cfg.height = height;
    cfg.offscreen = true;
    cfg.resizable = false;
    window = pg::render::Window::create(cfg, error);
    if (!window) return false;
    // A fixed quality: the images do not depend on how fast the machine draws them.
    pg::render::GLRenderer::Options options;
    options.quality = pg::render::Quality::High;
    renderer = std::make_unique<pg::render::GLRenderer>(*window, options);
    return true;
}

bool Image::load(const std::string& path) {
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
    if (!data) return false;
    rgba.assign(data,
                data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

// Meshes of flat-shaded triangles with per-vertex colours, as the renderer takes them from
// any model: each triangle's normal is cross(b - a, c - a), its corners listed so that it
// faces outwards.
class Shapes {
  public:
    explicit Shapes(std::string name) : mesh_(std::make_shared<pg::Mesh>()) {
        mesh_->name = std::move(name);
        mesh_->subMeshes.push_back({0, 0});
    }
    // Starts the next sub-mesh (drawn with the next material).
    Shapes& subMesh() {
        mesh_->subMeshes.push_back({static_cast<std::uint32_t>(mesh_->indices.size()), 0});
        return *this;
    }
    Shapes& box(pg::Vec3 c, pg::Vec3 size, pg::Color color) {
        const pg::Vec3 h = size * 0.5f;
        pg::Vec3 v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = c + pg::Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        for (auto [a, b, cc, d] :
             {std::array{0, 2, 3, 1}, std::array{4, 5, 7, 6}, std::array{0, 4, 6, 2},
              std::array{1, 3, 7, 5}, std::array{0, 1, 5, 4}, std::array{2, 6, 7, 3}}) {
            tri(v[a], v[b], v[cc], color);
            tri(v[a], v[cc], v[d], color);
        }
        return *this;
    }
    Shapes& sphere(pg::Vec3 c, float radius, int rings, int segments, pg::Color color) {
        auto at = [&](int ring, int seg) {
            const float th = 3.14159265f * static_cast<float>(ring) / rings;
            const float ph = 6.2831853f * static_cast<float>(seg) / segments;
            return c + radius * pg::Vec3(std::sin(th) * std::sin(ph), std::cos(th),
                                         std::sin(th) * std::cos(ph));
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const pg::Vec3 a = at(r, s), b = at(r + 1, s), cc = at(r + 1, s + 1),
                               d = at(r, s + 1);
                if (r != 0) tri(a, cc, d, color);
                if (r != rings - 1) tri(a, b, cc, color);
            }
        return *this;
    }
    // A flat horizontal rectangle facing up.
    Shapes& quad(pg::Vec3 c, pg::Vec2 size, pg::Color color) {
        const pg::Vec3 a = c + pg::Vec3(-size.x / 2, 0, -size.y / 2);
        const pg::Vec3 b = c + pg::Vec3(size.x / 2, 0, -size.y / 2);
        const pg::Vec3 d = c + pg::Vec3(-size.x / 2, 0, size.y / 2);
        const pg::Vec3 e = c + pg::Vec3(size.x / 2, 0, size.y / 2);
        tri(a, d, e, color);
        tri(a, e, b, color);
        return *this;
    }
    Shapes& distant(pg::MeshPtr standIn, float beyond) {
        mesh_->distant = std::move(standIn);
        mesh_->distantBeyond = beyond;
        return *this;
    }
    Shapes& coarse(pg::MeshPtr standIn) {
        mesh_->coarse = std::move(standIn);
        return *this;
    }
    pg::MeshPtr build() { return mesh_; }

  private:
    void tri(pg::Vec3 a, pg::Vec3 b, pg::Vec3 c, pg::Color color) {
        const pg::Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const auto base = static_cast<std::uint32_t>(mesh_->positions.size());
        for (pg::Vec3 p : {a, b, c}) {
            mesh_->positions.push_back(p);
            mesh_->normals.push_back(n);
            mesh_->colors.push_back(color);
            mesh_->boundsMin = glm::min(mesh_->boundsMin, p);
            mesh_->boundsMax = glm::max(mesh_->boundsMax, p);
        }
        mesh_->indices.insert(mesh_->indices.end(), {base, base + 1, base + 2});
        mesh_->subMeshes.back().indexCount += 3;
    }
    std::shared_ptr<pg::Mesh> mesh_;
};

pg::MaterialPtr material(const std::string& name, pg::Color color) {
    auto m = std::make_shared<pg::Material>();
    m->name = name;
    m->color = color;
    return m;
}

using pg::rgb;

// A renderer drawing `mesh` with one material for all its sub-meshes.
pg::MeshRenderer* attach(pg::GameObject* o, pg::MeshPtr mesh, pg::MaterialPtr mat) {
    auto* r = o->addComponent<pg::MeshRenderer>();
    r->materials.assign(mesh->subMeshes.size(), mat);
    r->mesh = std::move(mesh);
    return r;
}

// A black open cylinder of unit radius from y 0 down to y -1, seen from inside.
pg::MeshPtr pitWalls() {
    auto m = std::make_shared<pg::Mesh>();
    m->name = "test-pit";
    constexpr int kSides = 32;
    for (int i = 0; i <= kSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSides;
        const pg::Vec3 d(std::sin(a), 0.0f, std::cos(a));
        for (float y : {0.0f, -1.0f}) {
            m->positions.push_back(d + pg::Vec3(0.0f, y, 0.0f));
            m->normals.push_back(-d);
            m->colors.push_back(pg::Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kSides); ++i) {
        const std::uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        m->indices.insert(m->indices.end(), {a, b, c, c, b, d});
    }
    m->subMeshes.push_back({0, static_cast<std::uint32_t>(m->indices.size())});
    m->boundsMin = pg::Vec3(-1, -1, -1);
    m->boundsMax = pg::Vec3(1, 0, 1);
    return m;
}

void StreetScene::build(pg::Scene& s) const {
    using pg::Vec3;
    auto skyMat = std::make_shared<pg::Material>();
    skyMat->color = sky;
    pg::RenderSettings::skyMaterial = skyMat;

    pg::GameObject* cam = s.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<pg::Camera>();
    cam->transform().setPosition(Vec3(19.12f, 6.2f, holePosition.z - 5.5f));
    cam->transform().setRotation(glm::angleAxis(glm::radians(42.0f), Vec3(1, 0, 0)));

    pg::GameObject* ground = s.createObject("Ground");
    Shapes g("test-ground");
    g.quad(Vec3(19.12f, 0.0f, 20.0f), pg::Vec2(14.0f, 60.0f), pg::Color(1.0f));
    attach(ground, g.build(), material("asphalt", rgb(120, 124, 140)))->cuttable = true;

    pg::GameObject* hole = s.createObject("HoleMask");
    hole->transform().setPosition(holePosition);
    hole->transform().setLocalScale(Vec3(holeScale));
    auto* cut = hole->addComponent<pg::StencilCutout>();
    cut->depth = 12.0f;
    cut->inside = pitWalls();

    Shapes f("test-figure");
    f.box(Vec3(0, 0.25f, 0), Vec3(0.2f, 0.3f, 0.12f), pg::Color(1.0f));
    f.subMesh().sphere(Vec3(0, 0.48f, 0), 0.09f, 4, 8, pg::Color(1.0f));
    if (distantFigureBeyond >= 0.0f) {
        Shapes far("test-figure-far");
        far.box(Vec3(0, 0.25f, 0), Vec3(0.2f, 0.3f, 0.12f), pg::Color(1.0f));
        far.subMesh().sphere(Vec3(0, 0.48f, 0), 0.09f, 3, 4, pg::Color(1.0f));
        f.distant(far.build(), distantFigureBeyond);
        if (coarseFigures) {
            Shapes coarse("test-figure-coarse");
            coarse.box(Vec3(0, 0.25f, 0), Vec3(0.2f, 0.3f, 0.12f), pg::Color(1.0f));
            coarse.subMesh().sphere(Vec3(0, 0.48f, 0), 0.09f, 2, 4, pg::Color(1.0f));
            f.coarse(coarse.build());
        }
    }
    auto figureMesh = f.build();
    std::vector<pg::MaterialPtr> shirts;
    for (int i = 0; i < colours; ++i)
        shirts.push_back(
            material("shirt", pg::Color(0.2f + 0.13f * i, 0.9f - 0.1f * i, 0.4f, 1.0f)));
    auto skin = material("skin", rgb(240, 200, 160));
    for (int i = 0; i < figures; ++i) {
        pg::GameObject* o = s.createObject("Figure");
        o->transform().setPosition(
            Vec3(19.12f - 2.4f + 0.3f * static_cast<float>(i % 17), 0.0f,
                 holePosition.z + 2.0f + 0.45f * static_cast<float>(i / 17)));
        auto* r = attach(o, figureMesh, shirts[static_cast<std::size_t>(i % colours)]);
        r->materials = {shirts[static_cast<std::size_t>(i % colours)], skin};
    }
}

}  // namespace render_test
