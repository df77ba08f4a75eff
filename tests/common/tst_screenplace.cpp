// Tests of where a window goes so that it lies whole on a screen.
#include "common/screenplace.h"

#include <QTest>

using namespace common;

namespace {

// A 1280 × 800 screen with a panel of 30 pixels at its bottom, and a 1920 × 1080 one to its right.
const QRect kFirst(0, 0, 1280, 770);
const QRect kSecond(1280, 0, 1920, 1080);

} // namespace

class ScreenPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void keptOnScreen_data();
    void keptOnScreen();
    void fittedOnScreen_data();
    void fittedOnScreen();
};

void ScreenPlaceTest::keptOnScreen_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QPoint>("placed");
    const QList<QRect> one{kFirst};
    const QList<QRect> two{kFirst, kSecond};
    // Whole on a screen: exactly where it was asked to be.
    QTest::newRow("on screen") << one << QRect(100, 80, 300, 240) << QPoint(100, 80);
    QTest::newRow("filling the area") << one << QRect(0, 0, 1280, 770) << QPoint(0, 0);
    QTest::newRow("on the second screen") << two << QRect(2900, 800, 300, 280) << QPoint(2900, 800);
    // Half off: moved just enough.
    QTest::newRow("half off the right") << one << QRect(1100, 100, 300, 240) << QPoint(980, 100);
    QTest::newRow("half off the left") << one << QRect(-150, 100, 300, 240) << QPoint(0, 100);
    QTest::newRow("half off the top") << one << QRect(100, -120, 300, 240) << QPoint(100, 0);
    QTest::newRow("into the panel") << one << QRect(100, 600, 300, 240) << QPoint(100, 530);
    QTest::newRow("off a corner") << one << QRect(1200, 700, 300, 240) << QPoint(980, 530);
    // Wholly off: onto the nearest screen.
    QTest::newRow("far to the right") << one << QRect(3000, 167, 205, 216) << QPoint(1075, 167);
    QTest::newRow("far to the left") << one << QRect(-2000, 100, 300, 240) << QPoint(0, 100);
    QTest::newRow("far above") << one << QRect(100, -900, 300, 240) << QPoint(100, 0);
    QTest::newRow("far below") << one << QRect(100, 2000, 300, 240) << QPoint(100, 530);
    QTest::newRow("far off a corner") << one << QRect(-500, -700, 300, 240) << QPoint(0, 0);
    // The second screen is gone: a place stored on it comes onto the first.
    QTest::newRow("on a gone screen") << one << QRect(2900, 800, 300, 280) << QPoint(980, 490);
    // Across two screens: onto the one it mostly lies on.
    QTest::newRow("mostly on the second") << two << QRect(1200, 100, 300, 240) << QPoint(1280, 100);
    QTest::newRow("mostly on the first") << two << QRect(1100, 100, 300, 240) << QPoint(980, 100);
    QTest::newRow("below the first, beside the second")
        << two << QRect(600, 900, 300, 240) << QPoint(600, 530);
    // Larger than the screen: its top-left corner, so that the title bar can be reached.
    QTest::newRow("larger than the screen") << one << QRect(200, 100, 1500, 900) << QPoint(0, 0);
    QTest::newRow("wider than the screen") << one << QRect(200, 100, 1500, 300) << QPoint(0, 100);
    QTest::newRow("no screen at all") << QList<QRect>{} << QRect(3000, 167, 205, 216) << QPoint(3000, 167);
}

void ScreenPlaceTest::keptOnScreen()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, outer);
    QFETCH(QPoint, placed);
    const QRect result = common::keptOnScreen(outer, areas);
    QCOMPARE(result.topLeft(), placed);
    QCOMPARE(result.size(), outer.size());
}

// As kept on the screen, but no larger than the area it goes to.
void ScreenPlaceTest::fittedOnScreen_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("fitted");
    const QList<QRect> one{kFirst};
    const QList<QRect> two{kFirst, kSecond};
    QTest::newRow("on screen") << one << QRect(100, 80, 300, 240) << QRect(100, 80, 300, 240);
    QTest::newRow("half off: moved only") << one << QRect(1100, 100, 300, 240) << QRect(980, 100, 300, 240);
    QTest::newRow("taller than the screen") << one << QRect(200, 100, 300, 32767) << QRect(200, 0, 300, 770);
    QTest::newRow("larger both ways, far off")
        << one << QRect(-1995, -2459, 32767, 32767) << QRect(0, 0, 1280, 770);
    // The screen it mostly lies on gives the size, though the other is larger.
    QTest::newRow("mostly on the smaller screen")
        << two << QRect(100, 100, 1500, 900) << QRect(0, 0, 1280, 770);
    QTest::newRow("mostly on the larger screen")
        << two << QRect(1000, 100, 2500, 900) << QRect(1280, 100, 1920, 900);
    QTest::newRow("no screen at all") << QList<QRect>{} << QRect(0, 0, 9000, 9000) << QRect(0, 0, 9000, 9000);
}

void ScreenPlaceTest::fittedOnScreen()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, outer);
    QTEST(common::fittedOnScreen(outer, areas), "fitted");
}

QTEST_MAIN(ScreenPlaceTest)
#include "tst_screenplace.moc"
