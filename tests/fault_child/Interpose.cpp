// Stands in front of the C library's calls that change the file system, for
// the child program only (it is linked with its symbols exported, so the
// Qt, libzip and C++ libraries call these too). Each such call is a point at
// which the child can be made to die: KORVANE_KILL_AT=n sends it SIGKILL just
// before the n-th call, so that the n-1 calls before it took effect and the
// n-th did not. KORVANE_FAIL_AT=n makes the n-th call fail with EIO instead,
// without doing anything. KORVANE_TRACE lists the calls on the standard
// output.

#include "Interpose.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Until arm() sets this, every interposed call goes straight to the next definition uncounted, so
// work done before arming or after disarm() never shifts the numbering.
bool armed = false;
// Number of counted calls since the last arm(); the first counted call is number 1.
long calls = 0;
// Zero disables killing, because calls is at least 1 before any comparison; an unset variable or
// text in which atol finds no number gives that zero.
long killAt = 0;
// Same rule as killAt; when both name the same call, killAt wins because it is checked first.
long failAt = 0;
bool trace = false;

// RTLD_NEXT finds the next definition after this object in the lookup order, so each wrapper
// reaches the library's own function rather than itself.
template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Whether the call must fail.
bool point(const char *what, const char *path, const char *other = nullptr)
{
    // Counts one call and settles it: it never returns for the killAt call, returns true with
    // errno set to EIO for the failAt call, and returns false otherwise so that the caller goes
    // on.
    if (!armed)
        return false;
    ++calls;
    // The kill comes before the trace line, so a killed call is never listed and the last traced
    // line is call killAt-1.
    if (calls == killAt) {
        ::kill(::getpid(), SIGKILL);
        // Loops so that the call can never go on to the real function, whenever the signal is
        // acted on.
        for (;;)
            ::pause();
    }
    // One tab-separated line per call: the counter, the call's name and its path, then " -> " and
    // the second path for calls that take two; a null path prints as nothing.
    if (trace) {
        ::fprintf(stdout, "appel\t%ld\t%s\t%s%s%s\n", calls, what, path ? path : "", other ? " -> " : "",
            other ? other : "");
        ::fflush(stdout);
    }
    // A failing call is traced before it fails and stays counted, so later calls keep their
    // numbers.
    if (calls == failAt) {
        errno = EIO;
        return true;
    }
    return false;
}

// O_RDONLY is zero, so a plain read-only open is never counted; any write, create or truncate flag
// makes the open a point.
bool changes(int flags)
{
    return (flags & (O_CREAT | O_TRUNC | O_WRONLY | O_RDWR)) != 0;
}

// O_TMPFILE shares bits with O_DIRECTORY, so the whole mask is compared; testing one bit would
// take a directory open for a temporary file.
bool needsMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

namespace crashpoints {

// Reads the settings afresh and restarts the count at zero, so each arm() begins a new numbering.
void arm()
{
    const char *at = ::getenv("KORVANE_KILL_AT");
    killAt = at ? ::atol(at) : 0;
    const char *fail = ::getenv("KORVANE_FAIL_AT");
    failAt = fail ? ::atol(fail) : 0;
    trace = ::getenv("KORVANE_TRACE") != nullptr;
    calls = 0;
    armed = true;
}

// Returns the count without resetting it; after a run with no kill set, that count n is the
// largest KORVANE_KILL_AT that still takes effect.
long disarm()
{
    armed = false;
    return calls;
}

} // namespace crashpoints

extern "C" {

int rename(const char *from, const char *to) noexcept
{
    // The point is checked before the real function is even looked up, so a failed or killed call
    // leaves the file system untouched; every wrapper below follows this order.
    if (point("rename", from, to))
        return -1;
    // Resolved on the first call that gets past the point, then reused by every later call.
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept
{
    if (point("renameat", from, to))
        return -1;
    static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) noexcept
{
    if (point("renameat2", from, to))
        return -1;
    static const auto next = real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to) noexcept
{
    if (point("link", from, to))
        return -1;
    static const auto next = real<int (*)(const char *, const char *)>("link");
    return next(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) noexcept
{
    if (point("linkat", from, to))
        return -1;
    static const auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char *path) noexcept
{
    if (point("unlink", path))
        return -1;
    static const auto next = real<int (*)(const char *)>("unlink");
    return next(path);
}

int unlinkat(int dir, const char *path, int flags) noexcept
{
    if (point("unlinkat", path))
        return -1;
    static const auto next = real<int (*)(int, const char *, int)>("unlinkat");
    return next(dir, path, flags);
}

int remove(const char *path) noexcept
{
    if (point("remove", path))
        return -1;
    static const auto next = real<int (*)(const char *)>("remove");
    return next(path);
}

int rmdir(const char *path) noexcept
{
    if (point("rmdir", path))
        return -1;
    static const auto next = real<int (*)(const char *)>("rmdir");
    return next(path);
}

int mkdir(const char *path, mode_t mode) noexcept
{
    if (point("mkdir", path))
        return -1;
    static const auto next = real<int (*)(const char *, mode_t)>("mkdir");
    return next(path, mode);
}

int mkdirat(int dir, const char *path, mode_t mode) noexcept
{
    if (point("mkdirat", path))
        return -1;
    static const auto next = real<int (*)(int, const char *, mode_t)>("mkdirat");
    return next(dir, path, mode);
}

int fsync(int fd)
{
    // Calls on a descriptor have no path, so their trace line shows an empty one.
    if (point("fsync", nullptr))
        return -1;
    static const auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

int syncfs(int fd)
{
    if (point("syncfs", nullptr))
        return -1;
    static const auto next = real<int (*)(int)>("syncfs");
    return next(fd);
}

int fdatasync(int fd)
{
    if (point("fdatasync", nullptr))
        return -1;
    static const auto next = real<int (*)(int)>("fdatasync");
    return next(fd);
}

int mkstemp(char *pattern)
{
    if (point("mkstemp", pattern))
        return -1;
    static const auto next = real<int (*)(char *)>("mkstemp");
    return next(pattern);
}

int mkostemp(char *pattern, int flags)
{
    if (point("mkostemp", pattern))
        return -1;
    static const auto next = real<int (*)(char *, int)>("mkostemp");
    return next(pattern, flags);
}

int creat(const char *path, mode_t mode)
{
    if (point("creat", path))
        return -1;
    static const auto next = real<int (*)(const char *, mode_t)>("creat");
    return next(path, mode);
}

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    // The mode is read only when the flags say the caller passed one; reading an absent variadic
    // argument would be undefined.
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        // A mode_t passed through "..." arrives promoted to int, so it is read as int.
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    // The flags are tested first, so opens that change nothing skip point() and use up no number.
    if (changes(flags) && point("open", path))
        return -1;
    static const auto next = real<int (*)(const char *, int, ...)>("open");
    // When no mode was passed, zero is forwarded in its place.
    return next(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (changes(flags) && point("open64", path))
        return -1;
    static const auto next = real<int (*)(const char *, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (changes(flags) && point("openat", path))
        return -1;
    static const auto next = real<int (*)(int, const char *, int, ...)>("openat");
    return next(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (changes(flags) && point("openat64", path))
        return -1;
    static const auto next = real<int (*)(int, const char *, int, ...)>("openat64");
    return next(dir, path, flags, mode);
}

} // extern "C"
