// The window system Qt is asked for, from the session's variables, and what the one it took allows.
#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace desktop {

// The variables that decide it; empty when not set.
struct Session {
    QByteArray qtPlatform;     // QT_QPA_PLATFORM: the user's own choice
    QByteArray display;        // DISPLAY: an X server, also XWayland on a Wayland desktop
    QByteArray waylandDisplay; // WAYLAND_DISPLAY

    static Session fromEnvironment();
};

// The list of platforms for QT_QPA_PLATFORM (Qt tries them in order), or nothing when the user chose
// one. X comes first, since only there are the windows' stored places applied; Wayland serves a
// session without X.
std::optional<QByteArray> platformList(const Session &session);

// Sets QT_QPA_PLATFORM from platformList() for the application about to be made.
void choosePlatform();

// Whether windows go where the program puts them on the platform Qt took (false on Wayland, where
// the compositor places every window).
bool placesWindows(QStringView platformName);

// placesWindows() for the platform the application runs on. Tests may pretend another answer
// (nothing: the real one again).
bool runningPlatformPlacesWindows();
void pretendPlatformPlacesWindows(std::optional<bool> answer);

} // namespace desktop
