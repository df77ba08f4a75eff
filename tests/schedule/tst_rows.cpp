// The schedule rows of the activation layout: each label placed from the ones above it.
#include "schedule/rows.h"

#include <QTest>

using namespace schedule;
class RowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each label below the one above it, from the sizes the labels took for their texts (twips).
    void eachLabelHangsFromTheOnesAboveIt_data()
    {
        QTest::addColumn<float>("titleWidth");
        QTest::addColumn<float>("titleHeight");
        QTest::addColumn<float>("countdownHeight");
        QTest::addColumn<float>("title2Height");
        QTest::addColumn<float>("countdownLeft");
        QTest::addColumn<float>("countdownTop");
        QTest::addColumn<float>("title2Top");
        QTest::addColumn<float>("countdown2Top");
        // lbl_1 at its design place 300, 1680.
        QTest::newRow("design sizes")
            << 480.0f << 180.0f << 228.0f << 180.0f << 585.0f << 1885.0f << 2143.0f << 2343.0f;
        QTest::newRow("a wide title moves the countdowns right")
            << 1500.0f << 180.0f << 228.0f << 180.0f << 1350.0f << 1885.0f << 2143.0f << 2343.0f;
        QTest::newRow("larger font: every row lower")
            << 600.0f << 300.0f << 360.0f << 330.0f << 675.0f << 2005.0f << 2395.0f << 2745.0f;
        QTest::newRow("single precision: quarters of an odd width")
            << 601.0f << 180.0f << 228.0f << 180.0f << 675.75f << 1885.0f << 2143.0f << 2343.0f;
    }
    void eachLabelHangsFromTheOnesAboveIt()
    {
        QFETCH(float, titleWidth);
        QFETCH(float, titleHeight);
        QFETCH(float, countdownHeight);
        QFETCH(float, title2Height);
        const Box title1{300, 1680, titleWidth, titleHeight};
        const Place countdown = firstCountdownPlace(title1);
        QTEST(countdown.left, "countdownLeft");
        QTEST(countdown.top, "countdownTop");
        const Box countdown1{countdown.left, countdown.top, 500, countdownHeight};
        const Place title2 = secondTitlePlace(title1, countdown1);
        QCOMPARE(title2.left, 310.0f);
        QTEST(title2.top, "title2Top");
        const Place countdown2 =
            secondCountdownPlace({title2.left, title2.top, 700, title2Height}, countdown1);
        QCOMPARE(countdown2.left, countdown.left);
        QTEST(countdown2.top, "countdown2Top");
    }

    // The window grows for a larger font, not for a long title: each title counts up to the wider
    // room title's width, in either row, and schedule 1's countdown hangs from the title so counted.
    // Twips, margin 60.
    void rowsNeedTheirCountdownAndTheRoomTitles_data()
    {
        QTest::addColumn<float>("title1");
        QTest::addColumn<float>("title2");
        QTest::addColumn<float>("countdown");
        QTest::addColumn<float>("width");
        // The room titles at 12 points: 1080 and 2040 twips wide.
        QTest::newRow("design: title 2 is the widest") << 1080.0f << 2040.0f << 990.0f << 2410.0f;
        QTest::newRow("long title 1: counted as the wider room title")
            << 4800.0f << 2040.0f << 990.0f << 2805.0f;
        QTest::newRow("long title 2 too") << 4800.0f << 4800.0f << 990.0f << 2805.0f;
        QTest::newRow("short titles count as they are") << 600.0f << 600.0f << 990.0f << 1725.0f;
        QTest::newRow("a wide countdown reaches furthest") << 1080.0f << 2040.0f << 3000.0f << 4095.0f;
    }
    void rowsNeedTheirCountdownAndTheRoomTitles()
    {
        QFETCH(float, title1);
        QFETCH(float, title2);
        QFETCH(float, countdown);
        QTEST(rowsWidth(300, {title1, title2, 1080, 2040, countdown}), "width");
    }

    // In a client area of a given width, each title may take what leaves its own end and schedule
    // 1's countdown inside, 60 twips from the edge; never less than nothing.
    void titlesGiveWayToTheCountdown_data()
    {
        QTest::addColumn<float>("clientWidth");
        QTest::addColumn<float>("countdown");
        QTest::addColumn<float>("title1");
        QTest::addColumn<float>("title2");
        QTest::newRow("the countdown limits title 1") << 3045.0f << 990.0f << 2360.0f << 2675.0f;
        QTest::newRow("a narrow countdown: the edge limits it") << 3045.0f << 150.0f << 2685.0f << 2675.0f;
        QTest::newRow("no room at all") << 300.0f << 990.0f << 0.0f << 0.0f;
    }
    void titlesGiveWayToTheCountdown()
    {
        QFETCH(float, clientWidth);
        QFETCH(float, countdown);
        const TitleLimits limits = titleLimits(300, clientWidth, countdown);
        QTEST(limits.title1, "title1");
        QTEST(limits.title2, "title2");
        // Title 1 at its limit: its countdown ends inside, at the margin at most.
        if (limits.title1 > 0)
            QVERIFY(firstCountdownPlace({300, 0, limits.title1, 0}).left + countdown <= clientWidth - 60);
    }
};

QTEST_APPLESS_MAIN(RowsTest)
#include "tst_rows.moc"
