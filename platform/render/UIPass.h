#pragma once
// The interface pass: floating 3D labels, the canvas widgets and the immediate-mode pass,
// drawn with Dear ImGui's draw lists in window pixels on top of the 3D image. Owns the
// ImGui context and its fonts for its lifetime.
#include <string>
#include <vector>

#include "platform/engine/GUI.h"
#include "platform/engine/Math.h"

struct ImFont;
struct ImDrawList;

namespace pg {
class Scene;
class Camera;
class GameObject;
}  // namespace pg

namespace pg::render {

class Window;

class UIPass : public GUIBackend {
  public:
    // `fontDir` holds Comfortaa-Bold.ttf and Comfortaa-Regular.ttf; without them ImGui's
    // built-in font is used and one line on stderr says so.
    UIPass(Window& window, const std::string& fontDir);
    ~UIPass() override;
    UIPass(const UIPass&) = delete;
    UIPass& operator=(const UIPass&) = delete;

    // Draws the whole interface into the bound default framebuffer: `layout`, then `submit`.
    void draw(Scene& scene, const Camera* camera);
    // Lays the interface out (the scene's GUI behaviours run here) without touching the
    // framebuffer, so that it can be done while the GPU is still busy with the 3D image.
    void layout(Scene& scene, const Camera* camera);
    // Draws what the last `layout` laid out into the bound default framebuffer; nothing
    // when nothing was laid out since the last submit.
    void submit();
    bool usingFallbackFont() const { return fallback_; }
    // Outlined text is drawn over its outline: a ring of eight copies of the text and a drop
    // shadow below, baked into the font atlas once (one glyph each, drawn in one pass). A
    // face without baked outlines (the built-in font) draws the copies; with `light` a ring
    // of four diagonal copies is enough, for the cheapest quality rungs.
    void setLightOutlines(bool light) { lightOutlines_ = light; }
    int lastDrawCalls() const { return drawCalls_; }

    // Immediate-mode pass (GUIBackend).
    void beginArea(const GUIRect& r, bool boxStyle) override;
    void endArea() override;
    void label(const std::string& richText, const Color& color) override;

    // Rich text as runs of one style; exposed for tests.
    struct Run {
        std::string text;
        Color color;
        float size;  // 0: the default size
        bool bold;
        bool newline;  // the run starts a new line
    };
    static std::vector<Run> parseRichText(const std::string& text, const Color& base);

  private:
    ImFont* font(bool bold, float pixelSize) const;
    void drawText(ImDrawList* dl, const std::string& text, Vec2 topLeft, float size, bool bold,
                  Color color, bool outline,
                  Color outlineColor = Color(0.12f, 0.06f, 0.22f, 0.75f)) const;
    Vec2 textSize(const std::string& text, float size, bool bold) const;
    // Adds every face's outline glyphs to the atlas and builds it.
    void bakeOutlines();
    // `text` as the codepoints of its outline glyphs in `font`; false when some character
    // has none.
    static bool outlineText(const ImFont* font, const std::string& text, std::string& out);
    void drawLabels(Scene& scene, const Camera& camera);
    void drawWidget(ImDrawList* dl, GameObject& obj);
    // Window units (origin bottom-left) to framebuffer pixels (origin top-left).
    Vec2 toPixels(Vec2 p) const;

    Window& window_;
    struct Face {
        float size;
        ImFont* font;
    };
    std::vector<Face> bold_, regular_;
    bool fallback_ = false;
    bool lightOutlines_ = false;
    mutable std::string outlineScratch_;
    Vec2 ratio_{1.0f};
    float screenH_ = 0.0f;
    int drawCalls_ = 0;
    bool laidOut_ = false;
    // Immediate-mode area state.
    GUIRect area_{0, 0, 0, 0};
    float cursorY_ = 0.0f;
    bool inArea_ = false;
};

}  // namespace pg::render
