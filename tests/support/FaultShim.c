// Preloaded into the game binary by the reliability tests (LD_PRELOAD): it makes one kind
// of system call fail on one file, and can log the calls made on the files under a folder.
// It stands between SQLite and the C library, so it sees what SQLite asks of the system.
//
//   PG_FAULT_PATH   the file (absolute path, as the process names it)
//   PG_FAULT_CALL   open | read | write | lock | sync | unlink | truncate
//   PG_FAULT_AT     the first matching call that fails, counted from 1 (default 1)
//   PG_FAULT_TIMES  how many matching calls in a row fail, 0 for all from PG_FAULT_AT on
//                   (default 1)
//   PG_FAULT_ERRNO  the error those calls give (default EIO)
//   PG_TRACE        a file that receives one line per call, "<call> <path>"...
//   PG_TRACE_UNDER  ...for the paths that start with this prefix
//
// A "lock" call is fcntl with a record lock command; "read" and "write" cover the plain and
// the positioned forms; "sync" covers fsync and fdatasync.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static const char* faultPath;
static const char* faultCall;
static long faultAt = 1, faultTimes = 1;
static int faultErrno = EIO;
static long matched;
static int traceFd = -2;
static const char* traceUnder;

static void setup(void) {
    static int done;
    if (done) return;
    done = 1;
    faultPath = getenv("PG_FAULT_PATH");
    faultCall = getenv("PG_FAULT_CALL");
    if (getenv("PG_FAULT_AT")) faultAt = atol(getenv("PG_FAULT_AT"));
    if (getenv("PG_FAULT_TIMES")) faultTimes = atol(getenv("PG_FAULT_TIMES"));
    if (getenv("PG_FAULT_ERRNO")) faultErrno = atoi(getenv("PG_FAULT_ERRNO"));
    traceUnder = getenv("PG_TRACE_UNDER");
    const char* trace = getenv("PG_TRACE");
    traceFd = trace ? (int)syscall(SYS_openat, AT_FDCWD, trace,
                                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                    : -1;
}

// The definition that comes after this library (the C library, or a sanitizer's wrapper).
#define NEXT(real, name)                   \
    do {                                   \
        void* f_ = dlsym(RTLD_NEXT, name); \
        if (!f_) abort();                  \
        memcpy(&(real), &f_, sizeof f_);   \
    } while (0)

// The path an open descriptor names; "" when it has none.
static void fdPath(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    out[n > 0 ? n : 0] = '\0';
}

static void trace(const char* call, const char* path) {
    if (traceFd < 0 || !traceUnder || strncmp(path, traceUnder, strlen(traceUnder)) != 0) return;
    char line[4200];
    int n = snprintf(line, sizeof line, "%s %s\n", call, path);
    if (n > 0)
        syscall(SYS_write, traceFd, line,
                (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
}

// Whether this call (kind `call` on `path`) is one that fails.
static int fails(const char* call, const char* path) {
    setup();
    trace(call, path);
    if (!faultPath || !faultCall || strcmp(call, faultCall) != 0 || strcmp(path, faultPath) != 0)
        return 0;
    long n = __atomic_add_fetch(&matched, 1, __ATOMIC_SEQ_CST);
    return n >= faultAt && (faultTimes == 0 || n < faultAt + faultTimes);
}

static int failsOnFd(const char* call, int fd) {
    setup();
    if (traceFd < 0 && !faultPath) return 0;
    char path[4096];
    fdPath(fd, path, sizeof path);
    return fails(call, path);
}

int open64(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...);
    if (!real) NEXT(real, "open64");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    setup();
    if (fails("open", path)) {
        errno = faultErrno;
        return -1;
    }
    return real(path, flags, mode);
}

int unlink(const char* path) {
    static int (*real)(const char*);
    if (!real) NEXT(real, "unlink");
    if (fails("unlink", path)) {
        errno = faultErrno;
        return -1;
    }
    return real(path);
}

ssize_t read(int fd, void* buf, size_t n) {
    static ssize_t (*real)(int, void*, size_t);
    if (!real) NEXT(real, "read");
    if (failsOnFd("read", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd, buf, n);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t at) {
    static ssize_t (*real)(int, void*, size_t, off_t);
    if (!real) NEXT(real, "pread64");
    if (failsOnFd("read", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd, buf, n, at);
}

ssize_t write(int fd, const void* buf, size_t n) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) NEXT(real, "write");
    // The standard streams are never the files under test (and stay out of the trace).
    if (fd > 2 && failsOnFd("write", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd, buf, n);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    static ssize_t (*real)(int, const void*, size_t, off_t);
    if (!real) NEXT(real, "pwrite64");
    if (failsOnFd("write", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd, buf, n, at);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) NEXT(real, "fdatasync");
    if (failsOnFd("sync", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) NEXT(real, "fsync");
    if (failsOnFd("sync", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd);
}

int ftruncate64(int fd, off_t size) {
    static int (*real)(int, off_t);
    if (!real) NEXT(real, "ftruncate64");
    if (failsOnFd("truncate", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd, size);
}

int fcntl64(int fd, int cmd, ...) {
    static int (*real)(int, int, ...);
    if (!real) NEXT(real, "fcntl64");
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    const int lock = cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK ||
                     cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK;
    if (lock && failsOnFd("lock", fd)) {
        errno = faultErrno;
        return -1;
    }
    return real(fd, cmd, arg);
}
