// Tests of the controls in twips: geometry, labels, shapes, option groups, combo boxes, Enter.
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/fonts.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/glyphtable.h"
#include "ui/label.h"
#include "ui/optionbutton.h"
#include "ui/program.h"
#include "ui/scrollbar.h"
#include "ui/shape.h"
#include "ui/textbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace ui;
using namespace Qt::StringLiterals;

namespace {

// Counts the paint and resize events a widget receives.
class EventCounter final : public QObject {
public:
    // Watches without owning: the counter is declared after its widget in each test, so it is
    // destroyed first, and Qt drops a destroyed event filter by itself. Counting starts here, so
    // paints from the first show are included until reset() is called.
    explicit EventCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;
    int resizes = 0;
    void reset() { paints = resizes = 0; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        else if (event->type() == QEvent::Resize)
            ++resizes;
        // Returning false lets the event go on to the widget. True would swallow it: the widget
        // would never paint, and what the tests compare would change because it is being counted.
        return false;
    }
};

// Counts the presses that end at the window itself. A press reaches it when no child lies under
// the pointer, when the child there lets mouse events through, or when that child ignores the
// press and Qt hands it on to the parent.
class PressWindow final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// Pixels of the label's text ink (darker than mid grey) in the rows [top, bottom).
std::pair<int, int> inkColumns(const QImage &image, int top, int bottom)
{
    // Starting from the impossible values width and -1 lets the first inked pixel set both ends.
    // Rows without ink return {width, -1}, a right end left of the left end, so their width comes
    // out negative rather than as a false narrow column.
    int left = image.width();
    int right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// A text shaped and laid out on one line by Qt alone, with its glyphs as one line of one font.
struct Shaped {
    // Empty when glyphLineOf() cannot give the line as one run of glyphs in one font, so the tests
    // check it before they read indexes or places.
    std::optional<GlyphLine> glyphs;
    qreal width = 0;
};
// The reference for the glyph table: nothing here goes through it. The device matters because a
// font sized in points gets its pixel size from the device's DPI, so the same text and font give
// other places on another screen.
Shaped shaped(const QString &text, const QFont &font, QPaintDevice *device)
{
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6); // all of it on one line
    layout.endLayout();
    // The line only refers to the layout, which is local, so glyphs and advance are both read out
    // before the function returns.
    return {glyphLineOf(line), line.horizontalAdvance()};
}

// Every place exactly equal, not QPointF's near enough.
bool samePlaces(const QList<QPointF> &a, const QList<QPointF> &b)
{
    // The sizes are compared first because std::equal() is given no end for b: with a longer than
    // b it would read past b's last element.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), ui::samePlace);
}

// A window with the clock's kinds of controls, drawn by the window in one pass or each by itself.
class Face final : public Form {
public:
    // The controls are members with this window as parent, so they already exist when this body
    // runs, and they are destroyed before the Form base, which therefore never deletes them as
    // children. Their order of declaration is their first stacking order: framed is lowest, hidden
    // on top, and over covers under.
    explicit Face(bool onePass)
    {
        setGeometry(40, 40, 240, 120);
        for (Label *l : {&framed, &plain, &clear}) {
            l->setFontName(QStringLiteral("IPAMincho"));
            l->setFontSize(12);
            l->setAutoSize(true);
        }
        framed.setBorder(true);
        framed.setBackColor(common::colours::kLightYellow);
        framed.move(120, 90); // twips
        framed.setText(QStringLiteral("09:07:58 (PM)"));
        plain.move(120, 600);
        plain.setText(QStringLiteral("1997年02月05日"));
        clear.setBackStyle(BackStyle::Transparent);
        clear.setBorder(true);
        clear.move(2100, 600);
        clear.setText(QStringLiteral("03:44:58"));
        for (Shape *s : {&under, &over}) {
            s->setBackStyle(BackStyle::Opaque);
            s->setBackColor(common::colours::kWhite);
            // At 15 twips a pixel the gauge stands at 8,90 and is 200 x 11 pixels. Both shapes get
            // the same place here; over is then cut to 2100 twips, 140 pixels, so under shows as
            // the empty rest of the bar.
            s->setGeometryTwips(120, 1350, 3000, 165);
        }
        over.setBackColor(common::colours::kPureBlue);
        over.setWidth(2100);
        hidden.setGeometryTwips(2400, 90, 900, 300);
        hidden.setText(QStringLiteral("12:42:00"));
        hidden.hide();
        // With false nothing is registered with the window and each control paints itself. That
        // window is the reference the one-pass window is compared with, so everything above this
        // line must be the same for both.
        if (onePass)
            drawControlsInOnePass({&framed, &plain, &clear, &under, &over, &hidden});
    }
    // Counts the releases that the form sees as its own; a click that a label keeps does not raise
    // it.
    void Form_MouseUp(int, int, float, float) override { ++mouseUps; }

    Label framed{this}, plain{this}, clear{this};
    Shape under{this}, over{this};
    Label hidden{this};
    int mouseUps = 0;
};

// Takes what stands on the screen after the partial repaints. A widget's own grab() would paint
// everything afresh and so hide an area that a change forgot to update. The fixed format makes two
// grabs comparable pixel by pixel.
QImage onScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Uses the same threshold as inkColumns(). Only the number of dark pixels is returned, so two
// images can be compared although their baselines stand in different rows; ink that is cut off
// shows as a lower number.
int inkedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// Black ink on white, the text drawn on a canvas three times the label's height, its baseline at
// two label heights.
QImage drawnFree(const Label &label, const QString &text, const QFont &font)
{
    const int height = label.QWidget::height();
    // Two label heights above the baseline, one below and 20 pixels more to the right leave room
    // for ink that the label itself might cut. Such ink is then counted here and missing in the
    // label, which makes the comparison fail.
    QImage free(label.QWidget::width() + 20, 3 * height, QImage::Format_RGB32);
    free.fill(Qt::white);
    QPainter p(&free);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(0, 2 * height), text);
    p.end();
    return free;
}

// The label auto-sized to `text` on white, in the face, size and weight given.
void showOnWhite(Label &label, const QString &face, float points, bool bold, const QString &text)
{
    label.setBackColor(common::colours::kWhite);
    label.setFontName(face);
    label.setFontSize(points);
    label.setFontBold(bold);
    label.setAutoSize(true);
    label.setText(text);
}

// Pixels of a black text on white that are neither: the shades of its anti-aliasing.
int greyPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 32 && qGray(image.pixel(x, y)) < 224;
    return n;
}

} // namespace

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void geometrySnapsToWholePixels_data()
    {
        QTest::addColumn<float>("twips");
        QTest::addColumn<float>("readBack");
        // 15 twips a pixel at 96 DPI, nearest pixel.
        QTest::newRow("whole pixels") << 525.0f << 525.0f;
        QTest::newRow("121 reads 120") << 121.0f << 120.0f;
        QTest::newRow("127 rounds down") << 127.0f << 120.0f;
        QTest::newRow("128 rounds up") << 128.0f << 135.0f;
        QTest::newRow("under half a pixel") << 7.0f << 0.0f;
        QTest::newRow("fraction") << 2604.0f / 60.0f * 59.0f << 2565.0f;
    }
    void geometrySnapsToWholePixels()
    {
        QFETCH(float, twips);
        QFETCH(float, readBack);
        QCOMPARE(logicalDpi(), 96.0);

        QWidget window;
        Frame frame(&window);
        frame.setGeometryTwips(60, 60, 3000, 3000);
        Shape shape(&frame);
        shape.setGeometryTwips(twips, twips, twips, twips);
        QCOMPARE(shape.left(), readBack);
        QCOMPARE(shape.top(), readBack);
        QCOMPARE(shape.width(), readBack);
        QCOMPARE(shape.height(), readBack);

        Label label(&window);
        label.setLeft(twips);
        label.setTop(twips + 15);
        label.setWidth(twips);
        label.setHeight(twips + 30);
        QCOMPARE(label.left(), readBack);
        QCOMPARE(label.top(), readBack + 15);
        QCOMPARE(label.width(), readBack);
        QCOMPARE(label.height(), readBack + 30);
        label.move(twips + 30, twips);
        QCOMPARE(label.left(), readBack + 30);
        QCOMPARE(label.top(), readBack);
    }

    void coloursAreRedInTheLowByteAndShowAsSet()
    {
        QCOMPARE(fromQColor(QColor(0, 0, 255)), common::ColourValue(16711680));
        QCOMPARE(toQColor(common::rgb(255, 224, 192)), QColor(255, 224, 192));
        Label label;
        QCOMPARE(label.backColor(), windowFaceColour());

        // Back colours of buttons are drawn (check box "色の変化", the option buttons).
        const auto backDrawn = [](QWidget *button) {
            button->resize(100, 20);
            return QColor(button->grab().toImage().pixel(98, 1));
        };
        CheckBox check(QStringLiteral("色の変化"));
        check.setBackColor(common::colours::kLightGrey);
        QCOMPARE(backDrawn(&check), QColor(192, 192, 192));
        OptionButton option(QStringLiteral("日本語"));
        option.setBackColor(common::colours::kLightGrey);
        QCOMPARE(backDrawn(&option), QColor(192, 192, 192));
    }

    void labelAutoSizeFollowsTextFontAndBorder()
    {
        QWidget window;
        Label label(&window);
        label.move(300, 1680);
        label.setFontName(QStringLiteral("IPAPGothic"));
        label.setFontSize(12);
        label.setText(QStringLiteral("予定"));
        const float fixedWidth = label.width();
        label.setText(QStringLiteral("予定１ まで")); // not auto-size yet: keeps its size
        QCOMPARE(label.width(), fixedWidth);

        label.setAutoSize(true);
        const QFontMetricsF metrics(label.font());
        const float wide = label.width();
        QCOMPARE(wide, toTwips(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("予定１ まで"))))));
        QCOMPARE(label.height(), toTwips(int(std::ceil(metrics.height()))));
        const float oneLine = label.height();

        label.setText(QStringLiteral("予"));
        const float narrow = label.width();
        QVERIFY(narrow < wide);
        QCOMPARE(label.height(), oneLine);

        label.setFontSize(24);
        QVERIFY(label.width() > narrow);
        QVERIFY(label.height() > oneLine);
        label.setFontSize(12);
        QCOMPARE(label.width(), narrow);
        QCOMPARE(label.height(), oneLine);

        label.setBorder(true);
        QCOMPARE(label.width(), narrow + toTwips(2));
        QCOMPARE(label.height(), oneLine + toTwips(2));
        label.setText(QStringLiteral("予定１ まで"));
        QCOMPARE(label.width(), wide + toTwips(2));

        QCOMPARE(label.left(), 300.0f); // sizing keeps left and top
        QCOMPARE(label.top(), 1680.0f);
    }

    void labelLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("CR") << QStringLiteral("「昼食」 まで、\r 残り 5分です。") << 2;
        QTest::newRow("LF") << QStringLiteral("「昼食」 まで、\n 残り 5分です。") << 2;
        QTest::newRow("CR LF is one break") << QStringLiteral("「昼食」 まで、\r\n 残り 5分です。") << 2;
        QTest::newRow("LF CR is two") << QStringLiteral("「昼食」 まで、\n\r 残り 5分です。") << 3;
        QTest::newRow("trailing break") << QStringLiteral("「昼食」 まで、\r") << 2;
    }
    void labelLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        Label label;
        label.setFontSize(16.2f);
        label.setAutoSize(true);
        label.setText(text);
        QCOMPARE(label.text(), text);
        Label oneLine;
        oneLine.setFontSize(16.2f);
        oneLine.setAutoSize(true);
        oneLine.setText(QStringLiteral("「昼食」 まで、"));
        QCOMPARE(label.height(), lines * oneLine.height()); // lines one line box apart
        const QFontMetricsF metrics(label.font());
        QCOMPARE(label.width(),
                 toTwips(int(std::ceil(metrics.horizontalAdvance(QStringLiteral(" 残り 5分です。"))))));
    }

    void labelCutsOrWrapsBeyondItsWidthLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Label::Overflow>("overflow");
        QTest::addColumn<int>("limit"); // pixels at 96 DPI, border included
        QTest::addColumn<QString>("cutEnd");
        QTest::addColumn<int>("shownLines");
        const QString title = u"第三会議室での定例打ち合わせの開始時刻 まで"_s;
        const QString message = u"「第三会議室での定例打ち合わせの開始時刻」 の時間です。"_s;
        QTest::newRow("fits: whole") << title << Label::Overflow::Cut << 400 << QString() << 1;
        QTest::newRow("cut before the last word") << title << Label::Overflow::Cut << 160 << u"… まで"_s << 1;
        QTest::newRow("cut with no space")
            << u"第三会議室での定例打ち合わせの開始時刻"_s << Label::Overflow::Cut << 160 << u"…"_s << 1;
        QTest::newRow("too narrow for the last word") << title << Label::Overflow::Cut << 40 << u"…"_s << 1;
        QTest::newRow("wrapped") << message << Label::Overflow::Wrap << 200 << QString() << 3;
        QTest::newRow("wrapped, second line whole")
            << message + u"\r 残り 5分です。"_s << Label::Overflow::Wrap << 200 << QString() << 4;
    }
    // A line wider than the limit is cut or wrapped where it is drawn; its text stays whole, and the
    // label, border included, never grows wider than the limit.
    void labelCutsOrWrapsBeyondItsWidthLimit()
    {
        QFETCH(QString, text);
        QFETCH(Label::Overflow, overflow);
        QFETCH(int, limit);
        QFETCH(QString, cutEnd);
        QFETCH(int, shownLines);
        Label label;
        label.setFontName(QStringLiteral("IPAMincho"));
        label.setFontSize(12);
        label.setBorder(true);
        label.setAutoSize(true);
        label.setText(text);
        const float wholeWidth = label.width();
        label.setWidthLimit(toTwips(limit), overflow);
        const QStringList written = label.lines();
        QCOMPARE(written.join(u'\r'), text);
        const QStringList shown = label.shownLines();
        QCOMPARE(shown.size(), shownLines);
        QVERIFY2(label.QWidget::width() <= limit, qPrintable(QString::number(label.QWidget::width())));
        const QFontMetricsF metrics(label.font());
        for (const QString &line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= limit - 2, qPrintable(line));
        if (!cutEnd.isEmpty()) {
            QVERIFY2(shown.front().endsWith(cutEnd), qPrintable(shown.front()));
            QVERIFY(text.startsWith(shown.front().chopped(cutEnd.size())));
        } else {
            // Wrapped lines are the text's own, broken at places where a line may break.
            QString unbroken = text;
            unbroken.remove(u' ').remove(u'\r');
            QCOMPARE(shown.join(QString()).remove(u' '), unbroken);
            QVERIFY(!shown.back().startsWith(u"」"_s) && !shown.back().startsWith(u"。"_s));
        }
        Label oneLine;
        oneLine.setFontName(QStringLiteral("IPAMincho"));
        oneLine.setFontSize(12);
        oneLine.setBorder(true);
        oneLine.setAutoSize(true);
        oneLine.setText(u"予定"_s);
        QCOMPARE(label.QWidget::height(), shownLines * (oneLine.QWidget::height() - 2) + 2);

        // The limit taken away, the lines are drawn whole again; a larger font is cut anew.
        label.setWidthLimit(std::nullopt);
        QCOMPARE(label.shownLines(), written);
        QCOMPARE(label.width(), wholeWidth);
        label.setWidthLimit(toTwips(limit), overflow);
        label.setFontSize(16);
        QVERIFY(label.QWidget::width() <= limit);
        QVERIFY(label.shownLines().size() >= shownLines);
    }

    void labelNeverRunsPastItsWidthLimit_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Label::Overflow>("overflow");
        QTest::addColumn<int>("limit"); // pixels at 96 DPI, border included
        // The schedules' design face, whose "…" Qt's elision takes for narrower than it is drawn.
        QTest::newRow("cut in the design face")
            << u"ＭＳ 明朝"_s << u"12:45 まで"_s << Label::Overflow::Cut << 35;
        QTest::newRow("wrapped, each glyph wider than the limit")
            << u"IPAMincho"_s << u"会議室"_s << Label::Overflow::Wrap << 10;
    }
    // Border included, the label is never wider than its limit, so a title never runs over the
    // countdown beside it: a cut line fits with its "…", and a glyph wider than the limit is cut where
    // it is drawn.
    void labelNeverRunsPastItsWidthLimit()
    {
        QFETCH(QString, face);
        QFETCH(QString, text);
        QFETCH(Label::Overflow, overflow);
        QFETCH(int, limit);
        Label label;
        label.setFontName(face);
        label.setFontSize(12);
        label.setBorder(true);
        label.setAutoSize(true);
        label.setText(text);
        label.setWidthLimit(toTwips(limit), overflow);
        QVERIFY2(label.QWidget::width() <= limit, qPrintable(QString::number(label.QWidget::width())));
        if (overflow == Label::Overflow::Cut) {
            const QString shown = label.shownLines().join(u'\r');
            QVERIFY2(shown.endsWith(u'…'), qPrintable(shown));
            QVERIFY2(QFontMetricsF(label.font()).horizontalAdvance(shown) <= limit - 2, qPrintable(shown));
        }
    }

    void labelLineIsAsHighAsItsInk_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lineHeight"); // pixels at 96 DPI
        // The Japanese faces' glyphs stand in one em (16 pixels at 12 points), their declared line is
        // taller (IPA Mincho: 18 pixels, Noto Serif CJK: 23).
        QTest::newRow("Mincho title") << u"IPAMincho"_s << 12.0f << false << u"学校の終わり まで"_s << 16;
        QTest::newRow("Mincho time") << u"IPAMincho"_s << 12.0f << false << u"09:07:03 (PM)"_s << 16;
        QTest::newRow("Mincho date") << u"IPAMincho"_s << 15.0f << false << u"1997年02月05日"_s << 20;
        QTest::newRow("Mincho message")
            << u"IPAMincho"_s << 16.2f << false << u"「昼食」 の時間です。"_s << 22;
        QTest::newRow("Noto Serif title") << u"Noto Serif CJK JP"_s << 12.0f << true << u"昼食 まで"_s << 21;
        QTest::newRow("Latin face") << u"DejaVu Sans"_s << 12.0f << false << u"Sunday (gjpqy)"_s << 19;
        // Its signs reach lower than its letters ("|" 4 pixels below the baseline, "j" 3): a line of
        // several scripts is measured glyph by glyph, not run by run.
        QTest::newRow("Latin face, signs") << u"DejaVu Sans"_s << 12.0f << false << u"a|b {c}"_s << 19;
        // A face whose letters reach down to its declared line keeps it.
        QTest::newRow("Gothic weekday") << u"IPAPGothic"_s << 12.0f << true << u"Wednesday"_s << 18;
    }
    // Black ink on white: every pixel the text inks on a large canvas is inked in the label too.
    void labelLineIsAsHighAsItsInk()
    {
        QFETCH(QString, face);
        QFETCH(float, points);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        QFETCH(int, lineHeight);
        if (!QFontDatabase::hasFamily(face))
            QSKIP("face not installed");
        Label label;
        showOnWhite(label, face, points, bold, text);
        QCOMPARE(toPixels(label.height()), lineHeight);

        QCOMPARE(inkedPixels(label.grab().toImage()), inkedPixels(drawnFree(label, text, label.font())));
    }

    void aLineHoldsEveryKindOfCharacter_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("points");
        QTest::addColumn<bool>("bold");
        for (const QString &face : {u"IPAMincho"_s, u"IPAPGothic"_s, u"IPAGothic"_s, u"Noto Sans CJK JP"_s,
                                    u"Noto Serif CJK JP"_s, u"DejaVu Sans"_s, u"DejaVu Serif"_s})
            for (const float points : {9.0f, 12.0f, 15.0f, 16.2f})
                for (const bool bold : {false, true})
                    QTest::addRow("%s %g%s", qPrintable(face), double(points), bold ? " bold" : "")
                        << face << points << bold;
    }
    // The characters labels show (titles, times, dates, messages), each kind after the ones that give
    // it its script as in a label: the label holds all their ink within its face's own line (which
    // it never passes: a glyph reaching beyond the line the face declares is cut there).
    void aLineHoldsEveryKindOfCharacter()
    {
        QFETCH(QString, face);
        QFETCH(float, points);
        QFETCH(bool, bold);
        if (!QFontDatabase::hasFamily(face))
            QSKIP("face not installed");
        const QString text = u"年月日曜時間予定昼食学校の終わりまでからお知らせ内容警告「」（）、。"
                             u"ｽｹｼﾞｭｰﾙﾀｲﾄﾙﾎﾟｲﾝﾄ0123456789/:()[]{}|,;ÀÉÅÇbdfhklgjpqyAMPW"_s;
        Label label;
        showOnWhite(label, face, points, bold, text);
        const QFont drawn = withInstalledFaces(drawingFont(label.font()));
        const QFontMetricsF metrics(drawn);
        const int baseline = qRound(metrics.ascent());
        const int line = int(std::ceil(metrics.height()));
        QImage free = drawnFree(label, text, drawn);
        {
            QPainter p(&free); // outside the face's own line
            p.fillRect(0, 0, free.width(), 2 * label.QWidget::height() - baseline, Qt::white);
            p.fillRect(0, 2 * label.QWidget::height() - baseline + line, free.width(), free.height(),
                       Qt::white);
        }
        QCOMPARE(inkedPixels(label.grab().toImage()), inkedPixels(free));
    }

    void aLabelHoldsTheInkOfEveryFaceItDraws_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("points");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QString>("text");
        // ㋿ is newer than the IPA faces, the emoji beyond the Japanese faces: another face draws each,
        // its glyphs reaching below the IPA face's line.
        QTest::newRow("title with ㋿")
            << u"IPAMincho"_s << 12.0f << false << false << u"令和㋿の昼食 まで"_s;
        QTest::newRow("title with an emoji")
            << u"IPAMincho"_s << 12.0f << false << false << u"絵文字😀の終わり まで"_s;
        QTest::newRow("centred message lines")
            << u"IPAPGothic"_s << 16.2f << false << true
            << u"「令和㋿の昼食」 まで、\r 残り 3分です。"_s;
        // Slanted digits reach beyond their advances, into the border's side.
        QTest::newRow("italic countdown") << u"IPAMincho"_s << 16.0f << true << false << u"02:47:58"_s;
        QTest::newRow("italic title") << u"DejaVu Serif"_s << 12.0f << true << false << u"Lunch まで"_s;
    }
    // Black ink on white in a bordered label: every pixel the text inks, drawn line by line on a large
    // canvas, is inked inside the border too, and none touches the border's sides.
    void aLabelHoldsTheInkOfEveryFaceItDraws()
    {
        QFETCH(QString, face);
        QFETCH(float, points);
        QFETCH(bool, italic);
        QFETCH(bool, centred);
        QFETCH(QString, text);
        if (!QFontDatabase::hasFamily(face))
            QSKIP("face not installed");
        // Labels share what they measure of a font: one in the face upright, measured first, leaves
        // the italic's reach its own.
        Label upright;
        upright.setBorder(true);
        showOnWhite(upright, face, points, false, text);
        upright.grab();
        Label label;
        label.grab(); // drawn once: a time takes its glyphs from the table
        label.setBorder(true);
        label.setFontItalic(italic);
        label.setAlignment(centred ? Alignment::Centre : Alignment::Left);
        showOnWhite(label, face, points, false, text);
        const QImage shown = label.grab().toImage().copy(label.rect().adjusted(1, 1, -1, -1));
        int free = 0;
        for (const QString &line : text.split(u'\r')) {
            if (!centred) {
                free += inkedPixels(drawnFree(label, line, label.font()));
                continue;
            }
            // Centred as the label centres it, in a row as wide as its own, three lines high.
            QImage row(shown.width(), 3 * shown.height(), QImage::Format_RGB32);
            row.fill(Qt::white);
            QPainter p(&row);
            p.setFont(label.font());
            p.setPen(Qt::black);
            p.drawText(QRectF(0, shown.height(), row.width(), shown.height()),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
            p.end();
            free += inkedPixels(row);
        }
        QCOMPARE(inkedPixels(shown), free);
        const auto [left, right] = inkColumns(shown, 0, shown.height());
        QVERIFY2(left > 0 && right < shown.width() - 1,
                 qPrintable(u"ink from column %1 to %2 of %3"_s.arg(left).arg(right).arg(shown.width())));
    }

    void aFaceDrawnInOneBitIsDrawnSmooth_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QString>("text");
        QTest::newRow("time, from the table") << u"IPAMincho"_s << false << u"10:01:11 (AM)"_s;
        QTest::newRow("title, laid out") << u"IPAMincho"_s << false << u"昼食 まで"_s;
        QTest::newRow("centred lines")
            << u"IPAPGothic"_s << true << u"「昼食」 の時間です。\r「昼食」 まで、"_s;
    }
    // Where fontconfig has a face drawn in one bit at the label's size (the ctest run with
    // onebitfaces.conf), the label draws it from its outlines, in shades of grey as at other sizes.
    void aFaceDrawnInOneBitIsDrawnSmooth()
    {
        QFETCH(QString, face);
        QFETCH(bool, centred);
        QFETCH(QString, text);
        QImage free(400, 60, QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            QPainter p(&free);
            QFont font(face);
            font.setPointSizeF(12); // 16 pixels at 96 DPI
            p.setFont(font);
            p.drawText(QPointF(10, 40), text.section(u'\r', 0, 0));
        }
        QVERIFY(inkedPixels(free) > 0);
        if (greyPixels(free) > 0)
            QSKIP("the face is drawn in shades of grey here");
        Label label;
        label.grab(); // drawn once: a time takes its glyphs from the table
        label.setForeColor(common::colours::kBlack);
        label.setAlignment(centred ? Alignment::Centre : Alignment::Left);
        showOnWhite(label, face, 12, false, text);
        const QImage shown = label.grab().toImage();
        QVERIFY2(
            greyPixels(shown) * 4 > inkedPixels(shown),
            qPrintable(u"%1 shades for %2 inked pixels"_s.arg(greyPixels(shown)).arg(inkedPixels(shown))));
    }

    void labelAlignsEachLine_data()
    {
        QTest::addColumn<Alignment>("alignment");
        QTest::newRow("left") << Alignment::Left;
        QTest::newRow("centre") << Alignment::Centre;
        QTest::newRow("right") << Alignment::Right;
    }
    void labelAlignsEachLine()
    {
        QFETCH(Alignment, alignment);
        Label label;
        label.setFontName(QStringLiteral("DejaVu Sans"));
        label.setFontSize(12);
        label.setBackColor(common::colours::kLightYellow);
        label.setBorder(true);
        label.setAlignment(alignment);
        label.setAutoSize(true);
        label.setText(QStringLiteral("II\nIIIIIIIIII"));
        const QImage image = label.grab().toImage();
        const int w = image.width();
        const int half = image.height() / 2;
        // Inside the black border: the back colour; the border ink is left out of the columns.
        QCOMPARE(QColor(image.pixel(w / 2, 1)), QColor(255, 255, 192));
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::black));
        const QImage inside = image.copy(1, 1, w - 2, image.height() - 2);
        const auto [shortLeft, shortRight] = inkColumns(inside, 0, half - 1);
        const auto [longLeft, longRight] = inkColumns(inside, half, inside.height());
        QVERIFY(shortRight - shortLeft < longRight - longLeft);
        switch (alignment) {
        case Alignment::Left:
            QVERIFY(std::abs(shortLeft - longLeft) <= 1);
            break;
        case Alignment::Centre:
            QVERIFY(std::abs((shortLeft + shortRight) - (longLeft + longRight)) <= 2);
            break;
        case Alignment::Right:
            QVERIFY(std::abs(shortRight - longRight) <= 1);
            break;
        }
    }

    void labelDrawsWhatThePainterDraws_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("points");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cutWidth"); // pixels; 0 for the auto-size
        QTest::newRow("time") << u"IPAMincho"_s << 12.0f << false << u"09:07:03 (PM)"_s << 0;
        QTest::newRow("date, large") << u"IPAMincho"_s << 15.0f << false << u"1997年02月05日"_s << 0;
        QTest::newRow("italic Latin") << u"DejaVu Serif"_s << 10.2f << true << u"Wednesday"_s << 0;
        QTest::newRow("trailing spaces, two lines")
            << u"IPAPGothic"_s << 9.0f << false << u"昼食 まで  \r ab"_s << 0;
        QTest::newRow("cut at the right") << u"IPAPGothic"_s << 12.0f << true << u"学校の終わり まで"_s << 40;
        QTest::newRow("tab") << u"DejaVu Sans"_s << 12.0f << false << u"a\tb"_s << 0;
        // From the glyph table where the font shapes the characters alone as in context; from the
        // shaper where it does not (DejaVu Sans kerns "A" against its neighbours).
        QTest::newRow("table, proportional") << u"IPAPGothic"_s << 12.0f << false << u"10:47:01 (AM)"_s << 0;
        QTest::newRow("table, slanted") << u"IPAMincho"_s << 12.0f << true << u"23:59:58"_s << 0;
        QTest::newRow("table, cut") << u"IPAMincho"_s << 15.0f << false << u"2026/12/20"_s << 50;
        QTest::newRow("kerned letters") << u"DejaVu Sans"_s << 12.0f << false << u"12:00:00 (AM)"_s << 0;
    }
    // The label lays its lines out once per text and font; what it draws must stay what drawText()
    // draws from scratch, after the font changed under an unchanged text too.
    void labelDrawsWhatThePainterDraws()
    {
        QFETCH(QString, face);
        QFETCH(float, points);
        QFETCH(bool, italic);
        QFETCH(QString, text);
        QFETCH(int, cutWidth);
        Label label;
        label.grab(); // a label drawn before lays times and dates out from its font's table
        label.setBackColor(common::colours::kLightYellow);
        label.setForeColor(common::rgb(0, 0, 255));
        label.setBorder(true);
        label.setAutoSize(cutWidth == 0);
        label.setText(text);
        label.setFontName(face);
        label.setFontSize(points);
        label.setFontItalic(italic);
        if (cutWidth != 0)
            label.resize(cutWidth, 30);
        const QImage drawn = label.grab().toImage();

        QPixmap expected(label.size());
        {
            QPainter p(&expected);
            const QRect all(QPoint(0, 0), label.size());
            p.fillRect(all, QColor(255, 255, 192));
            p.setPen(Qt::black);
            p.drawRect(all.adjusted(0, 0, -1, -1));
            p.setFont(label.font());
            p.setPen(QColor(0, 0, 255));
            const QRect content = all.adjusted(1, 1, -1, -1);
            p.setClipRect(content);
            const QFontMetricsF metrics(label.font());
            const QStringList lines = text.split(u'\r');
            const qreal pitch = cutWidth == 0 ? qreal(content.height()) / lines.size() : metrics.height();
            qreal y = content.top();
            for (const QString &line : lines) {
                p.drawText(QRectF(content.left(), y, content.width(), metrics.height()),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
                y += pitch;
            }
        }
        QCOMPARE(drawn, expected.toImage());
    }

    void labelRepaintsWhatChanged_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("last digit") << u"IPAMincho"_s << false << true << u"09:07:03 (PM)"_s
                                    << u"09:07:04 (PM)"_s;
        QTest::newRow("shorter") << u"IPAPGothic"_s << false << false << u"03:40:59"_s << u"03:40"_s;
        QTest::newRow("longer") << u"IPAPGothic"_s << false << false << u"03:40"_s << u"03:40:59"_s;
        QTest::newRow("kerned pair") << u"DejaVu Sans"_s << false << false << u"TAVAV"_s << u"TAVAW"_s;
        QTest::newRow("ligature") << u"DejaVu Sans"_s << false << false << u"aff"_s << u"afi"_s;
        QTest::newRow("italic reach") << u"DejaVu Serif"_s << true << false << u"xxxf"_s << u"xxxj"_s;
        QTest::newRow("middle, the rest kept")
            << u"IPAMincho"_s << false << true << u"09:04:09 (AM)"_s << u"09:04:10 (AM)"_s;
        QTest::newRow("italic middle") << u"DejaVu Sans Mono"_s << true << false << u"x/f/x"_s << u"x/j/x"_s;
        QTest::newRow("same glyphs") << u"IPAMincho"_s << false << false << u"予定"_s << u"予定"_s;
        // Times, countdowns and dates from the glyph table: the part repainted follows the glyphs' ink.
        QTest::newRow("table, tens roll over")
            << u"IPAMincho"_s << false << true << u"00:00:09"_s << u"00:00:10"_s;
        QTest::newRow("table, every glyph")
            << u"IPAMincho"_s << false << true << u"23:59:59"_s << u"00:00:00"_s;
        QTest::newRow("table, fractional places")
            << u"IPAPGothic"_s << false << false << u"10:10:10 (AM)"_s << u"10:10:11 (AM)"_s;
        QTest::newRow("table, slanted ink")
            << u"IPAMincho"_s << true << true << u"09:07:09 (PM)"_s << u"09:07:10 (PM)"_s;
        QTest::newRow("table, shorter")
            << u"IPAPGothic"_s << false << false << u"12:00:00 (PM)"_s << u"12:00:00"_s;
        QTest::newRow("table, date") << u"IPAMincho"_s << false << false << u"1997年02月05日"_s
                                     << u"1997年02月06日"_s;
        QTest::newRow("table to shaper")
            << u"IPAMincho"_s << false << false << u"12:00:00"_s << u"昼食 から"_s;
    }
    // A label repaints from the first glyph that changed; what shows must be what a full paint draws.
    void labelRepaintsWhatChanged()
    {
        QFETCH(QString, face);
        QFETCH(bool, italic);
        QFETCH(bool, autoSize);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QWidget window;
        window.resize(220, 60);
        Label label(&window);
        label.setBackColor(common::colours::kLightYellow);
        label.setBorder(true);
        label.setFontName(face);
        label.setFontSize(14);
        label.setFontItalic(italic);
        label.setGeometry(10, 10, 150, 30);
        label.setAutoSize(autoSize);
        label.setText(before);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        label.setText(after);
        QCoreApplication::processEvents();

        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .copy(label.geometry())
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, label.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void glyphTableLaysOutAsTheShaper_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("Mincho") << u"IPAMincho"_s << 12.0f << false << false;
        QTest::newRow("Mincho, date size") << u"IPAMincho"_s << 15.0f << false << false;
        QTest::newRow("Mincho, slanted") << u"IPAMincho"_s << 12.0f << false << true;
        QTest::newRow("P-Mincho") << u"IPAPMincho"_s << 12.0f << false << false;
        QTest::newRow("P-Gothic, bold") << u"IPAPGothic"_s << 12.0f << true << false;
        QTest::newRow("Gothic, small") << u"IPAGothic"_s << 9.0f << false << false;
        QTest::newRow("Noto Serif, bold") << u"Noto Serif CJK JP"_s << 12.0f << true << false;
        QTest::newRow("Noto Sans") << u"Noto Sans CJK JP"_s << 10.2f << false << false;
        QTest::newRow("DejaVu Sans") << u"DejaVu Sans"_s << 12.0f << false << false;
        QTest::newRow("DejaVu Serif, slanted") << u"DejaVu Serif"_s << 16.2f << false << true;
    }
    // Whatever a font's table lays out is exactly what the shaper lays out: the same glyphs of the
    // same font at the same places, the same width, whatever tables other screens have. Texts it does
    // not hold are left to the shaper.
    void glyphTableLaysOutAsTheShaper()
    {
        QFETCH(QString, face);
        QFETCH(float, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        if (!QFontDatabase::hasFamily(face))
            QSKIP("face not installed");
        QWidget device;
        QFont font(face);
        font.setPointSizeF(points);
        font.setBold(bold);
        font.setItalic(italic);
        // The same font on a second screen, at one and a half times the DPI, has a table of its own.
        QImage otherScreen(1, 1, QImage::Format_RGB32);
        otherScreen.setDotsPerMeterX(qRound(device.logicalDpiX() * 1.5 / 0.0254));
        otherScreen.setDotsPerMeterY(qRound(device.logicalDpiY() * 1.5 / 0.0254));
        QVERIFY(GlyphTable::of(font, &otherScreen));
        const std::shared_ptr<const GlyphTable> table = GlyphTable::of(font, &device);
        QVERIFY(table);
        int held = 0;
        for (const QString &text : {u"09:07:03 (PM)"_s, u"12:00:00 (AM)"_s, u"21:47:19"_s, u"00:00:00"_s,
                                    u"1997年02月05日"_s, u"2026/12/31"_s, u"0123456789"_s}) {
            const std::optional<GlyphTable::Laid> laid = table->lay(text);
            if (!laid)
                continue;
            ++held;
            const Shaped expected = shaped(text, font, &device);
            QVERIFY2(expected.glyphs, qPrintable(text));
            QVERIFY2(laid->glyphs.font == expected.glyphs->font, qPrintable(text));
            QCOMPARE(laid->glyphs.indexes, expected.glyphs->indexes);
            QVERIFY2(samePlaces(laid->glyphs.places, expected.glyphs->places), qPrintable(text));
            QCOMPARE(laid->width, expected.width);
        }
        QVERIFY(held > 0); // every face here shapes its digits alone
    }

    // A font that shapes some of the clock's characters otherwise next to others (kerning) keeps them
    // out of its table: texts with them take the shaper, texts without them still take the table.
    void charactersShapedOtherwiseInContextTakeTheShaper()
    {
        QWidget device;
        const QFont font(u"DejaVu Sans"_s, 12);
        if (QFontInfo(font).family() != u"DejaVu Sans"_s)
            QSKIP("face not installed");
        // The premise: "P" and "A" are kerned in this face.
        const Shaped pair = shaped(u"PA"_s, font, &device);
        const Shaped p = shaped(u"P"_s, font, &device);
        QVERIFY(pair.glyphs && pair.glyphs->places.size() == 2);
        QVERIFY(pair.glyphs->places[1].x() != p.width);

        const std::shared_ptr<const GlyphTable> table = GlyphTable::of(font, &device);
        QVERIFY(table);
        QVERIFY(!table->lay(u"PA"_s));
        QVERIFY(!table->lay(u"12:00:00 (AM)"_s));
        QVERIFY(table->lay(u"12:00:00"_s));

        // Decorations are drawn by the layout: such a font has no table at all.
        QFont underlined = font;
        underlined.setUnderline(true);
        QVERIFY(!GlyphTable::of(underlined, &device));
    }

    // The clock's window draws its labels and gauge itself, in one pass: what shows after each change
    // is what the controls show when each draws itself, and the controls get no paint event of their own.
    void windowDrawsItsControlsAsTheyDrawThemselves()
    {
        Program program;
        Face onePass(true), each(false);
        EventCounter framedPaints(&onePass.framed);
        for (Face *f : {&onePass, &each}) {
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f));
        }
        const std::function<void(Face &)> steps[] = {
            [](Face &f) { f.framed.setText(QStringLiteral("09:07:59 (PM)")); },
            [](Face &f) { f.framed.setText(QStringLiteral("09:08:00 (PM)")); },
            [](Face &f) { f.framed.setForeColor(common::palette(5)); },
            [](Face &f) { f.clear.setText(QStringLiteral("03:44:57")); },
            [](Face &f) { f.plain.setText(QStringLiteral("1997年02月06日")); },
            [](Face &f) { f.over.resize(143, 11); }, // the gauge grows
            [](Face &f) { f.over.resize(0, 11); },   // and starts again
            [](Face &f) { f.over.setBackColor(common::colours::kLightGreen); },
            [](Face &f) { f.framed.setText(QStringLiteral("予定")); }, // resized
            [](Face &f) { f.hidden.show(); },
            [](Face &f) { f.clear.hide(); },
            [](Face &f) { f.hidden.move(2400, 1050); },
            [](Face &f) { f.plain.move(600, 1260); }, // over the gauge, beneath it
            [](Face &f) { f.plain.raise(); },         // above it
        };
        int step = 0;
        for (const auto &change : steps) {
            ++step;
            for (Face *f : {&onePass, &each})
                change(*f);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            QVERIFY2(onScreen(onePass) == onScreen(each), qPrintable(QStringLiteral("step %1").arg(step)));
        }
        QCOMPARE(framedPaints.paints, 0);

        // The controls stay widgets for the mouse: a press on a label stays with the label.
        QTest::mouseClick(onePass.windowHandle(), Qt::LeftButton, {}, onePass.framed.geometry().center());
        QCOMPARE(onePass.mouseUps, 0);
        QTest::mouseClick(onePass.windowHandle(), Qt::LeftButton, {}, QPoint(230, 110));
        QCOMPARE(onePass.mouseUps, 1);
    }

    void unchangedValuesCauseNoRepaintOrResize()
    {
        QWidget window;
        window.resize(300, 200);
        Label clock(&window);
        clock.setAutoSize(true);
        clock.setBorder(true);
        clock.setText(QStringLiteral("21:07:03"));
        Label other(&window);
        other.move(0, 1500);
        other.setText(QStringLiteral("日曜日"));
        Shape bar(&window);
        bar.setGeometryTwips(216, 2000, 2604, 168);
        EventCounter clockEvents(&clock);
        EventCounter otherEvents(&other);
        EventCounter barEvents(&bar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(clockEvents.paints > 0 && otherEvents.paints > 0);
        QTest::qWait(20);
        clockEvents.reset();
        otherEvents.reset();
        barEvents.reset();

        clock.setText(QStringLiteral("21:07:03"));
        clock.setForeColor(clock.foreColor());
        clock.setBackColor(clock.backColor());
        clock.setFontBold(clock.fontBold());
        bar.setWidth(2604 + 5); // the same whole pixels
        bar.setBackColor(bar.backColor());
        QTest::qWait(50);
        QCOMPARE(clockEvents.paints, 0);
        QCOMPARE(clockEvents.resizes, 0);
        QCOMPARE(barEvents.paints + barEvents.resizes, 0);

        clock.setText(QStringLiteral("21:07:04"));
        QTRY_VERIFY(clockEvents.paints > 0);
        clock.setForeColor(common::rgb(255, 0, 0));
        const int paints = clockEvents.paints;
        QTRY_VERIFY(clockEvents.paints > paints);
        QTest::qWait(20);
        QCOMPARE(otherEvents.paints, 0); // only the changed label repaints
        QCOMPARE(clockEvents.resizes, 0);
    }

    void aHiddenLabelIsMeasuredOnlyWhenShownOrAsked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a countdown") << QStringLiteral("03:44:50");
        QTest::newRow("a title") << QStringLiteral("昼食 まで");
    }
    // A label the program hides (a schedule row turned off) lays out nothing as its text changes every
    // second, and is measured as it shows again, or when asked its size, with the text and font it
    // then has.
    void aHiddenLabelIsMeasuredOnlyWhenShownOrAsked()
    {
        QFETCH(QString, text);
        QWidget window;
        window.resize(400, 200);
        Label label(&window);
        label.setFontName(QStringLiteral("IPAMincho"));
        label.setFontSize(12);
        label.setAutoSize(true);
        label.setBorder(true);
        label.setText(QStringLiteral("残り１"));
        label.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const quint64 shaped = Label::linesShaped();
        for (const QString &t : {QStringLiteral("00:00:00"), text})
            label.setText(t);
        label.setFontSize(15);
        QCOMPARE(Label::linesShaped(), shaped);

        label.show();
        QCOMPARE(label.QWidget::size(), label.sizeHint());
        label.hide();
        label.setFontSize(12);
        QCOMPARE(label.width(), toTwips(label.sizeHint().width()));
        QCOMPARE(label.QWidget::size(), label.sizeHint());
    }

    void mousePressReachesWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("windowPresses");
        QTest::newRow("visible label") << QStringLiteral("label") << 0;
        QTest::newRow("hidden label") << QStringLiteral("hidden label") << 1;
        QTest::newRow("shape") << QStringLiteral("shape") << 1;
    }
    void mousePressReachesWindow()
    {
        QFETCH(QString, target);
        QFETCH(int, windowPresses);
        PressWindow window;
        window.resize(300, 200);
        Shape shape(&window);
        shape.setBackStyle(BackStyle::Opaque);
        shape.setGeometryTwips(150, 150, 1500, 300);
        Label label(&window);
        label.setGeometryTwips(150, 1500, 1500, 300);
        label.setVisible(target != QLatin1String("hidden label"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QWidget *hit = target == QLatin1String("shape") ? static_cast<QWidget *>(&shape) : &label;
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, hit->geometry().center());
        QCOMPARE(window.presses, windowPresses);
    }

    void optionButtonsExcludeWithinTheirContainerOnly()
    {
        QWidget window;
        OptionButton japanese(QStringLiteral("日本語"), &window);
        OptionButton english(QStringLiteral("English"), &window);
        Frame hourFrame(QStringLiteral("時間表示"), &window);
        OptionButton twelve(QStringLiteral("12時間"), &hourFrame);
        OptionButton twentyFour(QStringLiteral("24時間"), &hourFrame);
        Frame otherFrame(&window);
        OptionButton alone(&otherFrame);

        japanese.setValue(true);
        twelve.setValue(true);
        alone.setValue(true);
        QVERIFY(japanese.value() && twelve.value() && alone.value());

        english.setValue(true);
        QVERIFY(!japanese.value());
        QVERIFY(twelve.value() && alone.value());

        twentyFour.setValue(true);
        QVERIFY(!twelve.value());
        QVERIFY(english.value() && alone.value());
    }

    void comboBoxTakesAnyText()
    {
        QWidget window;
        ComboBox hours(&window);
        for (const char *hour : {"06", "07", "23", "0", "01"})
            hours.addItem(QString::fromLatin1(hour));
        ComboBox leads(&window);
        leads.addItem(QStringLiteral("01"), 1);
        leads.addItem(QStringLiteral("02"), 2);
        QCOMPARE(leads.itemData(1).toInt(), 2);

        hours.setText(QStringLiteral("7"));
        QCOMPARE(hours.text(), QStringLiteral("7"));
        hours.setText(QStringLiteral("0"));
        QCOMPARE(hours.text(), QStringLiteral("0"));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        hours.setText(QString());
        hours.setFocus();
        QTest::keyClicks(hours.lineEdit(), QStringLiteral("0"));
        QTest::keyClick(hours.lineEdit(), Qt::Key_Return);
        QCOMPARE(hours.text(), QStringLiteral("0")); // not completed to "06"
        QTest::keyClicks(hours.lineEdit(), QStringLiteral("5"));
        QTest::keyClick(hours.lineEdit(), Qt::Key_Return);
        QCOMPARE(hours.text(), QStringLiteral("05"));
        QCOMPARE(hours.count(), 5); // typed texts are not added to the list
    }

    void comboBoxListGoesOnFromTheShownItem_data()
    {
        QTest::addColumn<QString>("how"); // "set" through setText, "typed" by the user
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("highlighted"); // in the open list
        QTest::addColumn<QString>("afterDown");
        QTest::newRow("set item") << u"set"_s << u"12"_s << u"12"_s << u"13"_s;
        QTest::newRow("set midnight") << u"set"_s << u"0"_s << u"0"_s << u"01"_s;
        QTest::newRow("set last item") << u"set"_s << u"05"_s << u"05"_s << u"05"_s;
        QTest::newRow("typed item") << u"typed"_s << u"12"_s << u"12"_s << u"13"_s;
        // A text that is no item leaves the list where it was (on "08" here).
        QTest::newRow("set other text") << u"set"_s << u"7"_s << u"08"_s << u"09"_s;
        QTest::newRow("typed other text") << u"typed"_s << u"25"_s << u"08"_s << u"09"_s;
    }
    void comboBoxListGoesOnFromTheShownItem()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, highlighted);
        QFETCH(QString, afterDown);
        QWidget window;
        ComboBox hours(&window);
        for (int h = 6; h <= 23; ++h)
            hours.addItem(u"%1"_s.arg(h, 2, 10, QLatin1Char('0')));
        hours.addItem(u"0"_s);
        for (int h = 1; h <= 5; ++h)
            hours.addItem(u"%1"_s.arg(h, 2, 10, QLatin1Char('0')));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        hours.setFocus();
        hours.setText(u"08"_s);
        if (how == u"set") {
            hours.setText(text);
        } else {
            hours.lineEdit()->selectAll();
            QTest::keyClicks(hours.lineEdit(), text);
        }
        QCOMPARE(hours.text(), text);
        QCOMPARE(hours.lineEdit()->cursorPosition(), text.size());

        hours.showPopup();
        QTRY_VERIFY(hours.view()->isVisible());
        QCOMPARE(hours.view()->currentIndex().data().toString(), highlighted);
        hours.hidePopup();
        QTRY_VERIFY(!hours.view()->isVisible());

        QTest::keyClick(&hours, Qt::Key_Down);
        QCOMPARE(hours.text(), afterDown);
    }

    void textBoxLineBreaks()
    {
        TextBox multi(nullptr, TextBox::Lines::Multi);
        multi.setText(QStringLiteral("a\r\nb\rc\nd"));
        QCOMPARE(multi.text(), QStringLiteral("a\nb\nc\nd"));
        TextBox single;
        single.setText(QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(single.text(), QStringLiteral("ＭＳ 明朝"));
    }

    void oneLineBoxesNeverWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("width"); // twips; every box is 264 twips, one line, high
        QTest::addColumn<Alignment>("alignment");
        QTest::addColumn<bool>("fits");
        QTest::newRow("size text of 9.5") << u" 9.5 ﾎﾟｲﾝﾄ"_s << 852.0f << Alignment::Centre << false;
        QTest::newRow("stored size 10.50") << u"10.50"_s << 444.0f << Alignment::Right << false;
        QTest::newRow("long title") << u"学校の終わり、そして帰りの会の始まり"_s << 2316.0f
                                    << Alignment::Centre << false;
        QTest::newRow("short size, right") << u"12"_s << 444.0f << Alignment::Right << true;
        QTest::newRow("face, centred") << u"ＭＳ 明朝"_s << 2028.0f << Alignment::Centre << true;
        QTest::newRow("place, right") << u"1368"_s << 672.0f << Alignment::Right << true;
    }
    // Wrapped, the rest of a line would vanish below the box. Unwrapped, the start shows and the end is
    // reached by scrolling; a line that fits keeps its alignment.
    void oneLineBoxesNeverWrap()
    {
        QFETCH(QString, text);
        QFETCH(float, width);
        QFETCH(Alignment, alignment);
        QFETCH(bool, fits);
        QWidget window;
        window.resize(200, 40);
        TextBox box(&window, TextBox::Lines::Multi);
        box.setFont(QFont(u"IPAPGothic"_s, 9));
        box.setAlignment(alignment);
        box.setGeometryTwips(0, 0, width, 264);
        box.setText(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *editor = qobject_cast<QPlainTextEdit *>(box.editor());
        QVERIFY(editor);
        const QTextLayout *layout = editor->document()->firstBlock().layout();
        QCOMPARE(layout->lineCount(), 1);
        const QTextLine line = layout->lineAt(0);
        const qreal start = line.cursorToX(0) + editor->document()->documentMargin();
        const qreal end = start + line.naturalTextWidth();
        const int room = editor->viewport()->width();
        QVERIFY2(start >= 0, qPrintable(QString::number(start)));
        QVERIFY(end - editor->horizontalScrollBar()->maximum() <= room + 1);
        if (!fits)
            return;
        QVERIFY(end <= room);
        const qreal leftGap = start;
        const qreal rightGap = room - end;
        if (alignment == Alignment::Centre)
            QVERIFY2(std::abs(leftGap - rightGap) <= 3,
                     qPrintable(u"%1 %2 %3"_s.arg(leftGap).arg(rightGap).arg(room)));
        else
            QVERIFY(rightGap <= 2 && leftGap > rightGap);
    }

    void enterKey_data()
    {
        QTest::addColumn<QString>("defaults"); // buttons made default, in this order
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("okClicks");
        QTest::addColumn<int>("otherClicks");
        QTest::addColumn<QString>("multiText");

        const int ret = Qt::Key_Return;
        QTest::newRow("single-line box presses default") << "ok"
                                                         << "single" << ret << 1 << 0 << "ab";
        QTest::newRow("multi-line box presses default") << "ok"
                                                        << "multi" << ret << 1 << 0 << "ab";
        QTest::newRow("keypad Enter presses default") << "ok"
                                                      << "multi" << int(Qt::Key_Enter) << 1 << 0 << "ab";
        QTest::newRow("focused button presses itself") << "ok"
                                                       << "other" << ret << 0 << 1 << "ab";
        QTest::newRow("one default per window") << "ok other"
                                                << "single" << ret << 0 << 1 << "ab";
        QTest::newRow("no default: multi-line breaks the line") << ""
                                                                << "multi" << ret << 0 << 0 << "ab\n";
        QTest::newRow("no default: single-line does nothing") << ""
                                                              << "single" << ret << 0 << 0 << "ab";
        QTest::newRow("no default: focused button") << ""
                                                    << "other" << ret << 0 << 1 << "ab";
    }
    void enterKey()
    {
        QFETCH(QString, defaults);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, okClicks);
        QFETCH(int, otherClicks);
        QFETCH(QString, multiText);

        QWidget window;
        window.resize(400, 300);
        Frame frame(&window);
        frame.setGeometryTwips(120, 120, 3000, 2000);
        TextBox single(&frame);
        single.setGeometryTwips(120, 300, 1500, 264);
        TextBox multi(&frame, TextBox::Lines::Multi);
        multi.setGeometryTwips(120, 900, 1500, 264);
        Button ok(QStringLiteral("OK"), &window);
        ok.setGeometryTwips(360, 3000, 852, 360);
        Button other(QStringLiteral("標準"), &window);
        other.setGeometryTwips(1440, 3000, 852, 360);
        for (const QString &name : defaults.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            setDefaultButton(&window, name == QLatin1String("ok") ? &ok : &other);
        QSignalSpy okSpy(&ok, &QPushButton::clicked);
        QSignalSpy otherSpy(&other, &QPushButton::clicked);

        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *target = focus == QLatin1String("single")  ? single.editor()
                          : focus == QLatin1String("multi") ? multi.editor()
                                                            : static_cast<QWidget *>(&other);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        if (focus == QLatin1String("multi"))
            QTest::keyClicks(target, QStringLiteral("ab"));
        else
            multi.setText(QStringLiteral("ab"));

        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(okSpy.count(), okClicks);
        QCOMPARE(otherSpy.count(), otherClicks);
        QCOMPARE(multi.text(), multiText);
        // The button drawn as the default is the one Enter pressed; none in a window without a default.
        QCOMPARE(ok.isDefault(), okClicks == 1);
        QCOMPARE(other.isDefault(), otherClicks == 1 && !defaults.isEmpty());
    }

    void scrollBarReportsEveryChange()
    {
        ScrollBar bar;
        bar.setRange(1, 50);
        bar.setValue(1);
        QSignalSpy spy(&bar, &ScrollBar::changed);
        bar.setValue(14);
        bar.setValue(14);
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd); // as the arrow does
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar.setValue(99);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(0).at(0).toInt(), 14);
        QCOMPARE(spy.at(1).at(0).toInt(), 15);
        QCOMPARE(spy.at(2).at(0).toInt(), 16);
        QCOMPARE(spy.at(3).at(0).toInt(), 50);
    }

    // The design's bar is 57 x 13 pixels; the thumb must not fill it, or it hardly moves from 1 to 50.
    void scrollBarThumbLeavesRoomToMove()
    {
        ScrollBar bar;
        bar.setRange(1, 50);
        bar.resize(57, 13);
        const auto thumbAt = [&bar](int value) {
            QStyleOptionSlider option;
            option.initFrom(&bar);
            option.orientation = Qt::Horizontal;
            option.state |= QStyle::State_Horizontal;
            option.minimum = bar.minimum();
            option.maximum = bar.maximum();
            option.singleStep = bar.singleStep();
            option.pageStep = bar.pageStep();
            option.sliderPosition = option.sliderValue = value;
            option.subControls = QStyle::SC_All;
            return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                               &bar);
        };
        const QRect first = thumbAt(1);
        const QRect last = thumbAt(50);
        QVERIFY2(first.width() <= 13, qPrintable(QString::number(first.width())));
        QVERIFY(last.left() - first.left() >= first.width());
    }
};

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
