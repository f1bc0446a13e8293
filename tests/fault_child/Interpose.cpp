// Stands in front of the C library's calls that change the file system, for
// the child program only (it is linked with its symbols exported, so the
// Qt, libzip and C++ libraries call these too). Each such call is a point at
// which the child can be made to die: KORVANE_KILL_AT=n sends it SIGKILL just
// before the n-th call, so that the n-1 calls before it took effect and the
// n-th did not. KORVANE_TRACE lists the calls on the standard output.

#include "Interpose.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool armed = false;
long calls = 0;
long killAt = 0;
bool trace = false;

template <typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void point(const char *what, const char *path, const char *other = nullptr)
{
    if (!armed)
        return;
    ++calls;
    if (calls == killAt) {
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
    if (trace) {
        ::fprintf(stdout, "appel\t%ld\t%s\t%s%s%s\n", calls, what, path ? path : "", other ? " -> " : "",
                  other ? other : "");
        ::fflush(stdout);
    }
}

bool changes(int flags)
{
    return (flags & (O_CREAT | O_TRUNC | O_WRONLY | O_RDWR)) != 0;
}

bool needsMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

namespace crashpoints {

void arm()
{
    const char *at = ::getenv("KORVANE_KILL_AT");
    killAt = at ? ::atol(at) : 0;
    trace = ::getenv("KORVANE_TRACE") != nullptr;
    calls = 0;
    armed = true;
}

long disarm()
{
    armed = false;
    return calls;
}

} // namespace crashpoints

extern "C" {

int rename(const char *from, const char *to) noexcept
{
    point("rename", from, to);
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept
{
    point("renameat", from, to);
    static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) noexcept
{
    point("renameat2", from, to);
    static const auto next = real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return next(fromDir, from, toDir, to,
                                                                                        flags);
}

int link(const char *from, const char *to) noexcept
{
    point("link", from, to);
    static const auto next = real<int (*)(const char *, const char *)>("link");
    return next(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) noexcept
{
    point("linkat", from, to);
    static const auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char *path) noexcept
{
    point("unlink", path);
    static const auto next = real<int (*)(const char *)>("unlink");
    return next(path);
}

int unlinkat(int dir, const char *path, int flags) noexcept
{
    point("unlinkat", path);
    static const auto next = real<int (*)(int, const char *, int)>("unlinkat");
    return next(dir, path, flags);
}

int remove(const char *path) noexcept
{
    point("remove", path);
    static const auto next = real<int (*)(const char *)>("remove");
    return next(path);
}

int rmdir(const char *path) noexcept
{
    point("rmdir", path);
    static const auto next = real<int (*)(const char *)>("rmdir");
    return next(path);
}

int mkdir(const char *path, mode_t mode) noexcept
{
    point("mkdir", path);
    static const auto next = real<int (*)(const char *, mode_t)>("mkdir");
    return next(path, mode);
}

int mkdirat(int dir, const char *path, mode_t mode) noexcept
{
    point("mkdirat", path);
    static const auto next = real<int (*)(int, const char *, mode_t)>("mkdirat");
    return next(dir, path, mode);
}

int fsync(int fd)
{
    point("fsync", nullptr);
    static const auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

int fdatasync(int fd)
{
    point("fdatasync", nullptr);
    static const auto next = real<int (*)(int)>("fdatasync");
    return next(fd);
}

int mkstemp(char *pattern)
{
    point("mkstemp", pattern);
    static const auto next = real<int (*)(char *)>("mkstemp");
    return next(pattern);
}

int mkostemp(char *pattern, int flags)
{
    point("mkostemp", pattern);
    static const auto next = real<int (*)(char *, int)>("mkostemp");
    return next(pattern, flags);
}

int creat(const char *path, mode_t mode)
{
    point("creat", path);
    static const auto next = real<int (*)(const char *, mode_t)>("creat");
    return next(path, mode);
}

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    if (changes(flags))
        point("open", path);
    static const auto next = real<int (*)(const char *, int, ...)>("open");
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
    if (changes(flags))
        point("open64", path);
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
    if (changes(flags))
        point("openat", path);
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
    if (changes(flags))
        point("openat64", path);
    static const auto next = real<int (*)(int, const char *, int, ...)>("openat64");
    return next(dir, path, flags, mode);
}

} // extern "C"
