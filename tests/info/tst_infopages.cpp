// Tests of the four information pages: kept in the program, their lines, faces, formats and tabs.
#include "info/frm_copy.h"
#include "info/frm_from.h"
#include "info/frm_infome.h"
#include "info/frm_ver.h"
#include "info/pages.h"
#include "ui/fonts.h"
#include "ui/program.h"
#include "ui/units.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using info::Page;

Q_DECLARE_METATYPE(info::Page)

namespace {

// The page area of each window, as the window builds it.
const ui::RichPage &areaOf(Page page)
{
    switch (page) {
    case Page::Version:
        return ui::form<frm_ver>().Document1;
    case Page::Copyright:
        return ui::form<frm_copy>().OLE1;
    case Page::FromTheAuthor:
        return ui::form<frm_from>().OLE1[0];
    case Page::SelfIntroduction:
        break;
    }
    return ui::form<frm_infome>().OLE1;
}

// A line of a page, laid out.
QTextBlock line(const ui::RichPage &area, int number)
{
    area.pageSize(); // lays the page out
    return area.document().findBlockByNumber(number - 1);
}

// x of a character of a line in tab stops (720 twips each).
double tabStopsAt(const QTextBlock &block, int position)
{
    return block.layout()->lineAt(0).cursorToX(position) / ui::toPixels(720);
}

} // namespace

class InfoPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::registerFontSubstitutions(); }

    // Every page is linked into the program, has its lines in its face, and shows the lines it
    // must show inside its area (the copyright page's two empty last lines may lie below it), each
    // line whole inside its window: at 96 DPI, and run again at 144.
    void pagesHaveTheirLinesInTheirAreas_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("linesInside");
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("designWidth"); // of the window's client area, twips
        QTest::newRow("version") << Page::Version << 5 << 5 << QStringLiteral("ＭＳ Ｐゴシック") << 4356.0f;
        QTest::newRow("copyright") << Page::Copyright << 12 << 10 << QStringLiteral("ＭＳ Ｐゴシック")
                                   << 5352.0f;
        QTest::newRow("from the author")
            << Page::FromTheAuthor << 21 << 21 << QStringLiteral("ＭＳ 明朝") << 6156.0f;
        QTest::newRow("self-introduction")
            << Page::SelfIntroduction << 18 << 18 << QStringLiteral("ＭＳ Ｐゴシック") << 5556.0f;
    }
    void pagesHaveTheirLinesInTheirAreas()
    {
        QFETCH(Page, page);
        QFETCH(int, lines);
        QFETCH(int, linesInside);
        QFETCH(QString, face);
        QFETCH(float, designWidth);
        ui::Program program;
        ui::RichPage fromResource;
        QVERIFY(fromResource.load(info::pagePath(page))); // linked in from the static library
        const ui::RichPage &area = areaOf(page);
        QCOMPARE(area.document().blockCount(), lines);
        const QTextBlock last = line(area, linesInside);
        const QRectF lastRect = area.document().documentLayout()->blockBoundingRect(last);
        QVERIFY2(lastRect.bottom() <= area.QWidget::height(),
                 qPrintable(QStringLiteral("line %1 ends at %2 px, the area at %3 px")
                                .arg(linesInside)
                                .arg(lastRect.bottom())
                                .arg(area.QWidget::height())));
        // The window keeps its design width where every line fits it, else widens just enough.
        const QWidget &window = *area.window();
        const int pageLeft = area.mapTo(&window, QPoint(0, 0)).x();
        int widestEnd = 0;
        for (QTextBlock b = area.document().begin(); b.isValid(); b = b.next()) {
            const QTextLine l = b.layout()->lineAt(0);
            widestEnd = std::max(widestEnd, pageLeft + int(std::ceil(l.x() + l.naturalTextWidth())));
        }
        QVERIFY2(widestEnd <= window.width(),
                 qPrintable(QStringLiteral("a line ends at %1 px, the window at %2 px")
                                .arg(widestEnd)
                                .arg(window.width())));
        const int design = ui::toPixels(designWidth);
        QCOMPARE(window.width(), widestEnd <= design ? design : widestEnd + ui::toPixels(60));
        for (QTextBlock b = area.document().begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().trimmed().isEmpty()) // the document's end is a lone space
                    continue;
                // Bold Mincho runs have a face with a real bold ahead of the page's own.
                const QStringList families = it.fragment().charFormat().fontFamilies().toStringList();
                QVERIFY(!families.isEmpty());
                QCOMPARE(families.last(), face);
            }
        }
    }

    // The lines whose words are fixed, as written.
    void fixedLinesAsWritten_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        auto row = [](const char *name, Page page, int line, const char *text) {
            QTest::newRow(name) << page << line << QString::fromUtf8(text);
        };
        row("version 1", Page::Version, 1, "ソミラ");
        row("version 2", Page::Version, 2, "\tfor Win95,NT");
        row("copyright 5", Page::Copyright, 5, "また、このソフトは、フリーウェアですが、");
        row("copyright 8", Page::Copyright, 8, "詳しくは、添付の「Readme.TXT」や");
        row("copyright 9", Page::Copyright, 9, "ポップアップメニューの「作者より」を");
        row("copyright 10", Page::Copyright, 10, "ご覧ください。");
        row("from 1", Page::FromTheAuthor, 1, "作者からのお願い");
        row("from 3", Page::FromTheAuthor, 3, "「ソミラ」をダウンロードしてくださり、");
        row("from 4", Page::FromTheAuthor, 4, "ありがとうございます。");
        row("from 6", Page::FromTheAuthor, 6, "使用法については、同封の「readme.txt」を、");
        row("from 7", Page::FromTheAuthor, 7, "エディタ等で参照してください。");
        row("self 2", Page::SelfIntroduction, 2, "作者の紹介");
        row("self 9", Page::SelfIntroduction, 9, "ソミラの作成環境");
    }
    void fixedLinesAsWritten()
    {
        QFETCH(Page, page);
        QFETCH(int, line);
        QFETCH(QString, text);
        ui::Program program;
        QCOMPARE(::line(areaOf(page), line).text(), text);
    }

    // The runs that carry a size, style or colour of their own, and where they start.
    void runsHaveTheirFormats_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("style"); // b bold, i italic, u underlined
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("tabStop"); // where the run starts; -1 not checked

        const QColor cyan(0, 255, 255), green(0, 255, 0), yellow(255, 255, 0), black(0, 0, 0);
        const QColor red(255, 0, 0), olive(128, 128, 0), blue(0, 0, 255), darkGreen(0, 128, 0);
        const QColor magenta(255, 0, 255), teal(0, 128, 128);
        auto row = [](const char *name, Page page, int line, const QString &text, double points,
                      const char *style, const QColor &colour, double tabStop = -1) {
            QTest::newRow(name) << page << line << text << points << QString::fromLatin1(style) << colour
                                << tabStop;
        };
        row("version 1", Page::Version, 1, QStringLiteral("ソミラ"), 22, "bi", cyan, 0);
        row("version 2", Page::Version, 2, QStringLiteral("for Win95,NT"), 22, "i", cyan, 1);
        row("version 3", Page::Version, 3, QStringLiteral("Version.1.00"), 16, "i", green);
        row("version 5", Page::Version, 5, QStringLiteral("somira@example.jp"), 10, "", yellow, 2);
        row("copyright 2", Page::Copyright, 2, QStringLiteral("ソミラ"), 14, "", black);
        row("copyright 5", Page::Copyright, 5, QStringLiteral("フリーウェア"), 14, "", red);
        row("copyright 6", Page::Copyright, 6, QStringLiteral("使用した"), 14, "u", olive, 0);
        row("copyright 6 blue", Page::Copyright, 6, QStringLiteral("感想"), 14, "u", blue);
        row("copyright 7 bold", Page::Copyright, 7, QStringLiteral("メール"), 14, "bu", olive);
        row("copyright 8", Page::Copyright, 8, QStringLiteral("詳しくは、添付の「Readme.TXT」や"), 14, "",
            black);
        row("from 1", Page::FromTheAuthor, 1, QStringLiteral("作者からのお願い"), 16, "b", blue);
        row("from 3", Page::FromTheAuthor, 3, QStringLiteral("「ソミラ」"), 10, "b", darkGreen, 0);
        row("from 3 rest", Page::FromTheAuthor, 3, QStringLiteral("をダウンロードしてくださり、"), 10, "",
            black);
        row("from 6", Page::FromTheAuthor, 6, QStringLiteral("「readme.txt」"), 10, "", red);
        row("from 10", Page::FromTheAuthor, 10, QStringLiteral("自分のために作り始めたもの"), 10, "u", blue);
        row("from 12", Page::FromTheAuthor, 12, QStringLiteral("ごく簡単な時計"), 10, "", magenta);
        row("from 13", Page::FromTheAuthor, 13, QStringLiteral("うっかり忘れること"), 10, "iu", magenta);
        row("from 14", Page::FromTheAuthor, 14, QStringLiteral("気に入った点や困った点"), 10, "b", teal);
        row("from 16", Page::FromTheAuthor, 16, QStringLiteral("ソミラ"), 10, "b", darkGreen, 0);
        row("from 19", Page::FromTheAuthor, 19, QStringLiteral("とけい番"), 12, "", red);
        row("from 21", Page::FromTheAuthor, 21, QStringLiteral("somira@example.jp"), 12, "", red);
        row("self 2", Page::SelfIntroduction, 2, QStringLiteral("作者の紹介"), 12, "", black, 0);
        row("self 4", Page::SelfIntroduction, 4, QStringLiteral("とけい番"), 12, "b", darkGreen, 3);
        row("self 6", Page::SelfIntroduction, 6, QStringLiteral("http://www.example.jp/somira/"), 12, "",
            blue, 3);
        row("self 7", Page::SelfIntroduction, 7, QStringLiteral("somira@example.jp"), 12, "", red, 3);
        row("self 9", Page::SelfIntroduction, 9, QStringLiteral("ソミラの作成環境"), 12, "", black, 0);
        row("self 11", Page::SelfIntroduction, 11, QStringLiteral("機種"), 9, "", black, 1);
    }
    void runsHaveTheirFormats()
    {
        QFETCH(Page, page);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(double, points);
        QFETCH(QString, style);
        QFETCH(QColor, colour);
        QFETCH(double, tabStop);
        ui::Program program;
        const QTextBlock block = ::line(areaOf(page), line);
        const int at = int(block.text().indexOf(text));
        QVERIFY2(at >= 0, qPrintable(block.text()));
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + at + 1); // the format of the run's first character
        const QTextCharFormat run = cursor.charFormat();
        QCOMPARE(run.fontPointSize(), points);
        QCOMPARE(run.fontWeight() >= QFont::Bold, style.contains(QLatin1Char('b')));
        QCOMPARE(run.fontItalic(), style.contains(QLatin1Char('i')));
        QCOMPARE(run.fontUnderline(), style.contains(QLatin1Char('u')));
        QCOMPARE(run.foreground().color(), colour);
        if (tabStop >= 0)
            QCOMPARE(tabStopsAt(block, at), tabStop);
    }

    // A line is one em high and a Japanese glyph fills its em: an underline stays above the next
    // line's glyphs, with a clear row between them, and whole.
    void underlinesKeepAboveTheNextLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("from 10") << 10 << QStringLiteral("自分のために作り始めたもの") << QColor(0, 0, 255);
        QTest::newRow("from 13") << 13 << QStringLiteral("うっかり忘れること") << QColor(255, 0, 255);
    }
    void underlinesKeepAboveTheNextLine()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        ui::Program program;
        const ui::RichPage &area = areaOf(Page::FromTheAuthor);
        const QTextBlock block = ::line(area, line);
        const int at = int(block.text().indexOf(text));
        QVERIFY(at >= 0);
        const QTextLine laid = block.layout()->lineAt(0);
        // The run's inner columns: an italic run's slant leaves its ends to its neighbours.
        const int left = int(std::ceil(laid.cursorToX(at))) + 2;
        const int right = int(laid.cursorToX(at + int(text.size()))) - 2;
        const QImage image = const_cast<ui::RichPage &>(area).grab().toImage();
        const qreal scale = image.devicePixelRatio(); // rows and columns in the screen's pixels
        const QRectF lines = area.document().documentLayout()->blockBoundingRect(block);
        const QRectF next = area.document().documentLayout()->blockBoundingRect(block.next());
        const auto count = [&](int y, auto inked) {
            int n = 0;
            for (int x = int(left * scale); x < int(right * scale); ++x)
                n += inked(image.pixel(x, y));
            return n;
        };
        const int width = int(right * scale) - int(left * scale);
        const auto isLine = [&](QRgb p) { return QColor(p) == colour; };
        const auto isInk = [](QRgb p) { return qGray(p) < 160; };
        int underline = -1;
        for (int y = int(lines.top() * scale); y < int(next.bottom() * scale); ++y)
            if (count(y, isLine) == width)
                underline = y;
        QVERIFY2(underline >= 0, "no whole underline under the run");
        int nextTop = underline + 1;
        while (nextTop < int(next.bottom() * scale) && count(nextTop, isInk) == 0)
            ++nextTop;
        QVERIFY2(nextTop >= underline + 2,
                 qPrintable(QStringLiteral("the underline at row %1, the next line's ink from row %2")
                                .arg(underline)
                                .arg(nextTop)));
    }

    // Version line 3 starts after fifteen spaces in line 1's size.
    void versionNumberFollowsFifteenLargeSpaces()
    {
        ui::Program program;
        const QTextBlock block = line(ui::form<frm_ver>().Document1, 3);
        QVERIFY(block.text().startsWith(QString(15, QLatin1Char(' ')) + QStringLiteral("Version")));
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + 1);
        QCOMPARE(cursor.charFormat().fontPointSize(), 22.0);
    }

    // Every row of the profile and of the making of the program: labels at the first tab stop,
    // values at the third, remarks at the sixth, whatever the widths of the installed face.
    void selfIntroductionRowsStandAtTheirTabStops()
    {
        ui::Program program;
        const ui::RichPage &area = ui::form<frm_infome>().OLE1;
        const double stops[] = {1, 3, 6};
        int remarks = 0;
        for (int number : {4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18}) {
            const QTextBlock block = line(area, number);
            const QString text = block.text();
            int field = 0;
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] == QLatin1Char('\t') || (i > 0 && text[i - 1] != QLatin1Char('\t')))
                    continue;
                QVERIFY2(field < 3, qPrintable(text));
                QCOMPARE(tabStopsAt(block, i), stops[field]);
                ++field;
            }
            QVERIFY2(field >= 2, qPrintable(text));
            if (field == 3)
                ++remarks;
        }
        QCOMPARE(remarks, 4);
    }
};

QTEST_MAIN(InfoPagesTest)
#include "tst_infopages.moc"
