// GlyphTable: the glyphs of the clock's digit texts in one font, shaped once for all of them.
#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QGlyphRun;
class QPaintDevice;
class QPainter;
class QTextLayout;
class QTextLine;

namespace ui {

// A single line's glyphs in one font and their pen positions (the baseline at y), as
// QTextLine::glyphRuns() gives them.
struct GlyphLine {
    QRawFont font;
    QList<quint32> indexes;
    QList<QPointF> places;
};
// Exactly equal (QPointF's own == allows a small difference).
inline bool samePlace(QPointF a, QPointF b)
{
    return a.x() == b.x() && a.y() == b.y();
}
// Exactly equal, glyph by glyph and place by place.
bool sameGlyphs(const GlyphLine &a, const GlyphLine &b);

// The glyphs of `line` when one font draws all of them; none when it is empty or takes several.
std::optional<GlyphLine> glyphLineOf(const QTextLine &line);

// Whether `face` draws its glyphs in one bit, black or nothing: a fontconfig that turns anti-aliasing
// off for a face at small sizes (as Japanese desktops often set it for the IPA faces, to draw them
// from their bitmaps) has Qt draw them so, whatever a QFont's style strategy asks. Found out once
// for each face and size, by drawing a glyph.
bool drawsInOneBit(const QRawFont &face);
// Draws `run` as QPainter::drawGlyphRun() does, from the glyphs' outlines, anti-aliased, where its
// face draws in one bit; each glyph's outline is kept for the next time.
void drawGlyphRunSmooth(QPainter &painter, QPointF origin, const QGlyphRun &run);

// Where the glyphs of a laid-out line reach, each glyph in the face that draws it, in its layout's
// pixels; empty for a line that inks nothing. QFontMetricsF::tightBoundingRect() of a text of
// several scripts joins its runs by their highest top and their tallest height, which can stop
// short of the lowest glyph.
QRectF inkOfLine(const QTextLine &line);

// Lays out all of `layout`'s text on one line as drawText() lays out a single line of a label:
// in `direction`, without wrapping, trailing spaces kept.
void layOutOneLine(QTextLayout &layout, Qt::LayoutDirection direction);

// Times, countdowns and dates change every second and are made of a handful of characters. When a
// font shapes each of those characters alone exactly as it shapes them next to one another (same
// glyph, same advance: no kerning, ligature or contextual form among them), a text made only of
// them is laid out from this table, without QTextLayout or HarfBuzz: the same glyphs at the same
// places as a layout of the text, at a small part of its cost.
class GlyphTable final {
public:
    // The characters a table may hold, from the most needed: digits, the separators of times and
    // dates, 年月日, and " (AM)", " (PM)".
    static const QString &characters();
    // Whether every character of `text` is one of those: no table needs to be built for any other.
    static bool mayHold(QStringView text);

    // The table of `font` as laid out on `device`, built at the first call for that font and kept;
    // null when the font shapes some of the characters differently in context, or decorates them
    // (underline, strike-out), in which case its texts take the full layout.
    static std::shared_ptr<const GlyphTable> of(const QFont &font, const QPaintDevice *device);

    // The glyphs of `text` with the width of its line, as a layout on one line without wrapping
    // would place them, and where each glyph inks: the pixels it sets, as measured once by drawing
    // it, from the line's origin on a pixel (empty for a space). None when a character is not in
    // the table (or the text is empty).
    struct Laid {
        GlyphLine glyphs;
        qreal width = 0; // pixels: the line's advance, trailing spaces included
        QList<QRect> inks;
    };
    std::optional<Laid> lay(QStringView text) const;

private:
    GlyphTable() = default;
    // What a glyph inks, from the pixel its pen position falls in (the floor of x) and from its
    // baseline's row (y rounded): [left, right) x [top, bottom); it inks a little differently with
    // its pen in each quarter of a pixel.
    struct Ink {
        int left = 0, right = 0, top = 0, bottom = 0;
        bool isEmpty() const { return left >= right; }
    };
    struct Entry {
        quint32 index = 0;
        qreal advance = -1; // pixels; below zero: not in the table
        std::array<Ink, 4> ink{};
    };
    static std::optional<GlyphTable> build(const QFont &font, const QPaintDevice *device);
    bool laysOutAsInContext(const QString &text, const QFont &font, const QPaintDevice *device) const;
    void leaveOut(QChar c);
    // Measures the ink of every glyph kept; leaves out a glyph whose ink it cannot bound.
    void measureInk();
    Entry *slot(QChar c);              // null for a character no table holds
    const Entry *entry(QChar c) const; // null for one not in this table

    QRawFont m_font;
    qreal m_baseline = 0; // y of every place
    std::array<Entry, 128> m_ascii{};
    std::array<Entry, 3> m_date{}; // 年, 月, 日
};

} // namespace ui
