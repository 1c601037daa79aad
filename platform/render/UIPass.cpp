/*
 * Draws the game's interface through ImGui draw lists: world labels, canvas widgets and
 * immediate-mode GUI text. The constructor loads the font faces and bakes outline glyphs into
 * their atlas; after that each frame goes through layout, which fills the lists, and submit, which
 * sends them to OpenGL. Labels and widgets go to the background list, while GUI areas and labels,
 * which reach this object as the active GUI backend, go to the foreground list above them.
 * Positions pass through ratio_ and screenH_, which layout refreshes before anything is drawn, so
 * the drawing helpers depend on it having run.
 */
#include "platform/render/UIPass.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"
#include "imgui_internal.h"  // ImTextCharFromUtf8
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UI.h"
#include "platform/render/Window.h"

namespace pg::render {

namespace {

// Outlines: a ring of eight copies of the text at a radius of kOutlineRadius of its size
// (at least a pixel) and a drop shadow kOutlineDrop radii below, in an outline colour whose
// alpha is kOutlineAlpha, composed over one another. Each face holds them baked: the outline
// of its codepoint c is its glyph kOutlineBase + c (Unicode's private use area), for the
// printable ASCII (other characters' outlines are drawn as copies). An outline glyph
// advances as its character does, so the outline of a string lies exactly under it.
constexpr unsigned kOutlineBase = 0xE000;
// The last printable ASCII character, '~'. Its outline lands at 0xE000 + 0x7E = 0xE07E, which
// still fits a 16-bit ImWchar and takes three bytes of UTF-8.
constexpr unsigned kOutlinedLast = 0x7E;
// A 52-pixel face gets a ring of 52 * 0.055 = 2.86 pixels and a drop 1.6 * 2.86 = 4.58 pixels
// below.
constexpr float kOutlineRadius = 0.055f;
constexpr float kOutlineDrop = 1.6f;
// This alpha is baked into the atlas, so drawText divides the requested alpha by it before tinting
// an outline glyph.
constexpr float kOutlineAlpha = 0.75f;

// The copies' offsets in radii (y down): the drop, then the ring.
std::array<Vec2, 9> outlineOffsets() {
    // Index 0 is the drop and 1 to 8 are the ring in steps of 45 degrees (0.785398 radians).
    // bakeOutlines scales these unit offsets by each face's own radius.
    std::array<Vec2, 9> o{};
    o[0] = Vec2(0.0f, kOutlineDrop);
    for (int i = 0; i < 8; ++i) {
        const float a = 0.785398f * static_cast<float>(i);
        o[static_cast<std::size_t>(i) + 1] = Vec2(std::cos(a), std::sin(a));
    }
    return o;
}

// Bilinear sample of a w x h image at (x, y) in pixel-centre units; zero outside.
template <typename Pixel>
float bilinear(const Pixel* image, int w, int h, int stride, float x, float y, float unit) {
    // Floor, not a plain cast, so that negative positions pick the right neighbours: x = -0.25
    // gives x0 = -1 and tx = 0.75, a blend of the zero outside with three quarters of column 0.
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    // Anything beyond w x h counts as zero, although the stride is that of the whole atlas:
    // otherwise the texels of neighbouring glyphs would bleed into the edge.
    auto at = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h) return 0.0f;
        return static_cast<float>(image[py * stride + px]) * unit;
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Clamps before scaling so that a channel above 1 cannot spill into its neighbour's bits, and adds
// a half to round to nearest: 0.5 becomes 128.
ImU32 toU32(Color c) {
    auto ch = [](float v) { return static_cast<ImU32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

Color shadeOf(Color c, float k) {
    return Color(Vec3(c) * k, c.a);
}

// Accepts the lower-case names of the table, #RRGGBB and #RRGGBBAA. On false `out` is left as it
// was, and parseRichText then shows the tag as ordinary text.
bool namedColor(const std::string& name, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named table[] = {
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"orange", {1, 0.65f, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const auto& n : table)
        if (name == n.name) {
            out = n.c;
            return true;
        }
    if (!name.empty() && name[0] == '#' && (name.size() == 7 || name.size() == 9)) {
        // Alpha starts at 255 so that six digits mean opaque. "#FF8000" reads pairs at i = 0, 2
        // and 4 and yields 255, 128, 0 with the alpha untouched; with eight digits a fourth pair
        // replaces it.
        unsigned v[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i + 1 < name.size() && i / 2 < 4; i += 2)
            if (std::sscanf(name.c_str() + 1 + i, "%2x", &v[i / 2]) != 1) return false;
        out = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
        return true;
    }
    return false;
}

}  // namespace

UIPass::UIPass(Window& window, const std::string& fontDir) : window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui would otherwise keep its own settings and log files in the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Framebuffer pixels per window unit, above 1 on high-density displays. The faces are baked
    // for the value found here; layout recomputes the ratio each frame for positions and sizes,
    // but does not rebake.
    ratio_ = Vec2(static_cast<float>(window.drawableWidth()) / std::max(1, window.width()),
                  static_cast<float>(window.drawableHeight()) / std::max(1, window.height()));

    namespace fs = std::filesystem;
    const fs::path boldPath = fs::path(fontDir) / "Comfortaa-Bold.ttf";
    const fs::path regularPath = fs::path(fontDir) / "Comfortaa-Regular.ttf";
    std::error_code ec;
    // Faces are baked at a few sizes and scaled down to the requested one, which keeps
    // glyphs crisp without a texture per size.
    const float sizes[] = {16.0f, 24.0f, 36.0f, 52.0f, 76.0f, 104.0f};
    // Both files must exist, as a missing weight switches the whole interface to the built-in font
    // below. The error_code overloads report a failed lookup as false instead of throwing.
    if (fs::exists(boldPath, ec) && fs::exists(regularPath, ec)) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 2;
        for (float s : sizes) {
            // Baked in framebuffer pixels: size 16 at a ratio of 2 gives a 32-pixel face. The
            // sizes ascend, and so do the lists, which font() relies on when it takes the first
            // face that is large enough.
            float px = s * ratio_.y;
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(boldPath.c_str(), px, &cfg))
                bold_.push_back({px, f});
            // The regular weight stops at 36 to keep the atlas small; larger regular text is
            // scaled up from that face, the last in its list.
            if (s <= 36.0f)
                if (ImFont* f = io.Fonts->AddFontFromFileTTF(regularPath.c_str(), px, &cfg))
                    regular_.push_back({px, f});
        }
    }
    if (bold_.empty() || regular_.empty()) {
        std::fprintf(stderr,
                     "pitgobbler: the Comfortaa font was not found in %s (package fonts-comfortaa);"
                     " using the built-in font\n",
                     fontDir.c_str());
        // Clearing the atlas destroys its fonts, so the pointers kept in both lists have to go as
        // well before the built-in font is added.
        io.Fonts->Clear();
        bold_.clear();
        regular_.clear();
        ImFontConfig cfg;
        // The built-in font is a 13-pixel bitmap, which stays sharp at whole multiples only: a
        // ratio of 1.5 rounds to 2 and gives 26 pixels. Both weights then share this one font.
        cfg.SizePixels = 13.0f * std::max(1.0f, std::round(ratio_.y));
        ImFont* f = io.Fonts->AddFontDefault(&cfg);
        bold_.push_back({cfg.SizePixels, f});
        regular_.push_back({cfg.SizePixels, f});
        fallback_ = true;
    }
    // Has to come before the first frame, in which the OpenGL backend uploads the atlas texture:
    // the outlines are written straight into its pixels. The built-in font gets none, so its
    // outlined text is drawn as offset copies.
    if (!fallback_) bakeOutlines();
    ImGui_ImplSDL2_InitForOpenGL(window.handle(), window.glContext());
#ifdef __EMSCRIPTEN__
    ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
}

// The reverse of construction: both backends keep their state in the ImGui context, so it goes
// last. The renderer's shutdown deletes GL objects and needs the GL context to be current.
UIPass::~UIPass() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Works in two atlas builds. The first yields glyph boxes, from which a custom rectangle per
// outline is reserved; the second packs glyphs and rectangles together, after which the outlines
// are composed from the packed glyph bitmaps. An early return leaves glyphs without finished
// outlines.
void UIPass::bakeOutlines() {
    const auto start = std::chrono::steady_clock::now();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // The glyphs' boxes, for their outlines' rectangles, from a build without oversampling
    // (a quarter of the work; the boxes come out within a pixel of the final ones).
    std::vector<std::array<int, 2>> oversample;
    for (ImFontConfig& c : atlas->ConfigData) {
        oversample.push_back({c.OversampleH, c.OversampleV});
        c.OversampleH = c.OversampleV = 1;
    }
    const bool measured = atlas->Build();
    // Restored before the result is looked at, so that a failed measuring build does not leave the
    // faces without oversampling for a later one.
    for (int i = 0; i < atlas->ConfigData.Size; ++i) {
        atlas->ConfigData[i].OversampleH = oversample[static_cast<std::size_t>(i)][0];
        atlas->ConfigData[i].OversampleV = oversample[static_cast<std::size_t>(i)][1];
    }
    if (!measured) return;
    std::vector<ImFont*> fonts;
    // Each font is taken once even if two faces share it; a second pass would reserve a second
    // rectangle for the same outline codepoint.
    for (const auto* faces : {&bold_, &regular_})
        for (const Face& f : *faces)
            if (std::find(fonts.begin(), fonts.end(), f.font) == fonts.end())
                fonts.push_back(f.font);
    struct Job {
        ImFont* font;
        ImWchar codepoint;
        int rect;
        float radius;
    };
    std::vector<Job> jobs;
    for (ImFont* font : fonts) {
        const float r = std::max(1.0f, font->FontSize * kOutlineRadius);
        for (const ImFontGlyph& g : font->Glyphs) {
            // Blank glyphs such as the space have nothing to outline, and outlineText passes them
            // through unchanged. The upper limit also keeps the loop away from codepoints that the
            // outline range does not cover.
            if (!g.Visible || g.Codepoint > kOutlinedLast) continue;
            // The ring's radius and the drop around the glyph, a pixel for the filter and
            // one for the difference to the final box.
            const float x0 = std::floor(g.X0 - r) - 2.0f, y0 = std::floor(g.Y0 - r) - 2.0f;
            // The box grows by the radius at the left, top and right, but by the longer drop at
            // the bottom, each with two pixels of margin. The outline keeps the advance of its
            // character, so both strings step alike.
            const int w = static_cast<int>(std::ceil(g.X1 + r + 2.0f - x0));
            const int h = static_cast<int>(std::ceil(g.Y1 + kOutlineDrop * r + 2.0f - y0));
            const auto c = static_cast<ImWchar>(g.Codepoint);
            const int rect = atlas->AddCustomRectFontGlyph(
                font, static_cast<ImWchar>(kOutlineBase + c), w, h, g.AdvanceX, ImVec2(x0, y0));
            jobs.push_back({font, c, rect, r});
        }
    }
    // The final build, with room for the outlines.
    if (jobs.empty() || !atlas->Build()) return;
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    // The pointer leads to the atlas's own single-channel buffer, not to a copy: what is written
    // through it below is what the texture is later made from.
    atlas->GetTexDataAsAlpha8(&pixels, &tw, &th);
    const std::array<Vec2, 9> offsets = outlineOffsets();
    std::vector<float> coverage;
    for (const Job& j : jobs) {
        const ImFontAtlasCustomRect* rect = atlas->GetCustomRectByIndex(j.rect);
        const ImFontGlyph* g = j.font->FindGlyphNoFallback(j.codepoint);
        const unsigned outlineCode = kOutlineBase + j.codepoint;
        // An empty box would make the scales su and sv divide by zero, and an unpacked rectangle
        // has no place in the texture. The last test guards the direct IndexLookup access that
        // follows.
        if (!g || !rect->IsPacked() || g->X1 <= g->X0 || g->Y1 <= g->Y0 ||
            outlineCode >= static_cast<unsigned>(j.font->IndexLookup.Size))
            continue;
        const int w = rect->Width, h = rect->Height;
        // The outline's quad: its rectangle, placed by the glyph's final box.
        ImFontGlyph& outline = j.font->Glyphs[j.font->IndexLookup[static_cast<int>(outlineCode)]];
        // The corner lies on a whole pixel and the size is that of the rectangle, so at the baked
        // size one texel covers one pixel. With X0 = 1.3 and a radius of 1 the left edge is
        // floor(0.3) - 1 = -1.
        outline.X0 = std::floor(g->X0 - j.radius) - 1.0f;
        outline.Y0 = std::floor(g->Y0 - j.radius) - 1.0f;
        outline.X1 = outline.X0 + static_cast<float>(w);
        outline.Y1 = outline.Y0 + static_cast<float>(h);
        // The glyph's coverage on the rectangle's pixel grid (its bitmap is oversampled), in
        // a border of zeros wide enough for every copy's offset.
        const int pad = static_cast<int>(std::ceil(kOutlineDrop * j.radius)) + 2;
        // For a 52-pixel face the drop is 4.58 pixels, so pad is 5 + 2 = 7 on each side. The taps
        // below index this grid without bounds checks and depend on that border.
        const int cw = w + 2 * pad, ch = h + 2 * pad;
        coverage.assign(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch), 0.0f);
        const float ftw = static_cast<float>(tw), fth = static_cast<float>(th);
        // The glyph's bitmap in whole texels, rounded outwards so that partly covered edge texels
        // are included. The fraction cut off here is added back when u and v are worked out.
        const int gx = static_cast<int>(std::floor(g->U0 * ftw)),
                  gy = static_cast<int>(std::floor(g->V0 * fth));
        const int gw = static_cast<int>(std::ceil(g->U1 * ftw)) - gx;
        const int gh = static_cast<int>(std::ceil(g->V1 * fth)) - gy;
        const unsigned char* glyph = pixels + gy * tw + gx;
        // Texels per pixel of the face, about 2 in each direction with the oversampling set in the
        // constructor.
        const float su = (g->U1 - g->U0) * ftw / (g->X1 - g->X0);
        const float sv = (g->V1 - g->V0) * fth / (g->Y1 - g->Y0);
        const float ox = outline.X0, oy = outline.Y0;
        // Only pixels that the glyph's box can reach, plus one for the filter, are sampled; the
        // rest of the grid keeps the zero it was assigned.
        const int x0 = std::max(0, static_cast<int>(std::floor(g->X0 - ox)) - 1);
        const int x1 = std::min(w, static_cast<int>(std::ceil(g->X1 - ox)) + 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(g->Y0 - oy)) - 1);
        const int y1 = std::min(h, static_cast<int>(std::ceil(g->Y1 - oy)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // At the pixel's centre: between its bitmap's texels, their mean.
                const float u = g->U0 * ftw - static_cast<float>(gx) +
                                (ox + static_cast<float>(x) + 0.5f - g->X0) * su - 0.5f;
                const float v = g->V0 * fth - static_cast<float>(gy) +
                                (oy + static_cast<float>(y) + 0.5f - g->Y0) * sv - 0.5f;
                coverage[static_cast<std::size_t>((y + pad) * cw + x + pad)] =
                    bilinear(glyph, gw, gh, tw, u, v, 1.0f / 255.0f);
            }
        // The copies composed: what each leaves of the background multiplies. A copy's
        // offset is the same for every pixel: its sample's corners and weights are fixed.
        struct Tap {
            std::ptrdiff_t at;
            float w00, w10, w01, w11;
        };
        // Each tap holds an offset into the coverage grid and four bilinear weights, already
        // multiplied by the outline's alpha, so the pixel loop needs no rounding or scaling of its
        // own.
        std::array<Tap, 9> taps{};
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            // Negated, because a copy moved down by d shows at a pixel what the glyph has d above
            // it. For a drop of 4.576 pixels dy is -4.576, fy is -5 and ty is 0.424: the row five
            // above weighs 0.576 and the row four above 0.424, both times 0.75.
            const float dx = -offsets[k].x * j.radius, dy = -offsets[k].y * j.radius;
            const float fx = std::floor(dx), fy = std::floor(dy);
            const float tx = dx - fx, ty = dy - fy;
            taps[k] = {static_cast<std::ptrdiff_t>(fy) * cw + static_cast<std::ptrdiff_t>(fx),
                       (1 - tx) * (1 - ty) * kOutlineAlpha, tx * (1 - ty) * kOutlineAlpha,
                       (1 - tx) * ty * kOutlineAlpha, tx * ty * kOutlineAlpha};
        }
        unsigned char* out = pixels + rect->Y * tw + rect->X;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float* c = coverage.data() + (y + pad) * cw + x + pad;
                // The share of the background still showing. One full copy leaves 0.25 and is
                // stored as 191; two leave 0.25 * 0.25 = 0.0625 and give 239. Overlaps therefore
                // darken as separately blended copies would, without exceeding full cover.
                float clear = 1.0f;
                for (const Tap& t : taps) {
                    const float* q = c + t.at;
                    clear *=
                        1.0f - (q[0] * t.w00 + q[1] * t.w10 + q[cw] * t.w01 + q[cw + 1] * t.w11);
                }
                out[y * tw + x] = static_cast<unsigned char>(
                    std::lround(std::clamp(1.0f - clear, 0.0f, 1.0f) * 255.0f));
            }
    }
    if (std::getenv("PITGOBBLER_RENDER_DEBUG"))
        std::fprintf(
            stderr, "ui: %zu outline glyphs baked in %.1f ms, font atlas %dx%d\n", jobs.size(),
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count(),
            tw, th);
}

// Rewrites text into the codepoints of its baked outline glyphs. It is all or nothing: on the
// first character without an outline it returns false, `out` may hold a partial string, and
// drawText falls back to drawing copies of the whole text.
bool UIPass::outlineText(const ImFont* font, const std::string& text, std::string& out) {
    out.clear();
    const char* s = text.c_str();
    const char* end = s + text.size();
    while (s < end) {
        unsigned int c = 0;
        const int n = ImTextCharFromUtf8(&c, s, end);
        if (n <= 0) return false;
        // Codepoints from 0x10000 up would be cut short by a 16-bit ImWchar and find some other
        // glyph, so they count as missing.
        const ImFontGlyph* g =
            c < 0x10000 ? font->FindGlyphNoFallback(static_cast<ImWchar>(c)) : nullptr;
        // Line breaks, other control characters and blank glyphs are copied as they are, which
        // keeps the outline string's breaks and spacing equal to those of the text.
        if (c < 0x20 || (g && !g->Visible)) {
            out.append(s, static_cast<std::size_t>(n));  // nothing to outline: as it is
        } else {
            if (!g || c > kOutlinedLast ||
                !font->FindGlyphNoFallback(static_cast<ImWchar>(kOutlineBase + c)))
                return false;
            const unsigned o = kOutlineBase + c;  // three bytes of UTF-8
            // Encodes the codepoint as UTF-8: 'A' (0x41) becomes 0xE041 and is written as the
            // bytes EE 81 81.
            out.push_back(static_cast<char>(0xE0 | (o >> 12)));
            out.push_back(static_cast<char>(0x80 | ((o >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (o & 0x3F)));
        }
        s += n;
    }
    return true;
}

// Takes the smallest face of at least 98% of the requested pixels, so a size just above a face
// does not jump to the next: 24.4 still uses a 24-pixel face, while 25 moves on to 36. Sizes
// beyond the largest face use that one, scaled up. The lists must be non-empty, which the
// constructor ensures.
ImFont* UIPass::font(bool bold, float px) const {
    const auto& faces = bold ? bold_ : regular_;
    for (const Face& f : faces)
        if (f.size >= px * 0.98f) return f.font;
    return faces.back().font;
}

// Measures in framebuffer pixels, without wrapping, and picks the face by the same rule as
// drawText, so that text aligned by this size lands where it was computed.
Vec2 UIPass::textSize(const std::string& text, float size, bool bold) const {
    ImFont* f = font(bold, size);
    ImVec2 s = f->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
    return Vec2(s.x, s.y);
}

void UIPass::drawText(ImDrawList* dl, const std::string& text, Vec2 p, float size, bool bold,
                      Color color, bool outline, Color outlineColor) const {
    // The outline also fades with the text, so at zero alpha there is nothing left to draw.
    if (text.empty() || color.a <= 0.0f) return;
    ImFont* f = font(bold, size);
    const char* b = text.c_str();
    const char* e = b + text.size();
    // The scratch string is a shared member that keeps its capacity between calls; its content is
    // valid just until the next outlined text.
    if (outline && outlineText(f, text, outlineScratch_)) {
        // The outline colour's alpha is baked for kOutlineAlpha.
        Color oc = outlineColor;
        oc.a = std::min(1.0f, outlineColor.a / kOutlineAlpha) * color.a;
        const char* ob = outlineScratch_.c_str();
        dl->AddText(f, size, ImVec2(p.x, p.y), toU32(oc), ob, ob + outlineScratch_.size());
    } else if (outline) {
        float r = std::max(1.0f, size * kOutlineRadius);
        Color oc = outlineColor;
        oc.a *= color.a;
        ImU32 o = toU32(oc);
        // A soft drop below and a ring around: readable on any sky or street.
        if (lightOutlines_) {
            // The cheaper form: four copies on the diagonals (45, 135, 225 and 315 degrees) and no
            // drop, which with the face makes five text draws instead of ten.
            for (int i = 0; i < 4; ++i) {
                float a = 0.785398f * static_cast<float>(2 * i + 1);
                dl->AddText(f, size, ImVec2(p.x + std::cos(a) * r, p.y + std::sin(a) * r), o, b, e);
            }
        } else {
            dl->AddText(f, size, ImVec2(p.x, p.y + r * kOutlineDrop), o, b, e);
            for (int i = 0; i < 8; ++i) {
                float a = 0.785398f * static_cast<float>(i);
                dl->AddText(f, size, ImVec2(p.x + std::cos(a) * r, p.y + std::sin(a) * r), o, b, e);
            }
        }
    }
    // The face comes last so that it covers the middle of its outline.
    dl->AddText(f, size, ImVec2(p.x, p.y), toU32(color), b, e);
}

// Turns screen units with y up into framebuffer pixels with y down. With a screen height of 600
// and a ratio of 2, (100, 50) becomes (200, 1100).
Vec2 UIPass::toPixels(Vec2 p) const {
    return Vec2(p.x * ratio_.x, (screenH_ - p.y) * ratio_.y);
}

// Draws each active TextMesh as flat text at its projected position. Since these calls come before
// the widgets and share their draw list, the widgets cover the labels.
void UIPass::drawLabels(Scene& scene, const Camera& camera) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const float h = static_cast<float>(Screen::height());
    const float tanHalf = tanHalfAngle(camera.fieldOfView);
    scene.forEachObject([&](GameObject& o) {
        const TextMesh* t = o.renderParts().label;
        if (!t || t->text.empty() || !o.activeInHierarchy()) return;
        // A label rising out of the pit pops up from the street: below it, the ground
        // would hide it.
        Vec3 wp = o.transform().position();
        wp.y = std::max(wp.y, 0.2f);
        Vec3 sp = camera.drawnScreenPoint(wp);
        // Drops points behind the camera or closer than the near plane, which also keeps the
        // division by depth below away from zero and negative values.
        if (sp.z <= camera.nearClip) return;
        float worldHeight = t->characterSize * o.transform().lossyScale().y;
        // Perspective size: world height times pixels per world unit at that depth. With a height
        // of 1, a screen of 600, tanHalf 0.5 and depth 10 this is 300 / 5 = 60, then times the
        // ratio for framebuffer pixels.
        float px = worldHeight * (h * 0.5f) / (tanHalf * sp.z) * ratio_.y;
        if (px < 2.0f) return;
        // Capped so that a label close to the camera cannot fill the picture; the cap follows the
        // canvas scale as the widgets do.
        px = std::min(px, 64.0f * ratio_.y * CanvasScaler::scale());
        Vec2 size = textSize(t->text, px, true);
        Vec2 c = toPixels(Vec2(sp));
        // A catch at a side or the top of the picture keeps its whole label inside it. The
        // bottom is where the street leaves the picture as the camera moves on: a label
        // there leaves with it instead of piling up along the edge.
        const Vec2 view(static_cast<float>(window_.drawableWidth()),
                        static_cast<float>(window_.drawableHeight()));
        const Vec2 half = size * 0.5f + Vec2(4.0f * ratio_.x, 4.0f * ratio_.y);
        // Skipped when the label is wider than the view: the lower bound would then exceed the
        // upper one, which std::clamp does not allow.
        if (view.x > 2.0f * half.x) c.x = std::clamp(c.x, half.x, view.x - half.x);
        if (c.y - half.y > view.y) return;
        c.y = std::max(c.y, half.y);
        // Score pops: the scored colour ringed in white, readable on asphalt and grass.
        drawText(dl, t->text, c - size * 0.5f, px, true, t->color, true,
                 Color(1.0f, 1.0f, 1.0f, 0.95f));
    });
}

// Draws whatever of image, slider and text the object has, in that order, so a caption lies on top
// of its own panel. An object with an empty rectangle draws nothing, its text included.
void UIPass::drawWidget(ImDrawList* dl, GameObject& obj) {
    ScreenRect r = CanvasScaler::rectOf(obj);
    Vec2 a = toPixels(Vec2(r.min.x, r.max.y));  // top-left in pixels
    Vec2 b = toPixels(Vec2(r.max.x, r.min.y));  // bottom-right
    Vec2 size = b - a;
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    Vec2 centre = (a + b) * 0.5f;
    const float unit = CanvasScaler::scale() * ratio_.y;  // pixels per canvas unit

    auto* button = obj.getComponent<UIButton>();
    if (auto* img = obj.getComponent<UIImage>()) {
        Color c = img->color;
        // A disabled button fades towards grey: a white one becomes 0.55 + 0.2 = 0.75 at 80% of
        // its alpha.
        if (button && !button->interactable) c = Color(Vec3(c) * 0.55f + Vec3(0.2f), c.a * 0.8f);
        // Judged after the dimming above: a disabled circle of alpha 0.6 drops to 0.48 and loses
        // its shadow. The shadow's own alpha follows that of the shape.
        const bool raised = img->shape != UIImage::Shape::Rect && c.a > 0.5f;
        Vec2 drop(0.0f, 3.0f * unit);
        Color dropColor(0.08f, 0.03f, 0.18f, 0.28f * c.a);
        // Fills five corners in the order left, top left, top right, right, bottom. The facets
        // drawn further down address the corners by these indices, so the order matters beyond the
        // winding.
        auto diamondPoints = [&](Vec2 off, ImVec2* pts) {
            // A cut gem: flat crown, pointed base. Clockwise on screen.
            const Vec2 k[5] = {
                {-0.5f, -0.18f}, {-0.26f, -0.48f}, {0.26f, -0.48f}, {0.5f, -0.18f}, {0.0f, 0.5f}};
            for (int i = 0; i < 5; ++i) {
                Vec2 p = centre + off + k[i] * size;
                pts[i] = ImVec2(p.x, p.y);
            }
        };
        // Five points 72 degrees apart, the first straight up, with inner corners 36 degrees to
        // either side at 0.45 of the radius. A star is not convex, so each point is built as two
        // triangles from the centre.
        auto star = [&](Vec2 off, Color col) {
            float ro = std::min(size.x, size.y) * 0.5f, ri = ro * 0.45f;
            Vec2 cc = centre + off;
            for (int i = 0; i < 5; ++i) {
                float a0 = -1.5707963f + 1.2566371f * i;
                Vec2 p0 = cc + Vec2(std::cos(a0), std::sin(a0)) * ro;
                Vec2 pm = cc + Vec2(std::cos(a0 + 0.6283185f), std::sin(a0 + 0.6283185f)) * ri;
                Vec2 pl = cc + Vec2(std::cos(a0 - 0.6283185f), std::sin(a0 - 0.6283185f)) * ri;
                ImU32 u = toU32(col);
                dl->AddTriangleFilled(ImVec2(cc.x, cc.y), ImVec2(pl.x, pl.y), ImVec2(p0.x, p0.y),
                                      u);
                dl->AddTriangleFilled(ImVec2(cc.x, cc.y), ImVec2(p0.x, p0.y), ImVec2(pm.x, pm.y),
                                      u);
            }
        };
        switch (img->shape) {
            case UIImage::Shape::Rect:
                dl->AddRectFilled(ImVec2(a.x, a.y), ImVec2(b.x, b.y), toU32(c));
                break;
            case UIImage::Shape::RoundedRect: {
                // The corner radius is 35% of the shorter side, at most 22 canvas units: at unit 1
                // a 100 x 40 panel gets 14, a 200 x 200 one gets 22 rather than 70.
                float round = std::min(std::min(size.x, size.y) * 0.35f, 22.0f * unit);
                if (button) {
                    // A pressable slab: a darker base under the face.
                    dl->AddRectFilled(ImVec2(a.x, a.y + 5.0f * unit),
                                      ImVec2(b.x, b.y + 5.0f * unit), toU32(shadeOf(c, 0.7f)),
                                      round);
                } else if (raised) {
                    dl->AddRectFilled(ImVec2(a.x + drop.x, a.y + drop.y),
                                      ImVec2(b.x + drop.x, b.y + drop.y), toU32(dropColor), round);
                }
                dl->AddRectFilled(ImVec2(a.x, a.y), ImVec2(b.x, b.y), toU32(c), round);
                break;
            }
            case UIImage::Shape::Circle: {
                // Taking the shorter side keeps the circle round and inside a rectangle that is
                // not square.
                float rad = std::min(size.x, size.y) * 0.5f;
                if (raised)
                    dl->AddCircleFilled(ImVec2(centre.x + drop.x, centre.y + drop.y), rad,
                                        toU32(dropColor), 48);
                dl->AddCircleFilled(ImVec2(centre.x, centre.y), rad, toU32(c), 48);
                break;
            }
            case UIImage::Shape::Diamond: {
                ImVec2 pts[5];
                if (raised) {
                    diamondPoints(drop * 0.6f, pts);
                    dl->AddConvexPolyFilled(pts, 5, toU32(dropColor));
                }
                diamondPoints(Vec2(0.0f), pts);
                dl->AddConvexPolyFilled(pts, 5, toU32(c));
                // Facets: a light crown and a bright glint.
                Color light(glm::min(Vec3(c) * 1.0f + Vec3(0.35f), Vec3(1.0f)), c.a);
                dl->AddTriangleFilled(pts[1], pts[2],
                                      ImVec2((pts[1].x + pts[2].x) * 0.5f, pts[0].y), toU32(light));
                dl->AddTriangleFilled(
                    pts[0], pts[1], ImVec2((pts[0].x + pts[2].x) * 0.5f - size.x * 0.1f, pts[0].y),
                    toU32(light));
                // The lower right facet, darkened to 72%, sets the shaded side against the light
                // crown.
                Color deep(Vec3(c) * 0.72f, c.a);
                dl->AddTriangleFilled(pts[3], pts[4], ImVec2(centre.x + size.x * 0.05f, pts[3].y),
                                      toU32(deep));
                break;
            }
            case UIImage::Shape::Star:
                if (raised) star(drop * 0.6f, dropColor);
                star(Vec2(0.0f), c);
                break;
        }
    }
    if (auto* sl = obj.getComponent<UISlider>()) {
        float round = size.y * 0.5f;
        float pad = std::max(1.5f, size.y * 0.14f);
        dl->AddRectFilled(ImVec2(a.x, a.y), ImVec2(b.x, b.y), toU32(sl->backgroundColor), round);
        float v = std::clamp(sl->value, 0.0f, 1.0f);
        if (v > 0.0f) {
            float inner = size.x - 2.0f * pad;
            // The fill is never narrower than it is tall, so its round ends keep their shape. In a
            // 200 x 20 bar pad is 2.8 and inner 194.4: a value of 0.05 would give 9.7 pixels and
            // is raised to 14.4. A value of zero draws no fill.
            float w = std::max(size.y - 2.0f * pad, inner * v);
            ImVec2 fa(a.x + pad, a.y + pad), fb(a.x + pad + w, b.y - pad);
            dl->AddRectFilled(fa, fb, toU32(sl->fillColor), round - pad);
            // A highlight along the top of the fill.
            Color hi(1.0f, 1.0f, 1.0f, 0.35f * sl->fillColor.a);
            float hh = (fb.y - fa.y) * 0.35f;
            dl->AddRectFilled(ImVec2(fa.x + hh, fa.y + hh * 0.4f),
                              ImVec2(std::max(fa.x + hh, fb.x - hh), fa.y + hh * 1.2f), toU32(hi),
                              hh);
        }
    }
    if (auto* t = obj.getComponent<UIText>()) {
        float px = t->fontSize * unit;
        // Lines are laid out one under another, centred on the rectangle's middle.
        std::vector<std::string> lines;
        std::size_t start = 0;
        // The part after the last line break is added before the loop ends, so empty text yields
        // one empty line and blank lines keep their height.
        while (true) {
            std::size_t nl = t->text.find('\n', start);
            lines.push_back(t->text.substr(start, nl == std::string::npos ? nl : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        // Lines are 1.1 text sizes apart: three lines at 20 pixels take 66, and the first starts
        // 33 above the centre.
        float lineH = px * 1.1f;
        float y = centre.y - lineH * static_cast<float>(lines.size()) * 0.5f;
        for (const std::string& line : lines) {
            Vec2 ts = textSize(line, px, t->bold);
            float x = t->align == UIText::Align::Left    ? a.x
                      : t->align == UIText::Align::Right ? b.x - ts.x
                                                         : centre.x - ts.x * 0.5f;
            drawText(dl, line, Vec2(x, y + (lineH - ts.y) * 0.5f), px, t->bold, t->color,
                     t->outline);
            y += lineH;
        }
    }
}

// Splits marked-up text into runs of one style. Colours and sizes are stacks, bold is a nesting
// count, and each tag that may change the style first flushes the text gathered so far.
// "a<b>b</b>" gives a plain "a" and a bold "b". Unknown or malformed tags stay in the text.
std::vector<UIPass::Run> UIPass::parseRichText(const std::string& text, const Color& base) {
    std::vector<Run> runs;
    // The base entries are never popped, so surplus closing tags are harmless and back() stays
    // valid. A size of 0 stands for the caller's default.
    std::vector<Color> colors{base};
    std::vector<float> sizes{0.0f};
    int bold = 0;
    std::string cur;
    bool newline = false;
    // The line-break mark waits for the next run that has text, so a break followed by a tag is
    // not lost, and several breaks in a row act as one.
    auto flush = [&]() {
        if (!cur.empty()) runs.push_back({cur, colors.back(), sizes.back(), bold > 0, newline});
        if (!cur.empty()) newline = false;
        cur.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == '\n') {
            flush();
            newline = true;
            ++i;
            continue;
        }
        if (ch == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b") {
                    flush();
                    bold = std::max(0, bold - 1);
                } else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    std::string v = tag.substr(6);
                    // Drops the quotes around a value: color="red" is looked up as red.
                    if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
                    known = namedColor(v, c);
                    if (known) {
                        flush();
                        colors.push_back(c);
                    }
                } else if (tag == "/color") {
                    flush();
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    // Text that is not a number reads as 0, and such a tag is then left visible
                    // like any unknown one.
                    float s = std::strtof(tag.c_str() + 5, nullptr);
                    known = s > 0.0f;
                    if (known) {
                        flush();
                        sizes.push_back(s);
                    }
                } else if (tag == "/size") {
                    flush();
                    if (sizes.size() > 1) sizes.pop_back();
                } else if (tag == "i" || tag == "/i") {
                    // Italic tags are accepted and removed, but change nothing: the faces come in
                    // two weights, without a slanted one.
                    flush();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Also reached by a '<' that opened no known tag; just that character is taken, so the
        // following ones are scanned as usual.
        cur.push_back(ch);
        ++i;
    }
    flush();
    return runs;
}

// Sets where the following labels start: area coordinates are screen units with y down, so they
// need scaling but not the flip in toPixels. The backdrop goes into the list at once and therefore
// lies beneath the labels.
void UIPass::beginArea(const GUIRect& r, bool boxStyle) {
    area_ = r;
    inArea_ = true;
    cursorY_ = r.y + 4.0f;
    if (boxStyle) {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        dl->AddRectFilled(ImVec2(r.x * ratio_.x, r.y * ratio_.y),
                          ImVec2((r.x + r.width) * ratio_.x, (r.y + r.height) * ratio_.y),
                          IM_COL32(20, 16, 36, 70), 8.0f * ratio_.y);
    }
}

void UIPass::endArea() {
    inArea_ = false;
}

// Lays the runs out from left to right in screen units and scales them to pixels for drawing. Runs
// on a line share their top edge, and the tallest sets how far the cursor moves down, so the next
// label starts beneath this one.
void UIPass::label(const std::string& richText, const Color& color) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float defaultSize = 14.0f;
    float x0 = (inArea_ ? area_.x + 6.0f : 6.0f);
    float x = x0;
    float lineH = 0.0f;
    if (inArea_) cursorY_ = std::max(cursorY_, area_.y + 4.0f);
    for (const Run& run : parseRichText(richText, color)) {
        if (run.newline) {
            cursorY_ += lineH;
            x = x0;
            lineH = 0.0f;
        }
        float size = (run.size > 0.0f ? run.size : defaultSize);
        float px = size * ratio_.y;
        Vec2 ts = textSize(run.text, px, run.bold);
        drawText(dl, run.text, Vec2(x * ratio_.x, cursorY_ * ratio_.y), px, run.bold, run.color,
                 false);
        // Measured in pixels but advanced in screen units: a run 30 pixels wide at a ratio of 2
        // moves x by 15.
        x += ts.x / ratio_.x;
        lineH = std::max(lineH, ts.y / ratio_.y);
    }
    cursorY_ += lineH;
}

void UIPass::draw(Scene& scene, const Camera* camera) {
    layout(scene, camera);
    submit();
}

// Builds the frame's draw lists and leaves the drawing to submit. The backends' new-frame calls
// come before ImGui's own, which reads the display size and input they prepare.
void UIPass::layout(Scene& scene, const Camera* camera) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The interface is laid out in framebuffer pixels; fonts are baked for that scale.
    io.DisplaySize = ImVec2(static_cast<float>(window_.drawableWidth()),
                            static_cast<float>(window_.drawableHeight()));
    // Replaces what the SDL backend has just set. The positions are already in framebuffer pixels,
    // so a scale other than 1 would apply the pixel ratio a second time when the lists are
    // rendered.
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    ratio_ = Vec2(io.DisplaySize.x / std::max(1, Screen::width()),
                  io.DisplaySize.y / std::max(1, Screen::height()));
    screenH_ = static_cast<float>(Screen::height());
    ImGui::NewFrame();

    // Without a camera there is nothing to project the labels with; widgets and GUI are still
    // drawn.
    if (camera) drawLabels(scene, *camera);
    std::vector<GameObject*> widgets;
    collectWidgets(scene, widgets);
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    for (GameObject* w : widgets) drawWidget(dl, *w);

    GUIBackend* previous = GUI::backend();
    // While the scene's GUI code runs, its calls land in beginArea, endArea and label of this
    // object. The former backend is put back afterwards.
    GUI::setBackend(this);
    scene.runGUI();
    GUI::setBackend(previous);
    // An area that was begun but not ended must not carry over into the next frame.
    inArea_ = false;

    // Closes the lists and prepares the draw data, without issuing GL commands. The data stays
    // valid until the next ImGui::NewFrame.
    ImGui::Render();
    laidOut_ = true;
}

void UIPass::submit() {
    // Each layout is drawn at most once: a call without a new one returns at once and leaves the
    // draw call count as it was.
    if (!laidOut_) return;
    laidOut_ = false;
    ImDrawData* data = ImGui::GetDrawData();
    drawCalls_ = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace pg::render
