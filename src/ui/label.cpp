// Label: text drawn by hand, with auto-size, single border, alignment and back style.
#include "ui/label.h"

#include "ui/accessible.h"
#include "ui/fonts.h"
#include "ui/form.h"
#include "ui/perfont.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ui {

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QStringList splitLines(const QString &text)
{
    // Most texts are a single line (the clock's every second).
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return QStringList{text};
    return spokenLines(text).split(QLatin1Char('\n'));
}

// What labels show, with the signs and letters that reach highest and lowest: how far the glyphs of
// a face reach from the baseline. Japanese faces declare a taller line than their glyphs use (IPA
// Mincho at 12 points: 18 pixels for glyphs within 16, one em), which would push the clock's rows
// below its window. Of each kind, the ones that reach furthest in the faces we know (the Japanese,
// Latin and symbol faces of the desktop, upright and italic, thin and bold, 5 to 64 points); each
// after the characters that give it the script, and so the face, it has in a label's text (a sign
// after half-width katakana, as in ｽｹｼﾞｭｰﾙ 12:45), and no two that a face joins into one glyph.
const QString kInkSample = QStringLiteral("月定食校終容告ﾄ({|,;ÀÉÅÇbdfhklgjpqy");

// How far the glyphs of a text reach around its baseline, each glyph in the face that draws it.
QRectF inkAroundBaseline(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layOutOneLine(layout, Qt::LeftToRight);
    const QTextLine line = layout.lineAt(0);
    return inkOfLine(line).translated(0, -line.y() - line.ascent());
}

// Where a glyph's outline reaches across, pixels from its pen: its bounding rect comes in whole
// pixels, outward, which would take a glyph ending at 9.1 with an advance of 9.5 for one reaching
// past it. A glyph without an outline (a bitmap emoji) keeps the bounding rect `box`.
QRectF outlineBox(const QRawFont &face, quint32 glyph, const QRectF &box)
{
    const QRectF outline = face.pathForGlyph(glyph).boundingRect();
    return outline.isEmpty() ? box : outline;
}

// The whole pixels a reach takes; a sliver of a sixteenth of a pixel or less (IPA P Gothic's "A",
// 1/64 before its pen) inks too faintly to need one.
int wholePixels(qreal reach)
{
    return std::max(0, int(std::ceil(reach - 1.0 / 16)));
}

struct Reaches {
    qreal above = 0, below = 0, left = 0, right = 0;
};
// `outlines`, if given, keeps the outline box of each glyph of `primary` the line holds.
Reaches reachesBeyond(const QTextLine &line, const QRawFont &primary, bool eachGlyph,
                      QHash<quint32, QRectF> *outlines = nullptr)
{
    Reaches r;
    const qreal advance = line.horizontalAdvance();
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont face = run.rawFont();
        const bool other = face != primary;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> places = run.positions();
        const QList<QPointF> advances = eachGlyph ? face.advancesForGlyphIndexes(glyphs) : QList<QPointF>();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF box = face.boundingRect(glyphs[i]);
            if (box.isEmpty())
                continue;
            const QRectF outline = outlineBox(face, glyphs[i], box);
            if (outlines && !other)
                outlines->insert(glyphs[i], outline);
            const qreal start = eachGlyph ? places[i].x() : 0;
            const qreal end = eachGlyph ? places[i].x() + advances[i].x() : advance;
            r.left = std::max(r.left, start - (places[i].x() + outline.left()));
            r.right = std::max(r.right, places[i].x() + outline.right() - end);
            if (other) {
                r.above = std::max(r.above, std::min(-box.top(), face.ascent()));
                r.below = std::max(r.below, std::min(box.bottom(), face.descent()));
            }
        }
    }
    return r;
}

// drawText() turns tabs into spaces and splits a text at U+009C into variants; such lines keep it.
bool drawnAsLaidOut(const QString &line)
{
    return !line.isEmpty() && !line.contains(u'\t') && !line.contains(QChar(0x9C));
}

// A line drawn as one or more lines, and where each of its characters is drawn among them.
struct FittedLine {
    QStringList lines;
    QList<std::pair<qsizetype, qsizetype>> drawnAt; // (line among `lines`, column), by column
};

// Qt's elision may take the "…" of a design face's stand-in for narrower than it is drawn, and a
// title would run over the countdown beside it: elided again with the overshoot taken off.
QString elidedWithin(const QString &text, qreal room, const QFontMetricsF &metrics)
{
    QString cut = metrics.elidedText(text, Qt::ElideRight, room);
    for (qreal asked = room; !cut.isEmpty();) {
        const qreal over = metrics.horizontalAdvance(cut) - room;
        if (over <= 0)
            break;
        asked -= std::max<qreal>(over, 1);
        cut = metrics.elidedText(text, Qt::ElideRight, asked);
    }
    return cut;
}

// The last word stays whole: a schedule title's " まで" or " から" tells before from after.
FittedLine cutLine(const QString &line, qreal room, const QFontMetricsF &metrics)
{
    const qsizetype space = line.lastIndexOf(u' ');
    const QString tail = space > 0 ? line.mid(space) : QString();
    const QString head = tail.isEmpty() ? line : line.left(space);
    const qreal headRoom = room - metrics.horizontalAdvance(tail);
    QString cut;
    if (!tail.isEmpty() && headRoom >= metrics.horizontalAdvance(QChar(0x2026)))
        cut = elidedWithin(head, headRoom, metrics) + tail;
    else
        cut = elidedWithin(line, room, metrics);
    const qsizetype headKept = cut.endsWith(tail) ? cut.size() - tail.size() : cut.size();
    qsizetype kept = 0;
    while (kept < headKept && kept < head.size() && cut[kept] == head[kept])
        ++kept;
    FittedLine fitted{{cut}, {}};
    fitted.drawnAt.reserve(line.size());
    for (qsizetype column = 0; column < line.size(); ++column) {
        if (column < kept)
            fitted.drawnAt.append({0, column});
        else if (column >= head.size() && cut.endsWith(tail))
            fitted.drawnAt.append({0, headKept + column - head.size()});
        else
            fitted.drawnAt.append({0, std::min(kept, cut.size())}); // left out: where "…" stands
    }
    return fitted;
}

// Broken where the line may break (between Japanese characters, at spaces), each part at most
// `room` wide where it can be; the spaces at a break are not drawn.
FittedLine wrapLine(const QString &line, qreal room, const QFont &font, QPaintDevice *device)
{
    QTextLayout layout(line, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine())
        l.setLineWidth(room);
    layout.endLayout();
    FittedLine fitted;
    fitted.drawnAt.reserve(line.size());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine l = layout.lineAt(i);
        QString part = line.mid(l.textStart(), l.textLength());
        while (part.size() > 1 && part.back().isSpace())
            part.chop(1);
        for (int column = 0; column < l.textLength(); ++column)
            fitted.drawnAt.append({qsizetype(i), std::min<qsizetype>(column, part.size())});
        fitted.lines.append(part);
    }
    return fitted;
}

quint64 g_linesShaped = 0; // by laidLines(), of every label

} // namespace

// What labels measured of a font on a device of one resolution.
struct Label::FontMeasures {
    std::optional<LineBox> lineBox;
    std::optional<CharactersInk> charactersInk;
};

Label::FontMeasures &Label::sharedMeasures() const
{
    static PerFont<FontMeasures> kept;
    return kept.of(m_drawn, this, [] { return FontMeasures{}; });
}

Label::Label(QWidget *parent)
    : PaintedControl(parent), m_written{QString()}, m_lines{QString()},
      m_drawn(withInstalledFaces(drawingFont(font()))), m_backColour(windowFaceColour())
{
    opaquenessChanged();
    // The label keeps the mouse to itself: a press on it never reaches the window beneath.
    setAttribute(Qt::WA_NoMousePropagation);
}

void Label::setText(const QString &text)
{
    if (text == m_text)
        return;
    std::optional<GlyphLine> before = std::move(m_glyphs);
    const QList<QRect> inksBefore = std::move(m_inks);
    if (!before && m_laid && m_laid->size() == 1 && m_laid->front())
        before = glyphLineOf(m_laid->front()->lineAt(0));
    m_text = text;
    m_facesPending = m_facesPending || !isAscii(text); // a times text keeps the faces it has
    m_written = splitLines(text);
    fitLinesToLimit();
    // As a QLabel: a reader learns of the new name and reads it when asked; it does not speak
    // every change, so the clock does not talk every second.
    if (accessibleName().isEmpty())
        notifyAccessible(this, QAccessible::NameChanged);
    forgetLaidLines();
    layFromTable();
    const QSize oldSize = size();
    fit();
    if (m_fitPending)
        return; // its window is not on the screen yet
    // A clock's text changes in its last digits: repaint from the first glyph that changed, when
    // the text on screen and the new one are single lines. A resize repaints all anyway.
    if (size() == oldSize && m_lines.size() == 1 && before) {
        repaintPart(changedSince(*before, inksBefore));
        return;
    }
    repaintAll();
}

void Label::lookUpTable()
{
    if (!m_tableLooked) {
        m_table = GlyphTable::of(m_drawn, this);
        m_tableLooked = true;
    }
}

void Label::layFromTable()
{
    if (m_lines.size() != 1 || layoutDirection() != Qt::LeftToRight ||
        !GlyphTable::mayHold(m_lines.constFirst()))
        return;
    // Building a font's table lays out every pair of its characters: a label not drawn yet leaves
    // it until it has been, so the window's first frame does not wait for fonts it may not keep.
    if (!m_drawnOnce)
        return;
    lookUpTable();
    if (!m_table)
        return;
    if (std::optional<GlyphTable::Laid> laid = m_table->lay(m_lines.constFirst())) {
        m_glyphs = std::move(laid->glyphs);
        m_tableWidth = laid->width;
        m_inks = std::move(laid->inks);
    }
}

Label::Reach Label::reach() const
{
    if (!m_reach) {
        const QFontMetricsF metrics(m_drawn);
        m_reach = Reach{std::max<qreal>(0, -metrics.minLeftBearing()),
                        std::max<qreal>(0, -metrics.minRightBearing())};
    }
    return *m_reach;
}

QRect Label::changedSince(const GlyphLine &before, const QList<QRect> &inksBefore)
{
    if (m_alignment != Alignment::Left || layoutDirection() != Qt::LeftToRight)
        return rect();
    if (!m_glyphs) {
        const QTextLayout *now = laidLines().front().get();
        if (!now)
            return rect();
        m_glyphs = glyphLineOf(now->lineAt(0));
    }
    // Glyphs equal in font, index and place draw the same pixels.
    if (!m_glyphs || m_glyphs->font != before.font)
        return rect();
    const GlyphLine &after = *m_glyphs;
    const auto same = [&](qsizetype i, qsizetype j) {
        return before.indexes[i] == after.indexes[j] && samePlace(before.places[i], after.places[j]);
    };
    qsizetype first = 0;
    while (first < before.indexes.size() && first < after.indexes.size() && same(first, first))
        ++first;
    if (first == before.indexes.size() && first == after.indexes.size())
        return {}; // other characters, the same glyphs: it looks the same
    // The glyphs after the change, equal in index and place in both, need no repaint either.
    qsizetype tailBefore = before.indexes.size();
    qsizetype tailAfter = after.indexes.size();
    while (tailBefore > first && tailAfter > first && same(tailBefore - 1, tailAfter - 1)) {
        --tailBefore;
        --tailAfter;
    }
    // The ink was measured on pixels of the text's own size: on a scaled screen the reach serves.
    if (m_tableWidth && devicePixelRatioF() == 1.0 && inksBefore.size() == before.indexes.size())
        return changedInk(inksBefore, first, tailBefore, tailAfter);
    qreal x = std::numeric_limits<qreal>::max();
    if (first < before.places.size())
        x = before.places[first].x();
    if (first < after.places.size())
        x = std::min(x, after.places[first].x());
    // Glyphs may reach beyond their origin and advance (italics): widen by the font's largest reach.
    const Reach r = reach();
    const int leftReach = int(std::ceil(r.left)) + 1;
    const int rightReach = int(std::ceil(r.right)) + 1;
    const QRect all = rect();
    const int origin = textRect().left();
    const int left = std::max(0, origin + int(std::floor(x)) - leftReach);
    int right = all.width();
    if (tailBefore < before.indexes.size())
        right = std::min(right, origin + int(std::ceil(before.places[tailBefore].x())) + rightReach);
    return QRect(left, 0, right - left, all.height());
}

QRect Label::changedInk(const QList<QRect> &inksBefore, qsizetype first, qsizetype tailBefore,
                        qsizetype tailAfter) const
{
    // Pixel columns from the line's origin.
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    const auto take = [&](const QRect &ink) {
        if (!ink.isEmpty()) {
            left = std::min(left, ink.left());
            right = std::max(right, ink.right() + 1);
        }
    };
    for (qsizetype i = first; i < tailBefore; ++i)
        take(inksBefore[i]);
    for (qsizetype i = first; i < tailAfter; ++i)
        take(m_inks[i]);
    if (left >= right)
        return QRect(); // only spaces changed
    // Widened to the next column free of ink on each side, and one more: every glyph that inks in
    // the part then lies whole and strictly inside it, which Qt blends without setting up a clip
    // (a neighbour touching the change costs less drawn whole than the clip would).
    for (bool grown = true; grown;) {
        grown = false;
        for (const QRect &ink : m_inks) {
            if (ink.isEmpty())
                continue;
            if (ink.left() < left && ink.right() + 1 >= left) {
                left = ink.left();
                grown = true;
            }
            if (ink.right() + 1 > right && ink.left() <= right) {
                right = ink.right() + 1;
                grown = true;
            }
        }
    }
    --left;
    ++right;
    // Inside the border when the glyphs keep off its rows (digits do), so that one fill does for
    // the back; else at the label's full height, where they keep off the part's edges all the same.
    const QRect content = contentRect();
    const int originY = content.top() + lineBox().shift;
    const bool offBorder = std::all_of(m_inks.begin(), m_inks.end(), [&](const QRect &ink) {
        return ink.isEmpty() || ink.right() < left || ink.left() >= right ||
               (ink.top() + originY > content.top() && ink.bottom() + originY < content.bottom());
    });
    const QRect rows = offBorder ? content : rect();
    return QRect(textRect().left() + left, rows.top(), right - left, rows.height()) & rect();
}

bool Label::drawTableGlyphs(QPainter &painter, QPoint origin, const QRect &textArea) const
{
    // The glyphs that ink in the part, each drawn whole; no clip when all of them lie inside it.
    const GlyphLine &glyphs = *m_glyphs;
    qsizetype first = -1, end = 0;
    bool inside = true;
    for (qsizetype i = 0; i < m_inks.size(); ++i) {
        if (m_inks[i].isEmpty())
            continue;
        const QRect inked = m_inks[i].translated(origin);
        if (inked.right() < textArea.left() || inked.left() > textArea.right())
            continue;
        if (first < 0)
            first = i;
        end = i + 1;
        inside = inside && textArea.contains(inked);
    }
    if (first < 0)
        return false;
    if (!inside)
        painter.setClipRect(textArea);
    QGlyphRun run;
    run.setRawFont(glyphs.font);
    run.setGlyphIndexes(glyphs.indexes.mid(first, end - first));
    run.setPositions(glyphs.places.mid(first, end - first));
    drawGlyphs(painter, origin, run);
    return !inside;
}

void Label::fitLinesToLimit()
{
    m_lines = m_written;
    m_drawnAt.clear();
    m_firstDrawn.clear();
    if (m_widthLimit)
        cutOrWrapLines();
    if (!m_rows.empty() || !m_paragraphStarts.isEmpty())
        placeRows();
}

void Label::placeRows()
{
    // Each paragraph but the first starts a line's height below the one before it.
    m_rows.clear();
    if (m_paragraphStarts.isEmpty())
        return;
    std::vector<bool> gapAbove(size_t(m_lines.size()), false);
    for (const qsizetype start : m_paragraphStarts)
        if (start > 0 && start < m_written.size())
            gapAbove[size_t(m_firstDrawn.empty() ? start : m_firstDrawn[size_t(start)])] = true;
    int row = 0;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        row += gapAbove[size_t(i)] && i > 0;
        m_rows.push_back(row++);
    }
}

void Label::setParagraphStarts(QList<qsizetype> lines)
{
    if (lines == m_paragraphStarts)
        return;
    m_paragraphStarts = std::move(lines);
    placeRows();
    fit();
    repaintAll();
}

void Label::cutOrWrapLines()
{
    if (!m_widthLimit)
        return;
    const qreal room = *m_widthLimit - 2 * borderWidth();
    const QFontMetricsF metrics(m_drawn);
    const auto tooWide = [&](const QString &line) { return metrics.horizontalAdvance(line) > room; };
    if (std::none_of(m_written.begin(), m_written.end(), tooWide))
        return;
    m_lines.clear();
    m_drawnAt.reserve(size_t(m_written.size()));
    for (const QString &line : m_written) {
        FittedLine fitted{{line}, {}};
        if (tooWide(line))
            fitted = m_overflow == Overflow::Cut ? cutLine(line, room, metrics)
                                                 : wrapLine(line, room, m_drawn, this);
        else
            for (qsizetype column = 0; column < line.size(); ++column)
                fitted.drawnAt.append({0, column});
        m_firstDrawn.push_back(m_lines.size());
        QList<DrawnAt> at;
        at.reserve(fitted.drawnAt.size());
        for (const auto &[drawnLine, column] : fitted.drawnAt)
            at.append({m_lines.size() + drawnLine, column});
        m_drawnAt.push_back(std::move(at));
        m_lines.append(fitted.lines);
    }
}

void Label::setWidthLimit(std::optional<float> twips, Overflow overflow)
{
    const std::optional<int> limit = twips ? std::optional(std::max(0, toPixels(*twips))) : std::nullopt;
    if (limit == m_widthLimit && overflow == m_overflow)
        return;
    m_widthLimit = limit;
    m_overflow = overflow;
    const QStringList drawnBefore = m_lines;
    fitLinesToLimit();
    // Lines the limit leaves whole keep their layout and ink (a title within its room).
    if (m_lines != drawnBefore) {
        forgetLaidLines();
        layFromTable();
    }
    fit();
    repaintAll();
}

float Label::widthFor(const QString &text) const
{
    const TextInk ink = GlyphTable::mayHold(text) ? charactersInk(text) : TextInk{};
    return toTwips(int(std::ceil(QFontMetricsF(m_drawn).horizontalAdvance(text) + ink.right)) + ink.left +
                   2 * borderWidth());
}

void Label::setAutoSize(bool autoSize)
{
    if (autoSize == m_autoSize)
        return;
    m_autoSize = autoSize;
    fit();
}

void Label::setBorder(bool border)
{
    if (border == m_border)
        return;
    m_border = border;
    if (m_widthLimit) {
        fitLinesToLimit(); // the border takes its room from the text's
        forgetLaidLines();
        layFromTable();
    }
    fit();
    repaintAll();
}

void Label::setAlignment(Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    repaintAll();
}

void Label::setBackStyle(BackStyle style)
{
    if (style == m_backStyle)
        return;
    m_backStyle = style;
    opaquenessChanged();
    repaintAll();
}

void Label::setBackColor(common::ColourValue colour)
{
    if (colour == m_backColour)
        return;
    m_backColour = colour;
    if (m_backStyle == BackStyle::Opaque)
        repaintAll();
}

void Label::setForeColor(common::ColourValue colour)
{
    if (colour == m_foreColour)
        return;
    m_foreColour = colour;
    repaintAll();
}

const std::vector<std::unique_ptr<QTextLayout>> &Label::laidLines() const
{
    if (m_laid)
        return *m_laid;
    // As drawText() lays out a single line: the painter's font on this device, the widget's
    // direction, no wrapping, trailing spaces kept.
    std::vector<std::unique_ptr<QTextLayout>> laid;
    laid.reserve(size_t(m_lines.size()));
    for (const QString &line : m_lines) {
        if (!drawnAsLaidOut(line)) {
            laid.push_back(nullptr);
            continue;
        }
        auto layout = std::make_unique<QTextLayout>(line, m_drawn, this);
        layout->setCacheEnabled(true); // keeps the shaped glyphs for drawing
        layOutOneLine(*layout, layoutDirection());
        ++g_linesShaped;
        laid.push_back(std::move(layout));
    }
    m_laid = std::move(laid);
    return *m_laid;
}

Label::LineBox Label::lineBox() const
{
    if (m_textLineBox)
        return *m_textLineBox;
    LineBox box = fontLineBox();
    // A fallback face's glyph reaching beyond the face's own line (㋿ from Noto Serif CJK JP in an
    // IPA Mincho title) would be cut: the line grows to hold it.
    const TextInk ink = textInk();
    if (ink.above > box.above || ink.below > box.below) {
        const int baseline = box.above - box.shift;
        box.above = std::max(box.above, ink.above);
        box.below = std::max(box.below, ink.below);
        box.shift = box.above - baseline;
    }
    m_textLineBox = box;
    return box;
}

Label::TextInk Label::measureTextInk() const
{
    const auto isAsciiLine = [](const QString &line) { return isAscii(line); };
    TextInk ink;
    if (m_tableWidth || (m_lines.size() == 1 && GlyphTable::mayHold(m_lines.front()))) {
        ink = charactersInk(m_lines.front()); // a time changes every second: its reach once a font
    } else if (!std::all_of(m_lines.begin(), m_lines.end(), isAsciiLine) || m_drawn.italic()) {
        // Other texts change rarely; one of ASCII alone is drawn by the font's face upright.
        const QRawFont primary = QRawFont::fromFont(m_drawn);
        Reaches all;
        const auto &laid = laidLines();
        for (const auto &layout : laid) {
            if (!layout)
                continue;
            const Reaches r = reachesBeyond(layout->lineAt(0), primary, false);
            all = {std::max(all.above, r.above), std::max(all.below, r.below), std::max(all.left, r.left),
                   std::max(all.right, r.right)};
        }
        ink = {int(std::ceil(all.above)), int(std::ceil(all.below)), wholePixels(all.left), all.right};
    }
    m_textInk = ink;
    return ink;
}

Label::TextInk Label::charactersInk(QStringView text) const
{
    const QString &characters = GlyphTable::characters();
    if (!m_charactersInk)
        m_charactersInk = sharedMeasures().charactersInk;
    if (!m_charactersInk) {
        // Above and below from the faces that draw them; beside, each character's own glyph in the
        // font's face, so that a countdown takes the reach of its digits, not of " (PM)".
        QTextLayout layout(characters, m_drawn, const_cast<Label *>(this));
        layOutOneLine(layout, Qt::LeftToRight);
        const QRawFont primary = QRawFont::fromFont(m_drawn);
        // Each glyph's outline is read once: its path is built from the face's file.
        QHash<quint32, QRectF> outlines;
        const Reaches r = reachesBeyond(layout.lineAt(0), primary, true, &outlines);
        CharactersInk ink;
        ink.above = int(std::ceil(r.above));
        ink.below = int(std::ceil(r.below));
        const QList<quint32> glyphs = primary.glyphIndexesForString(characters);
        const QList<QPointF> advances = primary.advancesForGlyphIndexes(glyphs);
        for (qsizetype i = 0; i < glyphs.size() && i < characters.size(); ++i) {
            const QRectF bounds = glyphs[i] ? primary.boundingRect(glyphs[i]) : QRectF();
            const auto known = outlines.constFind(glyphs[i]);
            const QRectF box = bounds.isEmpty()           ? bounds
                               : known != outlines.cend() ? *known
                                                          : outlineBox(primary, glyphs[i], bounds);
            if (box.isEmpty())
                continue;
            const CharactersInk::Sides sides{wholePixels(-box.left()),
                                             std::max<qreal>(0, box.right() - advances[i].x())};
            if (CharactersInk::Sides *slot = ink.sidesOf(characters[i]))
                *slot = sides;
            if (characters[i].isDigit())
                ink.digits = {std::max(ink.digits.left, sides.left), std::max(ink.digits.right, sides.right)};
            else
                ink.othersReach = ink.othersReach || sides.left > 0 || sides.right > 0;
        }
        m_charactersInk = ink;
        sharedMeasures().charactersInk = ink;
    }
    // The digits, which change every second, and the text's other characters.
    TextInk ink{m_charactersInk->above, m_charactersInk->below, m_charactersInk->digits.left,
                m_charactersInk->digits.right};
    if (!m_charactersInk->othersReach)
        return ink; // upright faces: no glyph of the table reaches beyond its advance
    for (const QChar c : text) {
        if (unsigned(c.unicode() - u'0') < 10u)
            continue; // taken above
        if (const CharactersInk::Sides *sides = m_charactersInk->sidesOf(c)) {
            ink.left = std::max(ink.left, sides->left);
            ink.right = std::max(ink.right, sides->right);
        }
    }
    return ink;
}

Label::LineBox Label::fontLineBox() const
{
    if (m_lineBox)
        return *m_lineBox;
    if (const std::optional<LineBox> shared = sharedMeasures().lineBox)
        return *(m_lineBox = shared);
    // The baseline stays where the ascent puts it, unless the glyphs reach less high; the line ends
    // below the lowest glyph, never lower than the face's own line.
    const QFontMetricsF metrics(m_drawn);
    const int baseline = qRound(metrics.ascent());
    const int fullLine = int(std::ceil(metrics.height()));
    const QRectF ink = inkAroundBaseline(kInkSample, m_drawn);
    LineBox box;
    box.above = std::clamp(int(std::ceil(-ink.top())), 1, std::max(1, baseline));
    box.below = std::clamp(int(std::ceil(ink.bottom())), 0, std::max(0, fullLine - baseline));
    box.shift = box.above - baseline;
    m_lineBox = box;
    sharedMeasures().lineBox = box;
    return box;
}

QRectF Label::characterRect(qsizetype line, qsizetype column) const
{
    if (line < 0 || line >= m_written.size() || column < 0 || column >= m_written[line].size())
        return {};
    if (!m_drawnAt.empty()) {
        const DrawnAt at = m_drawnAt[size_t(line)][column];
        line = at.line;
        column = at.column;
        if (column >= m_lines[line].size())
            return {}; // a space at a break
    }
    const QString &text = m_lines[line];
    const QFontMetricsF metrics(m_drawn);
    const QRect content = textRect();
    const qreal room = content.width() - metrics.horizontalAdvance(text);
    const qreal left = content.left() + (m_alignment == Alignment::Centre  ? room / 2
                                         : m_alignment == Alignment::Right ? room
                                                                           : 0);
    const LineBox box = lineBox();
    return QRectF(left + metrics.horizontalAdvance(text.left(column)),
                  content.top() + rowOf(line) * box.height(), metrics.horizontalAdvance(text.mid(column, 1)),
                  box.height());
}

QSize Label::sizeHint() const
{
    qreal textWidth = 0;
    if (m_tableWidth) {
        textWidth = *m_tableWidth;
    } else {
        const QFontMetricsF metrics(m_drawn);
        const auto &laid = laidLines();
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QTextLayout *layout = laid[size_t(i)].get();
            textWidth = std::max(textWidth, layout ? layout->lineAt(0).horizontalAdvance()
                                                   : metrics.horizontalAdvance(m_lines[i]));
        }
    }
    const int border = 2 * borderWidth();
    const TextInk ink = textInk();
    int width = int(std::ceil(textWidth + ink.right)) + ink.left + border;
    if (m_widthLimit)
        width = std::min(width, std::max(*m_widthLimit, border)); // a glyph wider than the limit is cut
    const int rows = m_lines.isEmpty() ? 0 : rowOf(m_lines.size() - 1) + 1;
    return QSize(width, rows * lineBox().height() + border);
}

void Label::takeFacesForText()
{
    if (!std::exchange(m_facesPending, false))
        return;
    // A character the design face's first stand-in lacks comes from the next one (IPA Mincho's
    // missing ㋿ from Noto Serif CJK JP), looked up for the font and text the label is measured
    // with: the design's own texts and fonts load no face of their own.
    QFont drawn = withInstalledFaces(drawingFont(font()), m_text);
    if (drawn == m_drawn)
        return;
    m_drawn = std::move(drawn);
    forgetFontMeasures();
    fitLinesToLimit();
    forgetLaidLines();
    layFromTable();
}

quint64 Label::linesShaped()
{
    return g_linesShaped;
}

void Label::fit()
{
    // Measured once the window shows it or someone asks, with the font and text it then has. A
    // label kept hidden waits likewise: a countdown of a row turned off changes every second,
    // and is laid out only if it shows again.
    const auto *form = qobject_cast<const Form *>(window());
    const bool deferred = (form && form->labelSizesDeferred()) || keptHidden();
    if (!deferred)
        takeFacesForText();
    if (!m_autoSize)
        return;
    if (deferred) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    resizePixels(sizeHint());
}

void Label::fitIfPending()
{
    takeFacesForText();
    if (!m_fitPending)
        return;
    m_fitPending = false;
    if (m_autoSize)
        resizePixels(sizeHint());
}

void Label::setVisible(bool visible)
{
    const bool showing = visible && keptHidden();
    PaintedControl::setVisible(visible);
    if (showing && (m_fitPending || m_facesPending))
        fit();
}

float Label::width() const
{
    const_cast<Label *>(this)->fitIfPending(); // the size it has, measured now
    return PaintedControl::width();
}

float Label::height() const
{
    const_cast<Label *>(this)->fitIfPending();
    return PaintedControl::height();
}

void Label::paintPart(QPainter &painter, const QRect &part) const
{
    const QRect all = rect();
    const QRect area = part & all;
    if (area.isEmpty())
        return;
    const QRect content = contentRect();
    paintBackAndFrame(painter, all, area,
                      m_backStyle == BackStyle::Opaque ? std::optional(toQColor(m_backColour)) : std::nullopt,
                      m_border ? std::optional(QColor(Qt::black)) : std::nullopt);
    if (const QRect textArea = area & content;
        !textArea.isEmpty() && drawLines(painter, textRect(), textArea))
        painter.setClipping(false);
    if (!m_drawnOnce) {
        m_drawnOnce = true;
        // Once these pixels are out, the font's table is built (a clock's first frame shows its
        // design texts; the times come with the first tick, which should not wait for it).
        auto *self = const_cast<Label *>(this);
        QTimer::singleShot(0, self, [self] {
            if (self->m_showsTimes)
                self->lookUpTable();
            self->layFromTable();
            self->fit();
        });
    }
}

bool Label::drawLines(QPainter &painter, const QRect &text, const QRect &textArea) const
{
    const int horizontal = m_alignment == Alignment::Centre  ? Qt::AlignHCenter
                           : m_alignment == Alignment::Right ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    painter.setPen(toQColor(m_foreColour));
    // Left-aligned lines draw from their layout, shaped when the text changed; drawText() would
    // shape each line again at every paint. Others take drawText()'s own placing.
    const bool fromLayout = horizontal == Qt::AlignLeft && layoutDirection() == Qt::LeftToRight;
    const LineBox box = lineBox();
    // A single line whose glyphs are known draws those that reach into the part repainted (a
    // single line's box is the whole content, so nothing cuts it but the border).
    if (fromLayout && m_glyphs && m_lines.size() == 1) {
        const QPoint origin(text.left(), text.top() + box.shift);
        if (m_tableWidth && painter.device()->devicePixelRatioF() == 1.0)
            return drawTableGlyphs(painter, origin, textArea);
        painter.setClipRect(textArea);
        drawGlyphsIn(painter, origin, textArea.left() - text.left(), textArea.right() + 1 - text.left());
        return true;
    }
    painter.setClipRect(textArea);
    painter.setFont(m_drawn); // glyph runs carry their font; layouts and drawText() take the painter's
    const auto &laid = laidLines();
    const qreal ascent = QFontMetricsF(m_drawn).ascent();
    const TextInk ink = textInk();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // A line's box reaches to the next line, the last one to the label's bottom; its text is
        // drawn `shift` from where the face's ascent would put it.
        const qreal y = text.top() + rowOf(i) * box.height();
        if (y > text.bottom())
            break;
        const bool last = i + 1 == m_lines.size();
        const qreal height = last ? std::max<qreal>(box.height(), text.bottom() + 1 - y) : box.height();
        const QRectF lineRect(text.left(), y, text.width(), height);
        const QTextLayout *laidOut = laid[size_t(i)].get();
        // A line that another face's glyphs make taller keeps its baseline where the face's own
        // ascent puts it, as its neighbours have theirs.
        const qreal taller = laidOut ? laidOut->lineAt(0).ascent() - ascent : 0;
        const QRectF textRect = lineRect.adjusted(0, box.shift - taller, 0, 0);
        const QTextLayout *layout = fromLayout ? laidOut : nullptr;
        if (laidOut && linesInOneBit()) {
            // From the glyphs' outlines, placed as drawText() places the line.
            const QTextLine line = laidOut->lineAt(0);
            const qreal room = lineRect.width() - line.naturalTextWidth();
            const qreal x = horizontal == Qt::AlignHCenter ? room / 2
                            : horizontal == Qt::AlignRight ? room
                                                           : 0;
            painter.save();
            painter.setClipRect(lineRect.adjusted(-ink.left, 0, std::ceil(ink.right), 0), Qt::IntersectClip);
            for (const QGlyphRun &run : line.glyphRuns())
                drawGlyphRunSmooth(painter, textRect.topLeft() + QPointF(x, 0), run);
            painter.restore();
        } else if (layout) {
            // drawText() cuts a line that does not fit its box at the box.
            const bool fits = layout->lineAt(0).naturalTextWidth() <= lineRect.width();
            if (!fits) {
                painter.save();
                painter.setClipRect(lineRect.adjusted(-ink.left, 0, std::ceil(ink.right), 0),
                                    Qt::IntersectClip);
            }
            layout->draw(&painter, textRect.topLeft());
            if (!fits)
                painter.restore();
        } else if (!m_lines[i].isEmpty()) {
            painter.drawText(textRect, horizontal | Qt::AlignTop | Qt::TextSingleLine, m_lines[i]);
        }
    }
    return true;
}

void Label::drawGlyphsIn(QPainter &painter, QPointF origin, qreal left, qreal right) const
{
    // Only the glyphs that reach into the repainted part, from `left` to `right` in the line; the
    // others would be cut away anyway, at the cost of placing each.
    const Reach r = reach();
    const qreal leftReach = r.left + 1;
    const qreal rightReach = r.right + 1;
    const QList<QPointF> &places = m_glyphs->places;
    const qsizetype n = places.size();
    qsizetype first = 0;
    while (first + 1 < n && places[first + 1].x() + rightReach < left)
        ++first;
    qsizetype end = first;
    while (end < n && places[end].x() - leftReach <= right)
        ++end;
    QGlyphRun run;
    run.setRawFont(m_glyphs->font);
    run.setGlyphIndexes(m_glyphs->indexes.mid(first, end - first));
    run.setPositions(places.mid(first, end - first));
    drawGlyphs(painter, origin, run);
}

void Label::drawGlyphsOnce(QPainter &painter, QPointF origin, const QGlyphRun &run) const
{
    // A face that draws in one bit, as a fontconfig may have it for the IPA faces at small sizes,
    // is drawn from its outlines, smooth, as the sizes beside it are.
    if (!m_glyphsOneBit)
        m_glyphsOneBit = drawsInOneBit(run.rawFont());
    drawGlyphRunSmooth(painter, origin, run);
}

bool Label::linesInOneBit() const
{
    if (!m_linesOneBit) {
        m_linesOneBit = false;
        for (const auto &layout : laidLines())
            if (layout)
                for (const QGlyphRun &run : layout->lineAt(0).glyphRuns())
                    m_linesOneBit = *m_linesOneBit || drawsInOneBit(run.rawFont());
    }
    return *m_linesOneBit;
}

void Label::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_drawn = withInstalledFaces(drawingFont(font()));
        m_facesPending = !isAscii(m_text);
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        fitLinesToLimit();
        forgetFontMeasures();
        forgetLaidLines();
        layFromTable();
        fit();
        repaintAll();
    }
    PaintedControl::changeEvent(event);
}

} // namespace ui
