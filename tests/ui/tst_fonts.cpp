// Tests of the face substitutions and of fonts built from stored texts.
#include "desktop/fontpages.h"
#include "ui/fonts.h"
#include "ui/label.h"
#include "ui/richpage.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cctype>

#include <sys/mman.h>

using namespace ui;

// Checks that the faces a design names end up drawn by installed Japanese fonts, and that the
// memory pages of those font files can be given back without changing what is drawn. The
// substitutions are registered once, before the first test, and the tests that name a design face
// rely on them. Each function ending in _data fills a table, and the test of the same name runs
// once for each row. Some tests ask Qt which face it matched, others compare grabbed images or
// glyph outlines. Those that depend on particular installed fonts skip themselves where these are
// missing.
class FontsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerFontSubstitutions(); }
    void designFacesResolveToJapaneseFaces_data();
    void designFacesResolveToJapaneseFaces();
    void anyFaceDrawsJapaneseGlyphs_data();
    void anyFaceDrawsJapaneseGlyphs();
    void fractionalPointSizesAreKept();
    void fontFromTexts_data();
    void fontFromTexts();
    void boldMinchoIsARealBoldSerif_data();
    void boldMinchoIsARealBoldSerif();
    void boldMinchoLabelsAndPagesDrawTheRealBold();
    void aCharacterIpaMinchoLacksIsDrawnInTheOtherMincho();
    void fontPagesGivenBackReadAsBefore();
};

// The full-width and Latin spellings of a face must reach the same family, and the P faces must
// reach the proportional IPA family, not the fixed-width one.
void FontsTest::designFacesResolveToJapaneseFaces_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("family");
    QTest::newRow("Mincho, full-width") << QStringLiteral("ＭＳ 明朝") << QStringLiteral("IPAMincho");
    QTest::newRow("Mincho, Latin") << QStringLiteral("MS Mincho") << QStringLiteral("IPAMincho");
    QTest::newRow("P-Mincho") << QStringLiteral("ＭＳ Ｐ明朝") << QStringLiteral("IPAPMincho");
    QTest::newRow("P-Gothic, full-width")
        << QStringLiteral("ＭＳ Ｐゴシック") << QStringLiteral("IPAPGothic");
    QTest::newRow("P-Gothic, Latin") << QStringLiteral("MS PGothic") << QStringLiteral("IPAPGothic");
    QTest::newRow("Gothic") << QStringLiteral("ＭＳ ゴシック") << QStringLiteral("IPAGothic");
    QTest::newRow("Gothic, Latin") << QStringLiteral("MS Gothic") << QStringLiteral("IPAGothic");
}

void FontsTest::designFacesResolveToJapaneseFaces()
{
    QFETCH(QString, face);
    QFETCH(QString, family);
    // fontName() gives the name asked for, while QFontInfo gives the family Qt matched. Checking
    // both shows that the substitution happens at matching time and leaves the stored name alone.
    Label label;
    label.setFontName(face);
    QCOMPARE(label.fontName(), face); // the face keeps the name it was given
    QCOMPARE(QFontInfo(label.font()).family(), family);
}

void FontsTest::anyFaceDrawsJapaneseGlyphs_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("not installed") << QStringLiteral("NoSuchFace");
    QTest::newRow("Latin-only face") << QStringLiteral("DejaVu Sans");
    QTest::newRow("design face") << QStringLiteral("ＭＳ 明朝");
}

void FontsTest::anyFaceDrawsJapaneseGlyphs()
{
    QFETCH(QString, face);
    // Kanji, half-width katakana, a digit and corner brackets are mixed, so a face that covers
    // only part of them must be completed from others.
    const QString text = QStringLiteral("日曜日 ｽｹｼﾞｭｰﾙ 1 「昼食」");
    QTextLayout layout(text, QFont(face, 12));
    // glyphRuns() reports only text that has been placed in a line, so one line is created before
    // asking.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    // The text is split into runs by the font that draws each part, so a failure names the
    // fallback face that lacked the glyph.
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            QVERIFY2(glyph != 0, qPrintable(run.rawFont().familyName())); // 0 is the empty box
            ++glyphs;
        }
    }
    // Every character here is one UTF-16 unit and one glyph, 18 of each. Text with surrogate pairs
    // or combined glyphs would break this equality.
    QCOMPARE(glyphs, text.size());
}

void FontsTest::fractionalPointSizesAreKept()
{
    Label label;
    // A size kept as a whole number would come back as 10 and fail the next line.
    label.setFontSize(10.2f);
    QCOMPARE(label.fontSize(), 10.2f);
    label.setFontSize(0); // refused, as Qt would
    QCOMPARE(label.fontSize(), 10.2f);
}

// The first four columns are the stored texts and the last four the font and flag expected. A text
// that cannot be read leaves the base font's value for that property alone and clears the flag;
// the other texts still count.
void FontsTest::fontFromTexts_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("bold");
    QTest::addColumn<QString>("italic");
    QTest::addColumn<QString>("family");
    QTest::addColumn<float>("points");
    QTest::addColumn<bool>("isBold");
    QTest::addColumn<bool>("isItalic");
    QTest::addColumn<bool>("ok");

    // The base font is "IPAPGothic" 9 pt, bold, not italic.
    const QString mincho = QStringLiteral("ＭＳ 明朝");
    const QString base = QStringLiteral("IPAPGothic");
    // The base is bold, so a plain result shows that the text "false" was applied.
    QTest::newRow("defaults") << mincho << "15"
                              << "false"
                              << "false" << mincho << 15.0f << false << false << true;
    // Truth values are read without regard to case.
    QTest::newRow("fraction, True") << mincho << "16.2"
                                    << "True"
                                    << "TRUE" << mincho << 16.2f << true << true << true;
    // Blanks around the size are ignored. As truth values, 0 is false and -1 is true.
    QTest::newRow("numbers as truth values") << mincho << " 10.5 "
                                             << "0"
                                             << "-1" << mincho << 10.5f << false << true << true;
    // The size falls back to the base's 9 points, yet the italic text beside it is still applied.
    QTest::newRow("size abc") << mincho << "abc"
                              << "false"
                              << "true" << mincho << 9.0f << false << true << false;
    QTest::newRow("size 0") << mincho << "0"
                            << "false"
                            << "false" << mincho << 9.0f << false << false << false;
    QTest::newRow("size negative") << mincho << "-12"
                                   << "false"
                                   << "false" << mincho << 9.0f << false << false << false;
    QTest::newRow("empty size") << mincho << ""
                                << "false"
                                << "false" << mincho << 9.0f << false << false << false;
    // "yes" is no truth value, so bold stays as in the base, true, and only the flag tells that
    // something was wrong.
    QTest::newRow("bold yes") << mincho << "12"
                              << "yes"
                              << "true" << mincho << 12.0f << true << true << false;
    QTest::newRow("empty italic") << mincho << "12"
                                  << "false"
                                  << "" << mincho << 12.0f << false << false << false;
    QTest::newRow("empty face") << ""
                                << "12"
                                << "false"
                                << "false" << base << 12.0f << false << false << false;
    // A face that is not installed is no error: the name is kept and the flag stays true.
    QTest::newRow("unknown face kept") << "NoSuchFace"
                                       << "12"
                                       << "false"
                                       << "false"
                                       << "NoSuchFace" << 12.0f << false << false << true;
}

void FontsTest::fontFromTexts()
{
    QFETCH(QString, face);
    QFETCH(QString, size);
    QFETCH(QString, bold);
    QFETCH(QString, italic);
    QFETCH(QString, family);
    QFETCH(float, points);
    QFETCH(bool, isBold);
    QFETCH(bool, isItalic);
    QFETCH(bool, ok);

    QFont base(QStringLiteral("IPAPGothic"));
    base.setPointSizeF(9);
    base.setBold(true);
    // Starts as the opposite of the expected value, so a call that never sets the flag fails the
    // test.
    bool read = !ok;
    const QFont font = ui::fontFromTexts(base, face, size, bold, italic, &read);
    QCOMPARE(font.family(), family);
    QCOMPARE(float(font.pointSizeF()), points);
    QCOMPARE(font.bold(), isBold);
    QCOMPARE(font.italic(), isItalic);
    QCOMPARE(read, ok);
}

void FontsTest::boldMinchoIsARealBoldSerif_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("drawnBy");
    QTest::addColumn<QString>("style"); // of the face that draws it: "Regular" for a thickened one
    const QString notoSerif = QStringLiteral("Noto Serif CJK JP");
    const QString boldStyle = QStringLiteral("Bold");
    QTest::newRow("bold ＭＳ 明朝") << QStringLiteral("ＭＳ 明朝") << true << notoSerif << boldStyle;
    QTest::newRow("bold MS PMincho") << QStringLiteral("MS PMincho") << true << notoSerif << boldStyle;
    QTest::newRow("bold IPAMincho") << QStringLiteral("IPAMincho") << true << notoSerif << boldStyle;
    QTest::newRow("plain ＭＳ 明朝 stays")
        << QStringLiteral("ＭＳ 明朝") << false << QStringLiteral("IPAMincho") << QStringLiteral("Regular");
    // A Gothic thickened still reads as a Gothic; a face with its own bold keeps it.
    QTest::newRow("bold ＭＳ Ｐゴシック stays") << QStringLiteral("ＭＳ Ｐゴシック") << true
                                                << QStringLiteral("IPAPGothic") << QStringLiteral("Regular");
    QTest::newRow("bold DejaVu Serif stays")
        << QStringLiteral("DejaVu Serif") << true << QStringLiteral("DejaVu Serif") << boldStyle;
}

void FontsTest::boldMinchoIsARealBoldSerif()
{
    QFETCH(QString, face);
    QFETCH(bool, bold);
    QFETCH(QString, drawnBy);
    QFETCH(QString, style);
    if (!QFontDatabase::styles(QStringLiteral("Noto Serif CJK JP")).contains(QStringLiteral("Bold")))
        QSKIP("no bold Noto Serif CJK JP installed");
    QFont font(face, 12);
    font.setBold(bold);
    // drawingFont() may swap the face, and QFontInfo then tells which installed face and style
    // really match. A bold request answered with "Regular" means the strokes are only thickened.
    const QFontInfo drawn(ui::drawingFont(font));
    QCOMPARE(drawn.family(), drawnBy);
    QCOMPARE(drawn.styleName(), style);
}

// What the clock's labels and the from-the-author page draw in bold ＭＳ 明朝 is the bold serif face.
void FontsTest::boldMinchoLabelsAndPagesDrawTheRealBold()
{
    if (!QFontDatabase::styles(QStringLiteral("Noto Serif CJK JP")).contains(QStringLiteral("Bold")))
        QSKIP("no bold Noto Serif CJK JP installed");
    // Draws the same bold text in the given face on the same white ground, so two images differ
    // only if the faces do.
    const auto drawnIn = [](const QString &face) {
        Label label;
        label.setBackColor(common::colours::kWhite);
        label.setFontName(face);
        label.setFontSize(16);
        label.setFontBold(true);
        label.setAutoSize(true);
        label.setText(QStringLiteral("作者からのお願い"));
        return label.grab().toImage();
    };
    const QImage mincho = drawnIn(QStringLiteral("ＭＳ 明朝"));
    // Equal images need equal glyphs and, as the labels size themselves, equal text measurements.
    QCOMPARE(mincho, drawnIn(QStringLiteral("Noto Serif CJK JP")));

    RichPage page;
    page.setHtml(QStringLiteral("<body style=\"font-family: 'ＭＳ 明朝'; font-size: 16pt;\">"
                                "<p><b>作者からのお願い</b>使用法</p></body>"));
    const QTextBlock block = page.document().begin();
    QTextCursor cursor(block);
    // charFormat() describes the character before the cursor, so position 1 reads the first bold
    // one.
    cursor.setPosition(block.position() + 1);
    QCOMPARE(QFontInfo(cursor.charFormat().font()).family(), QStringLiteral("Noto Serif CJK JP"));
    // The bold part is 8 characters long, so position 10 reads the tenth character, the second of
    // the plain part. It must stay in IPA Mincho.
    cursor.setPosition(block.position() + 10);
    QCOMPARE(QFontInfo(cursor.charFormat().font()).family(), QStringLiteral("IPAMincho"));
}

// ㋿ (the Reiwa era, 2019) is newer than IPA Mincho: a ＭＳ 明朝 label takes it from Noto Serif CJK JP,
// the next stand-in, as a label in both faces does, and not from whatever face fontconfig offers
// first for the script (in most locales a Gothic).
void FontsTest::aCharacterIpaMinchoLacksIsDrawnInTheOtherMincho()
{
    const QString text = QStringLiteral("令和 ㋿ 元年");
    const QFont ipaMincho(QStringLiteral("IPAMincho"));
    // If IPA Mincho had the character, no fallback would take place; without the Noto face there
    // would be nothing to compare with.
    if (QRawFont::fromFont(ipaMincho).supportsCharacter(U'㋿') ||
        !QFontDatabase::hasFamily(QStringLiteral("Noto Serif CJK JP")))
        QSKIP("needs IPA Mincho without ㋿ and Noto Serif CJK JP");
    const auto drawnIn = [&](const QFont &font) {
        Label label;
        label.setBackColor(common::colours::kWhite);
        label.setFont(font);
        label.setAutoSize(true);
        label.setText(text);
        return label.grab().toImage();
    };
    QFont design(QStringLiteral("ＭＳ 明朝"), 16);
    QFont bothMinchos(design);
    // The copy keeps the size of 16 points and spells out the order of faces that the design name
    // should lead to.
    bothMinchos.setFamilies({QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")});
    QCOMPARE(drawnIn(design), drawnIn(bothMinchos));
}

namespace {

// Resident kilobytes of this process's mappings of the file `name` (/proc/self/smaps).
int residentKiB(const QByteArray &name)
{
    // When the file cannot be opened the result is -1, which fails both the "above 0" and the
    // "equal to 0" checks of the caller.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // A file may be mapped in several pieces, so their sizes are added up. A line "Rss: 124 kB"
    // adds 124.
    int kib = 0;
    bool inFile = false;
    // Files under /proc report no size, so the text is read whole instead of looping until
    // atEnd().
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        // A mapping starts with its address range in hexadecimal, such as 7f00-7f10. The hyphen is
        // needed too, because detail lines such as "Anonymous:" also begin with a hexadecimal
        // digit.
        if (!line.isEmpty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.contains('-'))
            inFile = line.endsWith(name);
        else if (inFile && line.startsWith("Rss:"))
            kib += line.mid(4).trimmed().split(' ').value(0).toInt();
    }
    return kib;
}

} // namespace

// The pages of the font files, given back once the first frames are drawn, come back from the
// file as they were whenever a glyph needs them again.
void FontsTest::fontPagesGivenBackReadAsBefore()
{
    const QRawFont mincho = QRawFont::fromFont(QFont(QStringLiteral("IPAMincho"), 40));
    // Qt may answer with another face when this one is missing, so the family name is checked as
    // well.
    if (!mincho.isValid() || mincho.familyName() != QStringLiteral("IPAMincho"))
        QSKIP("face not installed");
    const QList<quint32> glyphs = mincho.glyphIndexesForString(QStringLiteral("年月日時間予定"));
    QList<QPainterPath> before;
    for (quint32 g : glyphs)
        before.append(mincho.pathForGlyph(g));
    // Reading the outlines must have brought pages in; otherwise the 0 expected after the release
    // would prove nothing.
    QVERIFY(residentKiB("ipam.ttf") > 0);

    QVERIFY(desktop::releaseFontFilePages() > 0);
    QCOMPARE(residentKiB("ipam.ttf"), 0);
    // The same QRawFont is used on purpose: a font already open must survive the release and give
    // identical outlines.
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        QCOMPARE(mincho.pathForGlyph(glyphs[i]), before[i]);
    QVERIFY(residentKiB("ipam.ttf") > 0); // read again from the file

    // A font mapping this process wrote to keeps its pages: what was written would be lost.
    QTemporaryDir dir;
    QFile copy(dir.filePath(QStringLiteral("written.ttf")));
    // The bytes must reach the file before it is mapped, as touching a mapped page beyond the end
    // of a file raises SIGBUS.
    QVERIFY(copy.open(QIODevice::ReadWrite) && copy.write(QByteArray(8192, 'a')) == 8192 && copy.flush());
    auto *bytes =
        static_cast<char *>(::mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE, copy.handle(), 0));
    // mmap() reports failure as MAP_FAILED, which is not a null pointer.
    QVERIFY(bytes != MAP_FAILED);
    // With MAP_PRIVATE this write gives the process its own copy of the page, while the file still
    // holds 'a'.
    bytes[0] = 'b';
    // Now the mapping is read-only, so its permissions alone no longer show that it was written
    // to.
    QCOMPARE(::mprotect(bytes, 8192, PROT_READ), 0);
    desktop::releaseFontFilePages();
    // An 'a' here would mean the page had been dropped and read again from the file.
    QCOMPARE(bytes[0], 'b');
    ::munmap(bytes, 8192);
}

// Labels need a QApplication, which this main creates. The include below it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
