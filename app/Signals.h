#pragma once
// Termination requests (SIGTERM, SIGINT, SIGHUP) as a flag that the frame loops read between
// frames: the frame in progress finishes, the run summaries are printed, and the program
// exits with 128 + the signal's number. A second signal of the same kind ends the program
// at once (the default action), should the orderly end itself hang. A signal that was
// ignored when the program started (nohup's SIGHUP) stays ignored.

namespace app {

class SignalWatch {
  public:
    // Installs the handlers; the destructor puts back the ones found.
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The first signal received since the watch began, or 0.
    static int received();

    // The exit code for a run ended by `signal`.
    static int exitCode(int signal) { return 128 + signal; }
};

}  // namespace app
