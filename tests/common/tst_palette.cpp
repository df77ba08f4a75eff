// Tests of the sixteen numbered colours.
#include "common/palette.h"

#include <QTest>

using namespace common;

// Checks a numbered palette and the text shown for a colour with two data-driven tests. Qt Test
// calls the slot ending in _data first to build a table, then runs the slot of the same name
// without that ending once per row. The rows are the link between the two: QFETCH and QTEST look a
// column up by its name at run time, so a renamed or retyped column must change in both slots.
class PaletteTest final : public QObject {
    Q_OBJECT

private slots:
    void paletteColours_data();
    void paletteColours();
    void colourTexts_data();
    void colourTexts();
};

void PaletteTest::paletteColours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    QTest::newRow("0 black") << 0 << 0 << 0 << 0;
    QTest::newRow("1 blue") << 1 << 0 << 0 << 128;
    QTest::newRow("2 green") << 2 << 0 << 128 << 0;
    QTest::newRow("3 cyan") << 3 << 0 << 128 << 128;
    QTest::newRow("4 red") << 4 << 128 << 0 << 0;
    QTest::newRow("5 magenta") << 5 << 128 << 0 << 128;
    QTest::newRow("6 dark yellow") << 6 << 128 << 128 << 0;
    QTest::newRow("7 light grey") << 7 << 192 << 192 << 192;
    QTest::newRow("8 grey") << 8 << 128 << 128 << 128;
    QTest::newRow("9 light blue") << 9 << 0 << 0 << 255;
    QTest::newRow("10 light green") << 10 << 0 << 255 << 0;
    QTest::newRow("11 light cyan") << 11 << 0 << 255 << 255;
    QTest::newRow("12 light red") << 12 << 255 << 0 << 0;
    QTest::newRow("13 light magenta") << 13 << 255 << 0 << 255;
    QTest::newRow("14 light yellow") << 14 << 255 << 255 << 0;
    QTest::newRow("15 white") << 15 << 255 << 255 << 255;
    // The neighbours of the valid range 0 to 15 give black, as index 0 does, instead of failing.
    QTest::newRow("below range is black") << -1 << 0 << 0 << 0;
    QTest::newRow("above range is black") << 16 << 0 << 0 << 0;
}

void PaletteTest::paletteColours()
{
    QFETCH(int, index);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const ColourValue c = palette(index);
    QCOMPARE(redOf(c), red);
    QCOMPARE(greenOf(c), green);
    QCOMPARE(blueOf(c), blue);
    // Red sits in the lowest byte: light blue (9) is the stored 16711680.
    if (index == 9)
        QCOMPARE(c, ColourValue(16711680));
}

// The name comes first where the colour is one of the sixteen, the hex digits always, red first.
void PaletteTest::colourTexts_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("text");
    // 16711680 is 255 * 65536, so blue fills the third byte and red is 0, yet the text puts blue's
    // FF last.
    QTest::newRow("blue, the stored 16711680") << int(16711680) << QStringLiteral("青 #0000FF");
    QTest::newRow("red, the stored 255") << 255 << QStringLiteral("赤 #FF0000");
    QTest::newRow("navy") << int(rgb(0, 0, 128)) << QStringLiteral("紺 #000080");
    QTest::newRow("black") << 0 << QStringLiteral("黒 #000000");
    QTest::newRow("white") << int(rgb(255, 255, 255)) << QStringLiteral("白 #FFFFFF");
    QTest::newRow("orange: no name") << int(rgb(255, 128, 0)) << QStringLiteral("#FF8000");
    // A name needs an exact match: 254 instead of 255 leaves just the digits.
    QTest::newRow("a shade off blue: no name") << int(rgb(0, 0, 254)) << QStringLiteral("#0000FE");
}

void PaletteTest::colourTexts()
{
    QFETCH(int, colour);
    // QTEST takes the expected value from the named column of the current row.
    QTEST(colourText(ColourValue(colour)), "text");
}

QTEST_GUILESS_MAIN(PaletteTest)
#include "tst_palette.moc"
