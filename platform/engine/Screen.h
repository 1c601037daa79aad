#pragma once

namespace pg {

// Size of the screen the camera and the pointer use: the window's, or in headless runs a
// virtual portrait screen (540 x 960 unless configured otherwise).
class Screen {
  public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void setSize(int w, int h) {
        width_ = w;
        height_ = h;
    }

    // The display's current mode (the window's size on a desktop).
    static int displayWidth() { return displayWidth_ > 0 ? displayWidth_ : width_; }
    static int displayHeight() { return displayHeight_ > 0 ? displayHeight_ : height_; }
    static void setDisplaySize(int w, int h) {
        displayWidth_ = w;
        displayHeight_ = h;
    }

    // Resolution the 3D scene renders at; the renderer scales it to the window. 0 means
    // the screen size. It is kept as a fraction of the display size of the moment, so that
    // the 3D image follows a window that is resized later (`renderScaleX/Y`).
    static void setResolution(int w, int h, bool fullScreen) {
        renderWidth_ = w;
        renderHeight_ = h;
        resolutionForWidth_ = displayWidth();
        resolutionForHeight_ = displayHeight();
        fullScreen_ = fullScreen;
    }
    // The render resolution as a fraction of the display size it was set for (1 unset).
    static float renderScaleX() { return scale(renderWidth_, resolutionForWidth_); }
    static float renderScaleY() { return scale(renderHeight_, resolutionForHeight_); }
    static int renderWidth() { return renderWidth_ > 0 ? renderWidth_ : width_; }
    static int renderHeight() { return renderHeight_ > 0 ? renderHeight_ : height_; }
    static bool fullScreen() { return fullScreen_; }

  private:
    static float scale(int size, int of) {
        return size > 0 && of > 0 ? static_cast<float>(size) / static_cast<float>(of) : 1.0f;
    }
    static inline int width_ = 540;
    static inline int height_ = 960;
    static inline int displayWidth_ = 0;
    static inline int displayHeight_ = 0;
    static inline int renderWidth_ = 0;
    static inline int renderHeight_ = 0;
    static inline int resolutionForWidth_ = 0;
    static inline int resolutionForHeight_ = 0;
    static inline bool fullScreen_ = false;
};

}  // namespace pg
