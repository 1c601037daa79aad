/*
 * Sets up what the render tests draw with and look at: an offscreen window with its renderer,
 * captured images read back from disk, and a street scene. Offscreen::open has to succeed before
 * its renderer is used. StreetScene::build then fills a scene with camera, cuttable ground, hole
 * and figures, using material, attach and pitWalls to make the parts. The sky goes into the static
 * RenderSettings::skyMaterial, so each build replaces the one set before.
 */
#include "tests/platform/render/RenderFixture.h"

#include <stb_image.h>

#include <cmath>
#include <cstdint>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshBuilder.h"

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
    // The renderer is built on the window, so the window must exist first; Offscreen declares them
    // in that order, so the renderer is also destroyed first.
    renderer = std::make_unique<pg::render::GLRenderer>(*window, options);
    return true;
}

bool Image::load(const std::string& path) {
    int n = 0;
    // The 4 asks for four channels whatever the file holds, which is the layout that at() counts
    // on; n only receives the file's own count. On failure rgba keeps its old content.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
    if (!data) return false;
    rgba.assign(data,
                data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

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
    // Must come before the move below, which leaves `mesh` empty.
    r->materials.assign(mesh->subMeshes.size(), mat);
    r->mesh = std::move(mesh);
    return r;
}

// A black open cylinder of unit radius from y 0 down to y -1, seen from inside.
pg::MeshPtr pitWalls() {
    auto m = std::make_shared<pg::Mesh>();
    m->name = "test-pit";
    constexpr int kSides = 32;
    // Runs to kSides inclusive: the 33rd column lies on the first and closes the ring, giving 66
    // vertices.
    for (int i = 0; i <= kSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSides;
        const pg::Vec3 d(std::sin(a), 0.0f, std::cos(a));
        for (float y : {0.0f, -1.0f}) {
            m->positions.push_back(d + pg::Vec3(0.0f, y, 0.0f));
            m->normals.push_back(-d);
            m->colors.push_back(pg::Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
    }
    // Column i has its top vertex at 2i and its bottom one at 2i + 1, so side 0 becomes the
    // triangles 0, 1, 2 and 2, 1, 3.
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
    // From 6.2 up and tilted 42 degrees down, the middle of the view meets the ground about 6.2 /
    // tan 42 = 6.9 ahead, some 1.4 beyond the hole's centre.
    cam->transform().setPosition(Vec3(19.12f, 6.2f, holePosition.z - 5.5f));
    cam->transform().setRotation(glm::angleAxis(glm::radians(42.0f), Vec3(1, 0, 0)));

    pg::GameObject* ground = s.createObject("Ground");
    pg::MeshBuilder g("test-ground");
    g.quad(Vec3(19.12f, 0.0f, 20.0f), pg::Vec2(14.0f, 60.0f), pg::Color(1.0f));
    attach(ground, g.build(), material("asphalt", rgb(120, 124, 140)))->cuttable = true;

    pg::GameObject* hole = s.createObject("HoleMask");
    hole->transform().setPosition(holePosition);
    hole->transform().setLocalScale(Vec3(holeScale));
    auto* cut = hole->addComponent<pg::StencilCutout>();
    cut->depth = 12.0f;
    cut->inside = pitWalls();

    pg::MeshBuilder f("test-figure");
    f.box(Vec3(0, 0.25f, 0), Vec3(0.2f, 0.3f, 0.12f), pg::Color(1.0f));
    f.subMesh().sphere(Vec3(0, 0.48f, 0), 0.09f, 4, 8, pg::Color(1.0f));
    if (distantFigureBeyond >= 0.0f) {
        pg::MeshBuilder far("test-figure-far");
        far.box(Vec3(0, 0.25f, 0), Vec3(0.2f, 0.3f, 0.12f), pg::Color(1.0f));
        far.subMesh().sphere(Vec3(0, 0.48f, 0), 0.09f, 3, 4, pg::Color(1.0f));
        f.distant(far.build(), distantFigureBeyond);
        if (coarseFigures) {
            pg::MeshBuilder coarse("test-figure-coarse");
            coarse.box(Vec3(0, 0.25f, 0), Vec3(0.2f, 0.3f, 0.12f), pg::Color(1.0f));
            coarse.subMesh().sphere(Vec3(0, 0.48f, 0), 0.09f, 2, 4, pg::Color(1.0f));
            f.coarse(coarse.build(), distantFigureBeyond);
        }
    }
    auto figureMesh = f.build();
    std::vector<pg::MaterialPtr> shirts;
    // `colours` must be at least 1 when there are figures, because the loop below takes i %
    // colours.
    for (int i = 0; i < colours; ++i)
        shirts.push_back(
            material("shirt", pg::Color(0.2f + 0.13f * i, 0.9f - 0.1f * i, 0.4f, 1.0f)));
    auto skin = material("skin", rgb(240, 200, 160));
    for (int i = 0; i < figures; ++i) {
        pg::GameObject* o = s.createObject("Figure");
        // Rows of 17, 0.3 apart, span x from 16.72 to 21.52, centred on the camera. Figure 20
        // stands fourth in the second row; 1100 figures fill 65 rows, going away from the hole.
        o->transform().setPosition(
            Vec3(19.12f - 2.4f + 0.3f * static_cast<float>(i % 17), 0.0f,
                 holePosition.z + 2.0f + 0.45f * static_cast<float>(i / 17)));
        auto* r = attach(o, figureMesh, shirts[static_cast<std::size_t>(i % colours)]);
        // attach gave the shirt to both sub-meshes; this puts skin on the head.
        r->materials = {shirts[static_cast<std::size_t>(i % colours)], skin};
    }
}

}  // namespace render_test
