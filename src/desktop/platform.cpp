// The choice of Qt's platform plug-in and what it means for window places.
#include "desktop/platform.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace desktop {

Session Session::fromEnvironment()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
}

std::optional<QByteArray> platformList(const Session &session)
{
    if (!session.qtPlatform.isEmpty())
        return std::nullopt;
    // A session with Wayland alone: asking X first would only print Qt's failure to reach it.
    if (session.display.isEmpty() && !session.waylandDisplay.isEmpty())
        return QByteArrayLiteral("wayland;xcb");
    return QByteArrayLiteral("xcb;wayland");
}

void choosePlatform()
{
    if (const std::optional<QByteArray> list = platformList(Session::fromEnvironment()))
        qputenv("QT_QPA_PLATFORM", *list);
}

bool placesWindows(QStringView platformName)
{
    return !platformName.startsWith(u"wayland");
}

namespace {
std::optional<bool> pretended;
}

bool runningPlatformPlacesWindows()
{
    return pretended.value_or(placesWindows(QGuiApplication::platformName()));
}

void pretendPlatformPlacesWindows(std::optional<bool> answer)
{
    pretended = answer;
}

} // namespace desktop
