/*
 * Records the first termination signal in a process-wide flag, which received() reads. The
 * constructor saves each handler it replaces and the destructor restores it; since that storage is
 * shared, two watches must not overlap.
 */
#include "app/Signals.h"

#include <signal.h>

#include <csignal>

namespace app {

namespace {

constexpr int kWatched[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCount = static_cast<int>(sizeof kWatched / sizeof kWatched[0]);

volatile std::sig_atomic_t gReceived = 0;
struct sigaction gPrevious[kCount];
bool gInstalled[kCount] = {};

extern "C" void onTerminationSignal(int signal) {
    // A later signal of another kind leaves the first number in place, so the exit code names the
    // first.
    if (gReceived == 0) gReceived = signal;
}

}  // namespace

SignalWatch::SignalWatch() {
    gReceived = 0;
    for (int i = 0; i < kCount; ++i) {
        struct sigaction old {};
        // A null new action only queries the current one, so an ignored signal is left untouched.
        if (::sigaction(kWatched[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = onTerminationSignal;
        ::sigemptyset(&sa.sa_mask);
        // Interrupted reads and writes (the store's) carry on; the loop looks at the flag.
        sa.sa_flags = SA_RESTART | SA_RESETHAND;
        gInstalled[i] = ::sigaction(kWatched[i], &sa, &gPrevious[i]) == 0;
    }
}

SignalWatch::~SignalWatch() {
    for (int i = 0; i < kCount; ++i)
        if (gInstalled[i]) ::sigaction(kWatched[i], &gPrevious[i], nullptr);
    for (bool& b : gInstalled) b = false;
}

int SignalWatch::received() {
    return gReceived;
}

}  // namespace app
