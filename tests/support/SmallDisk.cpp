/*
 * Forks a child that mounts a tiny tmpfs, runs the check on it and sends the resulting text back
 * through a pipe. The child's exit status tells the parent how to take that text: 77 means no file
 * system could be made, 0 means the text is the report, and anything else becomes an error
 * message.
 */
#include "tests/support/SmallDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {

namespace {

bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In the child: a private mount namespace (a user namespace first when needed), then the
// tmpfs. False when the machine allows neither.
bool enterSmallDisk(const std::filesystem::path& mountPoint) {
    // Read before unshare, because a new user namespace shows unmapped ids until the maps are
    // written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // An unprivileged process must deny setgroups before it may write gid_map. With uid 1000
        // the uid map is "0 1000 1": root inside is user 1000 outside, for one id.
        if (!writeText("/proc/self/setgroups", "deny") ||
            !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Stops the mount below from propagating out of this namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
}

}  // namespace

std::optional<std::string> onFullDisk(const std::filesystem::path& mountPoint,
                                      const std::function<std::string()>& check) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        if (!enterSmallDisk(mountPoint)) ::_exit(77);
        const std::string report = check();
        const bool sent =
            ::write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    // Ends when the child's write end closes. Draining before waitpid lets a report larger than
    // the pipe's buffer through without deadlock.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the check's process ended badly (status " + std::to_string(status) + ")";
    return report;
}

std::string listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty string.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

}  // namespace testing_support
