// RichPage: a fixed page of formatted text, drawn from its top-left corner and cut at its edges.
#include "ui/richpage.h"

#include "ui/fonts.h"
#include "ui/glyphtable.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr float kTabStopTwips = 720.0f;

// The largest font size in points on a block's line; an empty line has the size of its block.
double largestPoints(const QTextBlock &block, double fallback)
{
    auto pointsOf = [fallback](const QTextCharFormat &format) {
        const double points = format.fontPointSize();
        return points > 0.0 ? points : fallback;
    };
    double largest = 0.0;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        largest = std::max(largest, pointsOf(it.fragment().charFormat()));
    return largest > 0.0 ? largest : pointsOf(block.charFormat());
}

} // namespace

RichPage::RichPage(QWidget *parent)
    : Control<QWidget>(parent), m_backColour(fromQColor(palette().color(QPalette::Base)))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMousePropagation); // none of its mouse events reaches the window beneath
    m_document.setUndoRedoEnabled(false);
    m_document.setDocumentMargin(0); // the page starts at the area's very corner
    m_document.setDefaultFont(font());
    applyTextOptions();
}

void RichPage::applyTextOptions()
{
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(toPixels(kTabStopTwips));
    m_document.setDefaultTextOption(option);
}

bool RichPage::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setHtml(QString());
        return false;
    }
    setHtml(QString::fromUtf8(file.readAll()));
    return true;
}

void RichPage::setHtml(const QString &html)
{
    m_document.setHtml(html);
    fixLinePitch();
    drawBoldInRealBold();
    makeRoomForUnderlines();
    // Pages that open with an empty line would give a reader nothing to hear on focus.
    m_caret = 0;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        if (!block.text().trimmed().isEmpty()) {
            m_caret = block.position();
            break;
        }
    }
    update();
}

void RichPage::setCaretPosition(int position)
{
    position = std::clamp(position, 0, std::max(0, m_document.characterCount() - 1));
    if (position == m_caret)
        return;
    m_caret = position;
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, m_caret);
        QAccessible::updateAccessibility(&moved);
    }
}

void RichPage::keyPressEvent(QKeyEvent *event)
{
    // A reader reads the page by line with Up and Down, by character with Left and Right, as in a
    // read-only document of any desktop program. Lines are the page's paragraphs (it never wraps).
    const QTextBlock block = m_document.findBlock(m_caret);
    const int column = m_caret - block.position();
    const bool control = event->modifiers() & Qt::ControlModifier;
    auto sameColumnIn = [column](const QTextBlock &line) {
        return line.position() + std::min(column, line.length() - 1);
    };
    switch (event->key()) {
    case Qt::Key_Up:
        if (block.previous().isValid())
            setCaretPosition(sameColumnIn(block.previous()));
        break;
    case Qt::Key_Down:
        if (block.next().isValid())
            setCaretPosition(sameColumnIn(block.next()));
        break;
    case Qt::Key_Left:
        setCaretPosition(m_caret - 1);
        break;
    case Qt::Key_Right:
        setCaretPosition(m_caret + 1);
        break;
    case Qt::Key_Home:
        setCaretPosition(control ? 0 : block.position());
        break;
    case Qt::Key_End:
        setCaretPosition(control ? m_document.characterCount() - 1 : block.position() + block.length() - 1);
        break;
    default:
        Control<QWidget>::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Bold runs in a Mincho face take a real bold serif face where one is installed (see drawingFont).
void RichPage::drawBoldInRealBold()
{
    struct Run {
        int start, end;
        QStringList families;
    };
    std::vector<Run> runs;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QFont font = fragment.charFormat().font();
            const QFont drawn = drawingFont(font);
            if (drawn.families() != font.families())
                runs.push_back(
                    {fragment.position(), fragment.position() + fragment.length(), drawn.families()});
        }
    }
    QTextCursor cursor(&m_document);
    for (const Run &run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontFamilies(run.families);
        cursor.mergeCharFormat(format);
    }
}

// The pages were laid out for faces whose lines are one em high (10 points: 13 pixels at 96 DPI).
// The installed faces have taller lines (IPA Mincho 10 points: 15 pixels), which would push a
// page's last lines beyond its area; so every line is one em of its largest font high, and the
// sizes in points stay as designed.
void RichPage::fixLinePitch()
{
    const double fallback = m_document.defaultFont().pointSizeF();
    const double pixelsPerPoint = logicalDpi() / 72.0;
    QTextCursor cursor(&m_document);
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(std::round(largestPoints(block, fallback) * pixelsPerPoint),
                             QTextBlockFormat::FixedHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

namespace {

// Where the underlines of a laid-out line end, pixels from its layout's top: the lowest of its
// underlined runs' lines, a pixel of blending included.
std::optional<qreal> underlineBottom(const QTextBlock &block, const QTextLine &line)
{
    std::optional<qreal> bottom;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.fontUnderline())
            continue;
        const QFontMetricsF metrics(format.font());
        const qreal end = line.y() + line.ascent() + metrics.underlinePos() + metrics.lineWidth() + 1;
        bottom = std::max(bottom.value_or(end), end);
    }
    return bottom;
}

} // namespace

// A line is one em high (see fixLinePitch), and a Japanese glyph fills its em: an underline below a
// line's glyphs would run through the tops of the next line's. The underlined line leaves room
// below it, just what its underlines need to stay above the next line's ink.
void RichPage::makeRoomForUnderlines()
{
    QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    std::vector<std::pair<int, qreal>> room; // block position, pixels
    for (QTextBlock block = m_document.begin(); block.isValid() && block.next().isValid();
         block = block.next()) {
        const QTextLayout *own = block.layout();
        if (!own || own->lineCount() == 0)
            continue;
        const std::optional<qreal> underline = underlineBottom(block, own->lineAt(own->lineCount() - 1));
        const QTextBlock next = block.next();
        const QTextLayout *theirs = next.layout();
        if (!underline || !theirs || theirs->lineCount() == 0)
            continue;
        const QRectF ink = inkOfLine(theirs->lineAt(0));
        if (ink.isEmpty())
            continue;
        const qreal gap = layout->blockBoundingRect(next).top() + ink.top() -
                          (layout->blockBoundingRect(block).top() + *underline);
        if (gap < 0)
            room.emplace_back(block.position(), std::ceil(-gap));
    }
    QTextCursor cursor(&m_document);
    for (const auto &[position, pixels] : room) {
        cursor.setPosition(position);
        QTextBlockFormat format = cursor.blockFormat();
        format.setBottomMargin(pixels);
        cursor.setBlockFormat(format);
    }
}

void RichPage::setBackStyle(BackStyle style)
{
    if (style == m_backStyle)
        return;
    m_backStyle = style;
    setAttribute(Qt::WA_OpaquePaintEvent, style == BackStyle::Opaque);
    update();
}

void RichPage::setBackColor(common::ColourValue colour)
{
    if (colour == m_backColour)
        return;
    m_backColour = colour;
    update();
}

void RichPage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect clip = event->rect() & rect();
    if (m_backStyle == BackStyle::Opaque)
        painter.fillRect(clip, toQColor(m_backColour));
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette = palette(); // text without a colour of its own takes the widget's text colour
    m_document.documentLayout()->draw(&painter, context);
    if (hasFocus())
        paintFocusFrame(painter);
}

void RichPage::paintFocusFrame(QPainter &painter)
{
    // The page may reach beyond its window: the frame goes round what is seen of it, dotted in
    // white or black, whichever stands out from the colour behind the page.
    const QRect seen = visibleRegion().boundingRect();
    if (seen.width() < 2 || seen.height() < 2)
        return;
    const QColor behind = m_backStyle == BackStyle::Opaque
                              ? toQColor(m_backColour)
                              : parentWidget()->palette().color(QPalette::Window);
    painter.setClipping(false);
    painter.setPen(QPen(behind.lightness() < 128 ? Qt::white : Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(seen.adjusted(0, 0, -1, -1));
}

void RichPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_document.setDefaultFont(font());
    Control<QWidget>::changeEvent(event);
}

} // namespace ui
