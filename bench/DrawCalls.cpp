#include "bench/DrawCalls.h"

namespace bench {

std::optional<double> drawCallsPerFrame(int, std::string& why) {
    why = "the renderer does not expose a 3D-pass draw-call count yet";
    return std::nullopt;
}

}  // namespace bench
