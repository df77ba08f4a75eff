// Tests of the rich-text page: sizes in points, tab stops, line ends, line pitch, back style, corner.
#include "ui/fonts.h"
#include "ui/richpage.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

using namespace ui;

namespace {

// Rows and columns of the pixels that match `colour` in the rows [top, bottom).
struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool found() const { return right >= 0; }
    int height() const { return bottom - top + 1; }
};
Ink inkOf(const QImage &image, QRgb colour, int top = 0, int bottom = -1)
{
    Ink ink;
    if (bottom < 0)
        bottom = image.height();
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
                ink.left = ink.found() ? std::min(ink.left, x) : x;
                ink.top = ink.found() ? ink.top : y; // rows run top down
                ink.right = std::max(ink.right, x);
                ink.bottom = y;
            }
    return ink;
}

int pixelsOfPoints(double points)
{
    return int(std::lround(points * logicalDpi() / 72.0));
}

const QString kPage = QStringLiteral(
    "<html><head><style>p { margin: 0; white-space: pre; }</style></head>"
    "<body style=\"font-family: 'ＭＳ Ｐゴシック'; font-size: 10pt; color: #ff0000;\">"
    "<p style=\"font-size: 11pt;\">\u25a0</p>"
    "<p style=\"font-size: 22pt;\">\u25a0</p>"
    "<p style=\"-qt-paragraph-type: empty; font-size: 16pt;\"><br /></p>"
    "<p>\tone tab\t\tand two more tabs, a line far wider than its area, which must not wrap</p>"
    "</body></html>");

} // namespace

class RichPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerFontSubstitutions(); }

    // Sizes, empty lines, tab stops every 720 twips and line ends are the page's own, whatever
    // the area's width; each line is one em of its largest font high.
    void layoutKeepsThePagesOwnLines()
    {
        RichPage page;
        page.setGeometryTwips(0, 0, 1500, 3000); // narrower than the last line
        page.setHtml(kPage);
        page.pageSize(); // lays the page out
        const QTextDocument &doc = page.document();
        QCOMPARE(doc.blockCount(), 4);

        // The pitch from one line's top to the next: one em of the line's largest font.
        const double points[] = {11, 22, 16};
        for (int i = 0; i < 3; ++i) {
            const QTextBlock block = doc.findBlockByNumber(i);
            QCOMPARE(block.layout()->lineCount(), 1);
            const double pitch = doc.documentLayout()->blockBoundingRect(block.next()).top() -
                                 doc.documentLayout()->blockBoundingRect(block).top();
            QCOMPARE(qRound(pitch), pixelsOfPoints(points[i]));
        }
        QCOMPARE(doc.findBlockByNumber(3).layout()->lineCount(), 1); // no wrap in a narrow area
        QCOMPARE(doc.findBlockByNumber(0).begin().fragment().charFormat().fontPointSize(), 11.0);

        const QTextBlock tabs = doc.findBlockByNumber(3);
        const QTextLine line = tabs.layout()->lineAt(0);
        const int stop = toPixels(720);
        QCOMPARE(qRound(line.cursorToX(1)), stop); // "one tab" at the first stop
        const int second = int(tabs.text().indexOf(QStringLiteral("and")));
        QCOMPARE(qRound(line.cursorToX(second)) % stop, 0);
        QVERIFY(line.naturalTextWidth() > page.QWidget::width());
    }

    // Drawn from the area's top-left corner at the page's own sizes; transparent shows the
    // parent's colour, opaque fills with the back colour; nothing is drawn beyond the area.
    void renderingFromTheCornerInEitherBackStyle()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        window.setPalette(palette);
        window.resize(300, 200);
        RichPage page(&window);
        page.setGeometryTwips(150, 150, 3000, 2250);
        page.setHtml(kPage);
        page.setBackStyle(BackStyle::Transparent);

        QImage image = window.grab().toImage();
        const int origin = toPixels(150);
        const int line2 = pixelsOfPoints(11);
        const Ink small = inkOf(image, qRgb(255, 0, 0), origin, origin + line2);
        const Ink large = inkOf(image, qRgb(255, 0, 0), origin + line2, origin + line2 + pixelsOfPoints(22));
        QVERIFY(small.found() && large.found());
        QVERIFY2(small.left - origin <= 2 && small.top - origin <= 4, "the page starts at the area's corner");
        const double ratio = double(large.height()) / small.height();
        QVERIFY2(ratio > 1.7 && ratio < 2.3, qPrintable(QStringLiteral("22 to 11 points: %1").arg(ratio)));
        QCOMPARE(image.pixel(origin + 190, origin + 140) & 0xffffff, 0u); // black behind the text
        const Ink all = inkOf(image, qRgb(255, 0, 0));
        QVERIFY(all.right < origin + page.QWidget::width()); // cut at the area's right edge

        page.setBackColor(common::rgb(255, 224, 192));
        page.setBackStyle(BackStyle::Opaque);
        image = window.grab().toImage();
        QCOMPARE(image.pixel(origin + 190, origin + 140) & 0xffffff, qRgb(255, 224, 192) & 0xffffff);
        QCOMPARE(image.pixel(origin - 1, origin - 1) & 0xffffff, 0u); // the area's own edge
    }

    void aPageThatCannotBeReadIsEmpty()
    {
        RichPage page;
        page.setHtml(kPage);
        QVERIFY(!page.load(QStringLiteral(":/no/such/page.html")));
        QVERIFY(page.document().isEmpty());
    }
};

QTEST_MAIN(RichPageTest)
#include "tst_richpage.moc"
