// Start-up of an X program, seen from outside: from just before its exec until its window is mapped
// and shows a drawing (more than one colour; the root is plain black, so an empty window has one),
// and until it shows the time.
//   startwatch [--runs N] [--first-run K] [--fake-clock LIBFAKETIME] [--watch-seconds S] [--frames]
//              [--save DIR] -- command [args...]
//
// The time: every start runs on a clock of its own (libfaketime preloaded, whole seconds from the
// real one) that reads 12:00:00 of one fixed day at its exec, and the fraction of the real second,
// so that each second of it looks the same in every start. Each start is watched for --watch-seconds
// after its first frame; then one reference start, whose clock reads early enough that it ticks by
// then, gives what the window shows at the end of each of those seconds. A frame shows the time when
// it equals the reference of its second, of the second before (a tick not yet drawn) or of the next
// one (xclock rounds to the nearest second), in the top-left part that both cover (a window that the
// window manager resizes just after its first frame shows the same there). Without --fake-clock only
// the first frame is measured. The starts are spread over the second: one that shows the time only
// at the next second boundary waits as long as it would on average.
//
// For each start: the milliseconds to the first frame and to the time, the program's CPU time then
// (its threads' run time, read just after the frame was seen) and the real time at which it was
// seen, to match with files the program writes; then the medians.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

template<class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template<class T> Reply<T> reply(T *p)
{
    return Reply<T>(p, &std::free);
}

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Run time of all the process's threads so far, in milliseconds (/proc/PID/task/*/schedstat).
double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    unsigned long long ns = 0;
    while (const dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        if (FILE *f = std::fopen((tasks + "/" + e->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long run = 0;
            if (std::fscanf(f, "%llu", &run) == 1)
                ns += run;
            std::fclose(f);
        }
    }
    closedir(dir);
    return double(ns) / 1e6;
}

// The window's pixels (RGB), when it is viewable and shows more than one colour.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    bool operator==(const Image &o) const
    {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
    bool sameWhereBoth(const Image &o) const
    {
        const int w = std::min(width, o.width), h = std::min(height, o.height);
        for (int y = 0; y < h; ++y) {
            const auto row = pixels.begin() + y * width;
            if (!std::equal(row, row + w, o.pixels.begin() + y * o.width))
                return false;
        }
        return true;
    }
};

std::optional<Image> grab(xcb_connection_t *c, xcb_window_t window)
{
    const auto attrs =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    const auto image = reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    if (!image || image->depth < 24)
        return std::nullopt;
    const auto *data = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image.get()));
    const size_t length = size_t(xcb_get_image_data_length(image.get())) / 4;
    if (length < size_t(geometry->width) * geometry->height)
        return std::nullopt;
    Image result{geometry->width, geometry->height,
                 std::vector<uint32_t>(data, data + size_t(geometry->width) * geometry->height)};
    for (uint32_t &px : result.pixels)
        px &= 0xFFFFFF;
    if (std::all_of(result.pixels.begin(), result.pixels.end(),
                    [&](uint32_t px) { return px == result.pixels[0]; }))
        return std::nullopt;
    return result;
}

void save(const Image &image, const std::string &path)
{
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
        for (const uint32_t px : image.pixels) {
            const unsigned char rgb[3] = {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }
}

struct Options {
    const char *fakeClock = nullptr;
    double watchSeconds = 1.5; // after the first frame: a first tick at the next second is seen
    bool listFrames = false;
    const char *saveTo = nullptr; // a folder for the frames and references, as PPM files
    char **command = nullptr;
};

struct Frame {
    double ms;   // since just before exec
    double cpu;  // the program's run time then, ms
    double wall; // CLOCK_REALTIME seconds
    long second; // of the program's clock, 0 being 12:00:00
    Image image;
};

struct Run {
    pid_t pid = 0;
    std::vector<Frame> frames;
    // What was on the screen at the end of each second of the program's clock.
    std::map<long, Image> atEnd;
};

// 12:00:00 of a fixed day, local time.
time_t noon()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Starts the command once, at `phase` of a real second when given, its clock reading second
// `startSecond` (from 12:00:00) at exec; watches it until `watchMs` after its first frame, or
// until its clock reaches second `untilSecond`.
Run startOnce(xcb_connection_t *c, xcb_window_t root, const Options &o, long startSecond,
              std::optional<double> phase, double watchMs, std::optional<long> untilSecond)
{
    Run run;
    if (phase) {
        const double now = wallSeconds();
        usleep(useconds_t(std::fmod(*phase - (now - std::floor(now)) + 1.0, 1.0) * 1e6));
    }
    const double real = wallSeconds();
    const Clock::time_point t0 = Clock::now();
    const double fraction = real - std::floor(real);
    const pid_t pid = fork();
    if (pid == 0) {
        if (o.fakeClock) {
            // Whole seconds from the real clock, so that its seconds begin where the real ones do.
            char offset[32];
            std::snprintf(offset, sizeof offset, "%+ld", long(noon()) + startSecond - long(std::floor(real)));
            const char *preload = std::getenv("LD_PRELOAD");
            const std::string preloads =
                preload && *preload ? std::string(o.fakeClock) + ":" + preload : std::string(o.fakeClock);
            setenv("LD_PRELOAD", preloads.c_str(), 1);
            setenv("FAKETIME", offset, 1);
            setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
            setenv("NO_FAKE_STAT", "1", 1); // faked file times cost fontconfig's many stat() calls 0.3 s
        }
        execvp(o.command[0], o.command);
        std::perror(o.command[0]);
        _exit(127);
    }
    run.pid = pid;
    const auto secondAt = [&](double ms) { return startSecond + long(std::floor(fraction + ms / 1000)); };
    xcb_window_t window = XCB_NONE;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    long second = secondAt(0);
    const double timeoutMs = 120'000;
    while (msSince(t0) < timeoutMs) {
        poll(&pfd, 1, 1); // 1 ms steps
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            // The window manager takes the program's window off the root into its frame.
            if ((e->response_type & 0x7F) == XCB_REPARENT_NOTIFY) {
                const auto *r = reinterpret_cast<xcb_reparent_notify_event_t *>(e);
                if (r->parent != root)
                    window = r->window;
            }
            std::free(e);
        }
        if (const long now = secondAt(msSince(t0)); now != second) {
            // The last frame seen within that second: one grabbed after its end shows the next.
            const auto last = std::find_if(run.frames.rbegin(), run.frames.rend(),
                                           [second](const Frame &f) { return f.second <= second; });
            if (last != run.frames.rend())
                run.atEnd[second] = last->image;
            second = now;
        }
        if (untilSecond ? second > *untilSecond
                        : !run.frames.empty() && msSince(t0) - run.frames.front().ms > watchMs)
            break;
        if (window != XCB_NONE) {
            std::optional<Image> image = grab(c, window);
            const double ms = msSince(t0);
            // Read after the picture: what the program did until it was seen counts to the frame.
            const double cpu = cpuMs(pid);
            if (image && (run.frames.empty() || !(*image == run.frames.back().image)))
                run.frames.push_back({ms, cpu, wallSeconds(), secondAt(ms), std::move(*image)});
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "startwatch: %s ended early\n", o.command[0]);
            return {};
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Let the window manager unframe it and the root repaint before the next start.
    const Clock::time_point gone = Clock::now();
    while (msSince(gone) < 300) {
        poll(&pfd, 1, 10);
        while (xcb_generic_event_t *e = xcb_poll_for_event(c))
            std::free(e);
    }
    return run;
}

// What each of the seconds `from` to `to` of the clock looks like: from a start whose clock reads
// early enough that its first frame comes before them, run until they are over.
std::optional<std::map<long, Image>> reference(xcb_connection_t *c, xcb_window_t root, const Options &o,
                                               long from, long to, double startupMs)
{
    long lead = long(std::ceil(startupMs / 1000)) + 3;
    for (int attempt = 0; attempt < 4; ++attempt, lead *= 2) {
        Run r = startOnce(c, root, o, from - lead, std::nullopt, 0, to);
        if (r.frames.empty())
            return std::nullopt;
        if (r.frames.front().second < from - 1) // ticking since at least a second before
            return std::move(r.atEnd);
        std::fprintf(stderr, "startwatch: the reference started late; again, %ld s earlier\n", lead * 2);
    }
    return std::nullopt;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 20;
    int firstRun = 0; // the phases go on from start K + 1, for starts taken in several calls
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--first-run") == 0 && i + 1 < argc)
            firstRun = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--fake-clock") == 0 && i + 1 < argc)
            o.fakeClock = argv[++i];
        else if (std::strcmp(argv[i], "--watch-seconds") == 0 && i + 1 < argc)
            o.watchSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--frames") == 0)
            o.listFrames = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
            o.saveTo = argv[++i];
        else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc || runs < 1 || firstRun < 0 || o.watchSeconds < 0) {
        std::fprintf(stderr, "usage: startwatch [--runs N] [--first-run K] [--fake-clock LIBFAKETIME] "
                             "[--watch-seconds S] [--frames] [--save DIR] -- command [args...]\n");
        return 2;
    }
    o.command = argv + i;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startwatch: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<Run> starts;
    for (int run = 0; run < runs; ++run) {
        // Phases 0.5, 0.118, 0.736, ...: evenly spread for any number of starts.
        const double phase = std::fmod(0.5 + (firstRun + run) * 0.6180339887, 1.0);
        Run r = startOnce(c, root, o, 0, phase, o.watchSeconds * 1000, std::nullopt);
        if (r.frames.empty()) {
            std::fprintf(stderr, "startwatch: start %d: no drawn window\n", run + 1);
            return 1;
        }
        starts.push_back(std::move(r));
    }
    std::map<long, Image> looks;
    if (o.fakeClock) {
        long last = 0;
        double slowest = 0;
        for (const Run &r : starts) {
            last = std::max(last, r.frames.back().second + 1);
            slowest = std::max(slowest, r.frames.front().ms);
        }
        const auto seconds = reference(c, root, o, -1, last, slowest);
        if (!seconds) {
            std::fprintf(stderr, "startwatch: no reference start\n");
            return 1;
        }
        looks = *seconds;
        if (o.saveTo) {
            for (const auto &[second, image] : looks)
                save(image, std::string(o.saveTo) + "/second" + std::to_string(second) + ".ppm");
        }
    }

    std::vector<double> first, time, cpu;
    for (size_t run = 0; run < starts.size(); ++run) {
        const Run &r = starts[run];
        std::optional<size_t> withTime;
        for (size_t f = 0; f < r.frames.size() && !withTime; ++f) {
            if (o.listFrames)
                std::printf("  frame %.1f ms (second %ld), cpu %.1f ms, %dx%d\n", r.frames[f].ms,
                            r.frames[f].second, r.frames[f].cpu, r.frames[f].image.width,
                            r.frames[f].image.height);
            if (o.saveTo)
                save(r.frames[f].image, std::string(o.saveTo) + "/start" + std::to_string(run + 1) +
                                            "-frame" + std::to_string(f + 1) + ".ppm");
            for (const long s : {r.frames[f].second, r.frames[f].second - 1, r.frames[f].second + 1}) {
                const auto look = looks.find(s);
                if (look != looks.end() && r.frames[f].image.sameWhereBoth(look->second)) {
                    withTime = f;
                    break;
                }
            }
        }
        const Frame &f = r.frames.front();
        std::printf("start %zu: pid %d, first frame %.1f ms (cpu %.1f ms, seen at %.6f)", run + 1, int(r.pid),
                    f.ms, f.cpu, f.wall);
        first.push_back(f.ms);
        if (withTime) {
            const Frame &t = r.frames[*withTime];
            std::printf(", the time %.1f ms (cpu %.1f ms, seen at %.6f), frame %zu, %dx%d", t.ms, t.cpu,
                        t.wall, *withTime + 1, t.image.width, t.image.height);
            time.push_back(t.ms);
            cpu.push_back(t.cpu);
        } else if (o.fakeClock) {
            std::printf(", no frame with the time");
        }
        std::printf("\n");
    }
    std::printf("median first frame %.1f ms\n", median(first));
    if (o.fakeClock) {
        if (time.size() != starts.size()) {
            std::fprintf(stderr, "startwatch: %zu of %zu starts showed no time\n",
                         starts.size() - time.size(), starts.size());
            return 1;
        }
        std::printf("median the time %.1f ms\n", median(time));
        std::printf("median cpu to the time %.1f ms\n", median(cpu));
    }
    xcb_disconnect(c);
    return 0;
}
