// Start-up time of an X program, seen from outside: from just before its exec until its window is
// mapped and shows a drawing (more than one colour; the root is plain black, so an empty window has
// one). Starts the program `runs` times, one after the other, and prints each time and the median.
//   startwatch [--runs N] -- command [args...]
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

// Whether `window` is viewable and its pixels hold more than one value.
bool drawn(xcb_connection_t *c, xcb_window_t window)
{
    const auto attrs =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return false;
    const auto image = reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    if (!image || image->depth < 24)
        return false;
    const int length = xcb_get_image_data_length(image.get()) / 4;
    const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image.get()));
    for (int i = 1; i < length; ++i) {
        if ((pixels[i] & 0xFFFFFF) != (pixels[0] & 0xFFFFFF))
            return true;
    }
    return false;
}

// Runs the command once; the milliseconds until its window was drawn, or a negative value.
double startOnce(xcb_connection_t *c, xcb_window_t root, char **command, double timeoutMs)
{
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    double result = -1;
    xcb_window_t window = XCB_NONE;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (msSince(t0) < timeoutMs) {
        poll(&pfd, 1, 1); // 1 ms steps while the window is not yet drawn
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            // The window manager takes the program's window off the root into its frame.
            if ((e->response_type & 0x7F) == XCB_REPARENT_NOTIFY) {
                const auto *r = reinterpret_cast<xcb_reparent_notify_event_t *>(e);
                if (r->parent != root)
                    window = r->window;
            }
            std::free(e);
        }
        if (window != XCB_NONE && drawn(c, window)) {
            result = msSince(t0);
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "startwatch: %s ended before drawing\n", command[0]);
            return -1;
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
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 20;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc || runs < 1) {
        std::fprintf(stderr, "usage: startwatch [--runs N] -- command [args...]\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startwatch: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double ms = startOnce(c, root, argv + i, 20'000);
        if (ms < 0) {
            std::fprintf(stderr, "startwatch: run %d: no drawn window\n", run + 1);
            return 1;
        }
        std::printf("run %d: %.1f ms\n", run + 1, ms);
        std::fflush(stdout);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("median %.1f ms\n", median);
    xcb_disconnect(c);
    return 0;
}
