#include "platform/files/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace pg::files {

namespace {

namespace fs = std::filesystem;

std::string reason(int err) {
    return std::generic_category().message(err);
}

// The largest suffix tried before giving up on a name.
constexpr int kMaxNumber = 10000;

bool writeAll(int fd, const unsigned char* p, std::size_t n, int& err) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (w == 0) {
            err = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Makes the name change itself durable; a folder that cannot be synced (some file systems
// refuse it) still holds the complete file.
void syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves `from` to `to` unless `to` exists (EEXIST then). Falls back on a hard link where the
// file system has no exclusive rename.
int moveIfFree(const fs::path& from, const fs::path& to) {
#ifdef __EMSCRIPTEN__
    // The page is the only writer of its file system: a look before the rename is enough.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
#endif
}

}  // namespace

std::string numberedName(const std::string& path, int number) {
    if (number <= 1) return path;
    const fs::path p(path);
    fs::path name = p.stem();
    name += "-" + std::to_string(number);
    name += p.extension();
    return (p.parent_path() / name).string();
}

WriteResult writeWholeFile(const std::string& path, const void* data, std::size_t size,
                           IfExists ifExists) {
    WriteResult r;
    r.path = path;
    fs::path target(path);
    if (target.empty() || !target.has_filename()) {
        r.error = "not a file name";
        return r;
    }
    if (ifExists == IfExists::Replace) {
        // Only a regular file is replaced; through a link, the file it names is.
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                r.error = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
                return r;
            }
            std::error_code ec;
            fs::path real = fs::canonical(target, ec);
            if (!ec) target = real;
        }
    }
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    static std::atomic<unsigned> counter{0};
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = dir / ("." + target.filename().string() + ".part-" + std::to_string(::getpid()) +
                      "-" + std::to_string(counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) {
            r.error = "no file can be made in " + dir.string() + " (" + reason(errno) + ")";
            return r;
        }
    }
    int err = 0;
    bool ok = writeAll(fd, static_cast<const unsigned char*>(data), size, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok) {
        if (ifExists == IfExists::Replace) {
            if (::rename(temp.c_str(), target.c_str()) != 0) {
                err = errno;
                ok = false;
            } else {
                r.path = target.string();
            }
        } else {
            err = EEXIST;
            for (int n = 1; n <= kMaxNumber && err == EEXIST; ++n) {
                const std::string name = numberedName(target.string(), n);
                err = moveIfFree(temp, name);
                if (err == 0) r.path = name;
            }
            ok = err == 0;
        }
    }
    if (!ok) {
        ::unlink(temp.c_str());
        r.error = reason(err);
        return r;
    }
    syncFolder(dir);
    r.ok = true;
    return r;
}

}  // namespace pg::files
