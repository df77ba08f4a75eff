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
};

QTEST_APPLESS_MAIN(RowsTest)
#include "tst_rows.moc"
