/*
 * Passes immediate-mode drawing calls to the installed backend, and turns capture requests into
 * image files. A request gets a ticket and goes to the handler; the encoded image comes back
 * through `deliver`, which writes it and stores the outcome for `result` to look up. Drawing calls
 * without a backend do nothing.
 */
#include "platform/engine/GUI.h"

#include <cstdio>
#include <filesystem>

#include "platform/files/NewFile.h"
#include "platform/files/PageStorage.h"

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

std::uint64_t ScreenCapture::request(const CaptureRequest& request) {
    if (!handler_) return 0;
    // Tickets start at 1, leaving 0 to mean failure. A request the handler refuses still uses up
    // its number.
    const std::uint64_t id = ++lastId_;
    return handler_(id, request, ctx_) ? id : 0;
}

const CaptureResult& ScreenCapture::deliver(std::uint64_t id, const CaptureRequest& request,
                                            const std::vector<unsigned char>& png,
                                            const std::string& encodeError) {
    CaptureResult r;
    r.id = id;
    r.path = request.path;
    if (!encodeError.empty()) {
        r.error = encodeError;
    } else {
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(request.path).parent_path();
        // A bare name such as "shot.png" has no parent folder, so nothing is created and `ec`
        // stays clear.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (ec) {
            r.error = "cannot create its folder (" + ec.message() + ")";
        } else {
            const files::WriteResult w = files::writeWholeFile(
                request.path, png.data(), png.size(),
                request.keepExisting ? files::IfExists::AddNumber : files::IfExists::Replace);
            r.written = w.ok;
            // The written path can differ from the requested one when a number was added.
            r.path = w.path;
            r.error = w.error;
        }
    }
    if (!r.written)
        std::fprintf(stderr, "pitgobbler: cannot write the %s %s: %s; nothing was saved\n",
                     request.what.c_str(), request.path.c_str(), r.error.c_str());
    else
        files::handToPlayer(r.path);  // a page offers it as a download
    last_ = std::move(r);
    return last_;
}

std::optional<CaptureResult> ScreenCapture::result(std::uint64_t id) {
    // Only the latest delivery is kept: once ticket 2 is delivered, asking for ticket 1 gives
    // nothing.
    if (id == 0 || last_.id != id) return std::nullopt;
    return last_;
}

}  // namespace pg
