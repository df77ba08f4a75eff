// Tests of the window system asked of Qt: X first, Wayland alone when X is missing, the user's choice kept.
#include "desktop/platform.h"
#include "fakes/environmentguard.h"

#include <QTest>

using desktop::Session;

// Checks the choice in two steps: platformList() as a plain function of a Session, then
// choosePlatform(), which reads and writes the real environment. placesWindows() is checked
// separately, from the platform name alone.
class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void platformListFollowsTheSession_data();
    void platformListFollowsTheSession();
    void choosingSetsTheEnvironmentForQt();
    void onlyWaylandKeepsTheProgramFromPlacingWindows_data();
    void onlyWaylandKeepsTheProgramFromPlacingWindows();
};

void PlatformTest::platformListFollowsTheSession_data()
{
    QTest::addColumn<QByteArray>("qtPlatform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("expected"); // empty: the user's choice stays

    QTest::newRow("X session") << QByteArray() << QByteArray(":0") << QByteArray()
                               << QByteArray("xcb;wayland");
    QTest::newRow("Wayland with XWayland: X, where places apply")
        << QByteArray() << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("xcb;wayland");
    QTest::newRow("Wayland without X")
        << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland;xcb");
    QTest::newRow("neither: Qt's defaults are tried in order")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray("xcb;wayland");
    QTest::newRow("the user's choice on X")
        << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland-0") << QByteArray();
    QTest::newRow("the user's choice without any display")
        << QByteArray("offscreen") << QByteArray() << QByteArray() << QByteArray();
}

void PlatformTest::platformListFollowsTheSession()
{
    QFETCH(QByteArray, qtPlatform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, expected);
    // The three Session members are filled by position and share one type, so the compiler would
    // not notice two of them swapped.
    const std::optional<QByteArray> list =
        desktop::platformList(Session{qtPlatform, display, waylandDisplay});
    // A missing list reads as an empty array, which is how the empty expected value stands for it.
    QCOMPARE(list.value_or(QByteArray()), expected);
}

void PlatformTest::choosingSetsTheEnvironmentForQt()
{
    // Named objects, so they live until the slot returns, also when a failed QCOMPARE returns
    // early. The variables belong to the whole process, which later slots share.
    const fakes::EnvironmentGuard platform("QT_QPA_PLATFORM"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-1");
    desktop::choosePlatform();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland;xcb"));

    // An empty QT_QPA_PLATFORM is no choice (Qt ignores it too).
    qputenv("QT_QPA_PLATFORM", "");
    // WAYLAND_DISPLAY is still set from above, so both displays are now present and X must come
    // first. Without the emptied QT_QPA_PLATFORM, the "wayland;xcb" written by the first call
    // would count as a choice and stay.
    qputenv("DISPLAY", ":3");
    desktop::choosePlatform();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb;wayland"));

    // Both displays are still set, so a list would be "xcb;wayland"; the named platform must win
    // over it.
    qputenv("QT_QPA_PLATFORM", "minimal");
    desktop::choosePlatform();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("minimal"));
}

void PlatformTest::onlyWaylandKeepsTheProgramFromPlacingWindows_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("places");
    QTest::newRow("X") << QStringLiteral("xcb") << true;
    QTest::newRow("Wayland") << QStringLiteral("wayland") << false;
    // Comparing with "wayland" alone would miss this name and report that windows can be placed.
    QTest::newRow("Wayland through EGL") << QStringLiteral("wayland-egl") << false;
    QTest::newRow("offscreen, for the tests") << QStringLiteral("offscreen") << true;
}

void PlatformTest::onlyWaylandKeepsTheProgramFromPlacingWindows()
{
    QFETCH(QString, platform);
    QFETCH(bool, places);
    QCOMPARE(desktop::placesWindows(platform), places);
}

// A QCoreApplication loads no platform plugin, so changing QT_QPA_PLATFORM during the run does not
// affect the test program itself.
QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
