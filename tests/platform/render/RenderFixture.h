#pragma once
// An offscreen window and the GL renderer for render tests, and a small street scene: a
// ground cut by the hole, a hole mask, rows of figures in a few colours, and sky.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Window.h"

namespace render_test {

struct Offscreen {
    std::unique_ptr<pg::render::Window> window;
    std::unique_ptr<pg::render::GLRenderer> renderer;
    std::string error;
    // Opens a hidden offscreen window of the given size and a renderer on it.
    bool open(int width = 540, int height = 960);
};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // rows top-down
    bool load(const std::string& path);
    const unsigned char* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};

struct StreetScene {
    pg::Color sky{145 / 255.0f, 209 / 255.0f, 238 / 255.0f, 1.0f};
    pg::Vec3 holePosition{19.12f, 0.0f, 0.0f};
    float holeScale = 1.6f;
    int figures = 1100;
    int colours = 6;
    // >= 0: figures farther than this from the camera draw a stand-in with a coarser head.
    float distantFigureBeyond = -1.0f;
    // Figures also have a coarse stand-in (a box and a 2 x 4 sphere), from the same distance.
    bool coarseFigures = false;
    // Builds the scene into `s`.
    void build(pg::Scene& s) const;
};

}  // namespace render_test
