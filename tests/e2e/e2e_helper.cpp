// What the end-to-end scripts cannot do from the shell: hold a local socket open, ask an X
// window to close as its close box would, and see what windows ask of the window manager.
//   e2e_helper hold SOCKET SECONDS [TEXT]  connects (to the abstract name after "@" when SOCKET starts
//                                          with one), sends TEXT (nothing when absent), prints "held",
//                                          then waits up to SECONDS and prints "closed MS" when the
//                                          other end hung up after MS milliseconds, else "open"
//   e2e_helper close WINDOW               sends WM_DELETE_WINDOW to the X window WINDOW (decimal)
//   e2e_helper states SECONDS             prints "watching", then for SECONDS one line
//                                          "WINDOW add|remove|toggle ATOM..." (WINDOW decimal) for each
//                                          _NET_WM_STATE request a window sends to the root window
//   e2e_helper managed MS                 maps a window of its own and exits 0 once a window manager
//                                          has framed it (reparented) within MS milliseconds, else 1
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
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
    socklen_t length = sizeof address;
    // An abstract name: a leading NUL, and its length counted exactly.
    if (path[0] == '@') {
        address.sun_path[0] = '\0';
        length = socklen_t(offsetof(sockaddr_un, sun_path) + std::strlen(path));
    }
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), length) != 0) {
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

// A connection to the display, or nullptr when there is none.
xcb_connection_t *display()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c))
        return c;
    std::fprintf(stderr, "no X display\n");
    xcb_disconnect(c);
    return nullptr;
}

// Hands each event that comes before `deadline` to `handle`, until it returns true (then true).
template<typename Handle>
bool untilEvent(xcb_connection_t *c, std::chrono::steady_clock::time_point deadline, Handle handle)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) < 0)
            return false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const bool done = handle(event);
            std::free(event);
            if (done)
                return true;
        }
        if (xcb_connection_has_error(c))
            return false;
    }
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
    xcb_connection_t *c = display();
    if (!c)
        return 1;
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

std::string atomName(xcb_connection_t *c, xcb_atom_t a)
{
    xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
    std::string name =
        reply ? std::string(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)))
              : std::to_string(a);
    std::free(reply);
    return name;
}

// Listens on the root window as a window manager would, without managing anything.
int watchStates(int seconds)
{
    xcb_connection_t *c = display();
    if (!c)
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Requests go to the root with the structure or substructure mask (the manager's redirect is
    // taken by one client only); either one brings them here.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    std::printf("watching\n");
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    untilEvent(c, deadline, [&](const xcb_generic_event_t *event) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (m->type != state || m->format != 32)
            return false;
        static const char *const actions[] = {"remove", "add", "toggle"};
        const uint32_t action = m->data.data32[0];
        std::string line = std::to_string(m->window) + ' ' + (action < 3 ? actions[action] : "?");
        for (int i = 1; i <= 2; ++i) {
            if (m->data.data32[i] != XCB_ATOM_NONE)
                line += ' ' + atomName(c, m->data.data32[i]);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        return false;
    });
    xcb_disconnect(c);
    return 0;
}

// A window manager that has only just taken the display may still lose a window mapped then: the
// display counts as managed once a window of our own is framed.
int managed(int ms)
{
    xcb_connection_t *c = display();
    if (!c)
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    xcb_map_window(c, window);
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const bool framed = untilEvent(c, deadline, [](const xcb_generic_event_t *event) {
        return (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
    });
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    return framed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hold" && (argc == 4 || argc == 5))
        return hold(argv[2], std::atoi(argv[3]), argc == 5 ? argv[4] : "");
    if (command == "close" && argc == 3)
        return closeWindow(argv[2]);
    if (command == "states" && argc == 3)
        return watchStates(std::atoi(argv[2]));
    if (command == "managed" && argc == 3)
        return managed(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: e2e_helper hold SOCKET SECONDS [TEXT] | close WINDOW | states SECONDS | "
                         "managed MS\n");
    return 2;
}
