// Draws the game's application icon: a dark pit in a street seen from above, a ring of
// light around its rim and three little people tumbling in. Written as PNGs at the sizes
// the desktop's icon theme looks for, so the package needs no drawing tool to build.
//
//   pitgobbler-icon OUTPUT_DIR SIZE...   writes OUTPUT_DIR/SIZE.png for each SIZE
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba over(Rgba dst, Rgba src) {
    float a = src.a + dst.a * (1.0f - src.a);
    if (a <= 0.0f) return {0, 0, 0, 0};
    auto mix = [&](float s, float d) { return (s * src.a + d * dst.a * (1.0f - src.a)) / a; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
}

float roundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

Rgba rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// One sample of the icon in unit coordinates (0..1, y down).
Rgba sample(float x, float y) {
    Rgba c{0, 0, 0, 0};
    const float tile = roundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.18f);
    if (tile > 0.0f) return c;
    // Sky at the top, the street below it, with its kerbs and centre line.
    c = y < 0.3f ? rgb(255, 170, 190) : rgb(96, 100, 116);
    if (y >= 0.3f && (std::fabs(x - 0.14f) < 0.035f || std::fabs(x - 0.86f) < 0.035f))
        c = rgb(235, 235, 240);
    if (y >= 0.3f && y < 0.45f && std::fabs(x - 0.5f) < 0.018f) c = rgb(250, 250, 250);
    // The pit: a lit rim, then darkness.
    const float rim = ellipse(x, y, 0.5f, 0.66f, 0.33f, 0.22f);
    if (rim < 0.0f) c = rgb(160, 90, 255);
    if (ellipse(x, y, 0.5f, 0.665f, 0.305f, 0.195f) < 0.0f) c = rgb(18, 10, 30);
    // Three figures on their way in: a body and a head each.
    struct Figure {
        float x, y, s;
        Rgba shirt;
    } figures[] = {{0.36f, 0.58f, 1.0f, rgb(255, 200, 40)},
                   {0.57f, 0.50f, 0.85f, rgb(40, 200, 255)},
                   {0.66f, 0.66f, 0.7f, rgb(255, 80, 90)}};
    for (const Figure& f : figures) {
        if (roundedBox(x, y, f.x, f.y, 0.045f * f.s, 0.07f * f.s, 0.04f * f.s) < 0.0f)
            c = over(c, f.shirt);
        if (ellipse(x, y, f.x, f.y - 0.1f * f.s, 0.04f * f.s, 0.04f * f.s) < 0.0f)
            c = over(c, rgb(255, 214, 170));
    }
    return c;
}

bool writeIcon(const std::string& path, int size) {
    const int ss = 4;  // samples per pixel side: smooth edges without a rasteriser
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    Rgba s = sample((px + (sx + 0.5f) / ss) / size, (py + (sy + 0.5f) / ss) / size);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            unsigned char* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
            const float n = static_cast<float>(ss * ss);
            auto byte = [](float v) {
                return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            out[0] = byte(a > 0 ? r / a : 0);
            out[1] = byte(a > 0 ? g / a : 0);
            out[2] = byte(a > 0 ? b / a : 0);
            out[3] = byte(a / n);
        }
    }
    return stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pitgobbler-icon OUTPUT_DIR SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "pitgobbler-icon: size %s is not in 16..1024\n", argv[i]);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/" + std::to_string(size) + ".png";
        if (!writeIcon(path, size)) {
            std::fprintf(stderr, "pitgobbler-icon: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
