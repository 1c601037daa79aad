#pragma once
// Immediate-mode interface pass, drawn on top of everything in screen pixels (origin
// top-left, as immediate-mode interfaces use). Calls are valid only from `onGUI`.
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace pg {

struct GUIRect {
    float x, y, width, height;
};

class GUIBackend {
public:
    virtual ~GUIBackend() = default;
    virtual void beginArea(const GUIRect& r, bool boxStyle) = 0;
    virtual void endArea() = 0;
    // Rich text: <color=...>, <size=N>, <b> tags are honoured.
    virtual void label(const std::string& richText, const Color& color) = 0;
};

class GUI {
public:
    static void beginArea(const GUIRect& r, bool boxStyle = true);
    static void endArea();
    static void label(const std::string& richText);
    static void setColor(const Color& c) { color_ = c; }
    static Color color() { return color_; }
    static void setRichText(bool on) { richText_ = on; }

    static void setBackend(GUIBackend* b) { backend_ = b; }
    static GUIBackend* backend() { return backend_; }

private:
    static inline GUIBackend* backend_ = nullptr;
    static inline Color color_{1.0f};
    static inline bool richText_ = false;
};

// Screen capture to a PNG file, installed by the renderer. Without one (headless null
// renderer) a capture is reported as not written.
class ScreenCapture {
public:
    using Handler = bool (*)(const std::string& path, void* ctx);
    // Writes the current frame to `path` after this frame's render; returns false when it
    // cannot be requested.
    static bool captureScreenshot(const std::string& path);
    static void setHandler(Handler h, void* ctx) {
        handler_ = h;
        ctx_ = ctx;
    }

private:
    static inline Handler handler_ = nullptr;
    static inline void* ctx_ = nullptr;
};

}  // namespace pg
