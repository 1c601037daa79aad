#include "app/App.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = app::parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return app::run(*options);
}
