#include "app/App.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: shared objects stay loaded until the process ends. The GL driver
// keeps state for the life of the process and is unloaded with the last context; once
// unmapped, LeakSanitizer can neither reach that memory nor name its stacks and reports
// it as a leak of an unknown module. (The test binary has the same override.)
extern "C" __attribute__((visibility("default"))) int dlclose(void*) {
    return 0;
}
#endif

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = app::parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return app::run(*options);
}
