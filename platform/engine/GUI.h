#pragma once
// Immediate-mode interface pass, drawn on top of everything in screen pixels (origin
// top-left, as immediate-mode interfaces use). Calls are valid only from `onGUI`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
struct CaptureRequest {
    std::string path;
    // A screenshot keeps every earlier file (the name takes "-2", "-3"...); a file the user
    // named is replaced.
    bool keepExisting = false;
    // What the file is, for messages: "capture", "screenshot".
    std::string what = "capture";
};

struct CaptureResult {
    std::uint64_t id = 0;  // the request's ticket
    bool written = false;
    std::string path;   // where it landed, or was meant to
    std::string error;  // why it was not written
};

class ScreenCapture {
  public:
    using Handler = bool (*)(std::uint64_t id, const CaptureRequest& request, void* ctx);
    // Asks for the current frame to be written after this frame's render. Returns the
    // request's ticket, or 0 when nothing can capture here.
    static std::uint64_t request(const CaptureRequest& request);
    static bool captureScreenshot(const std::string& path) { return request({path}) != 0; }
    static void setHandler(Handler h, void* ctx) {
        handler_ = h;
        ctx_ = ctx;
    }

    // For the renderer: writes the encoded image of request `id` safely (no partial file;
    // an existing name kept or replaced as asked), prints one line when it fails, and
    // records the result. `encodeError` non-empty: the image could not be encoded.
    static const CaptureResult& deliver(std::uint64_t id, const CaptureRequest& request,
                                        const std::vector<unsigned char>& png,
                                        const std::string& encodeError = "");
    // The result of request `id` once delivered.
    static std::optional<CaptureResult> result(std::uint64_t id);

  private:
    static inline Handler handler_ = nullptr;
    static inline void* ctx_ = nullptr;
    static inline std::uint64_t lastId_ = 0;
    static inline CaptureResult last_;
};

}  // namespace pg
