#include "platform/engine/GUI.h"

namespace pg {

void GUI::beginArea(const GUIRect& r, bool boxStyle) {
    if (backend_) backend_->beginArea(r, boxStyle);
}
void GUI::endArea() {
    if (backend_) backend_->endArea();
}
void GUI::label(const std::string& richText) {
    if (backend_) backend_->label(richText, color_);
}

bool ScreenCapture::captureScreenshot(const std::string& path) {
    return handler_ ? handler_(path, ctx_) : false;
}

}  // namespace pg
