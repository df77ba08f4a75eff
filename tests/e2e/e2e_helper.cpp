// What the end-to-end scripts cannot do from the shell: hold a local socket open, and ask an X
// window to close as its close box would.
//   e2e_helper hold SOCKET SECONDS [TEXT]  connects, sends TEXT (nothing when absent), prints "held",
//                                          then waits up to SECONDS and prints "closed MS" when the
//                                          other end hung up after MS milliseconds, else "open"
//   e2e_helper close WINDOW               sends WM_DELETE_WINDOW to the X window WINDOW (decimal)
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int hold(const char *path, int seconds, const char *text)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("connect");
        return 1;
    }
    const size_t size = std::strlen(text);
    if (size > 0 && ::write(fd, text, size) != ssize_t(size)) {
        std::perror("write");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::seconds(seconds);
    char buffer[256];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        if (::read(fd, buffer, sizeof buffer) <= 0) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            std::printf("closed %lld\n", static_cast<long long>(ms.count()));
            return 0;
        }
    }
    std::printf("open\n");
    return 0;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

int closeWindow(const char *window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(std::stoul(window));
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    // A busy server that sees the hang-up before it has read the request drops the request: a round
    // trip makes sure the event went out before this connection ends.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hold" && (argc == 4 || argc == 5))
        return hold(argv[2], std::atoi(argv[3]), argc == 5 ? argv[4] : "");
    if (command == "close" && argc == 3)
        return closeWindow(argv[2]);
    std::fprintf(stderr, "usage: e2e_helper hold SOCKET SECONDS [TEXT] | close WINDOW\n");
    return 2;
}
