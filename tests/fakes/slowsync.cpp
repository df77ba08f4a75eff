// Loaded with LD_PRELOAD, a disk slow to sync data: fdatasync() of a file under SOMIRA_SLOW_SYNC_UNDER
// takes SOMIRA_SLOW_SYNC_MS milliseconds longer.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void waitAsTheDiskWould(int fd)
{
    const char *under = std::getenv("SOMIRA_SLOW_SYNC_UNDER");
    const char *ms = std::getenv("SOMIRA_SLOW_SYNC_MS");
    char link[64];
    char path[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (!under || !ms || readlink(link, path, sizeof path - 1) < 0 ||
        std::strncmp(path, under, std::strlen(under)))
        return;
    const long wait = std::atol(ms);
    timespec left{wait / 1000, (wait % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0) {
    }
}

template<class Fn> Fn next(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    waitAsTheDiskWould(fd);
    return real(fd);
}
