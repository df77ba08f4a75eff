// GlyphTable: the glyphs of the clock's digit texts in one font, shaped once for all of them.
#include "ui/glyphtable.h"

#include "ui/perfont.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

namespace {

// The forms the clock writes, checked whole besides every pair of characters.
const QStringView kSamples[] = {u"09:07:03 (PM)",  u"12:00:00 (AM)", u"23:59:59",
                                u"1997年02月05日", u"2026/12/20",    u"00:00:00"};

// A text laid out on one line as a label lays it out (no wrapping, trailing spaces kept).
std::optional<std::pair<GlyphLine, qreal>> layOut(const QString &text, const QFont &font,
                                                  const QPaintDevice *device)
{
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(device));
    layOutOneLine(layout, Qt::LeftToRight);
    const QTextLine line = layout.lineAt(0);
    std::optional<GlyphLine> glyphs = glyphLineOf(line);
    if (!glyphs)
        return std::nullopt;
    return std::make_pair(std::move(*glyphs), line.horizontalAdvance());
}

// What is known of a face: whether it draws in one bit, and the outlines of its glyphs drawn so far.
struct FaceDrawing {
    QRawFont face;
    bool oneBit = false;
    QHash<quint32, QPainterPath> outlines;
};

FaceDrawing &drawingOf(const QRawFont &face)
{
    // A few faces and sizes are in use at a time; one that comes back after others pushed it out is
    // looked at again.
    static std::vector<FaceDrawing> known;
    constexpr std::size_t kMaxKnown = 16;
    for (FaceDrawing &f : known)
        if (f.face == face)
            return f;
    if (known.size() == kMaxKnown)
        known.erase(known.begin());
    FaceDrawing f{face, false, {}};
    const QList<quint32> glyphs = face.glyphIndexesForString(QStringLiteral("0あ"));
    const quint32 glyph = glyphs.value(0) ? glyphs.value(0) : glyphs.value(1);
    const int em = std::max(4, int(std::ceil(face.pixelSize())));
    QImage image(2 * em, 2 * em, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QGlyphRun run;
        run.setRawFont(face);
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF(em / 2 + 0.3, em + em / 2)});
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    bool inked = false, grey = false;
    for (int y = 0; y < image.height() && !grey; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width() && !grey; ++x) {
            const int g = qGray(line[x]);
            inked = inked || g < 255;
            grey = g > 0 && g < 255;
        }
    }
    f.oneBit = inked && !grey;
    known.push_back(std::move(f));
    return known.back();
}

} // namespace

bool drawsInOneBit(const QRawFont &face)
{
    return drawingOf(face).oneBit;
}

void drawGlyphRunSmooth(QPainter &painter, QPointF origin, const QGlyphRun &run)
{
    FaceDrawing &drawing = drawingOf(run.rawFont());
    if (!drawing.oneBit) {
        painter.drawGlyphRun(origin, run);
        return;
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> places = run.positions();
    QPainterPath path;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        auto outline = drawing.outlines.constFind(glyphs[i]);
        if (outline == drawing.outlines.constEnd())
            outline = drawing.outlines.insert(glyphs[i], drawing.face.pathForGlyph(glyphs[i]));
        path.addPath(outline->translated(origin + places[i]));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, painter.pen().brush());
    painter.restore();
}

QRectF inkOfLine(const QTextLine &line)
{
    QRectF ink;
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont face = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> places = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF box = face.boundingRect(glyphs[i]);
            if (!box.isEmpty())
                ink |= box.translated(places[i]);
        }
    }
    return ink;
}

void layOutOneLine(QTextLayout &layout, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(0x01000000);
    layout.endLayout();
}

std::optional<GlyphLine> glyphLineOf(const QTextLine &line)
{
    // The line's runs: QTextLayout::glyphRuns() would also merge runs across lines, at twice the cost.
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.isEmpty())
        return std::nullopt;
    GlyphLine glyphs{runs.front().rawFont(), runs.front().glyphIndexes(), runs.front().positions()};
    // Runs of one font side by side (a date's digits and its Han characters are itemised apart)
    // make one line; runs of another font or of right-to-left text do not.
    for (qsizetype i = 1; i < runs.size(); ++i) {
        const QGlyphRun &run = runs[i];
        if (run.rawFont() != glyphs.font || (run.flags() & QGlyphRun::RightToLeft) ||
            (runs.front().flags() & QGlyphRun::RightToLeft))
            return std::nullopt;
        glyphs.indexes += run.glyphIndexes();
        glyphs.places += run.positions();
    }
    return glyphs;
}

bool sameGlyphs(const GlyphLine &a, const GlyphLine &b)
{
    if (a.font != b.font || a.indexes != b.indexes || a.places.size() != b.places.size())
        return false;
    for (qsizetype i = 0; i < a.places.size(); ++i)
        if (!samePlace(a.places[i], b.places[i]))
            return false;
    return true;
}

const QString &GlyphTable::characters()
{
    static const QString all = QStringLiteral("0123456789: /年月日()AMP");
    return all;
}

bool GlyphTable::mayHold(QStringView text)
{
    // The characters' set, spelled once: characters() alone says what a table may hold.
    static const std::array<bool, 128> ascii = [] {
        std::array<bool, 128> held{};
        for (const QChar c : characters())
            if (c.unicode() < held.size())
                held[c.unicode()] = true;
        return held;
    }();
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < ascii.size() ? ascii[u] : u == u'年' || u == u'月' || u == u'日';
    });
}

GlyphTable::Entry *GlyphTable::slot(QChar c)
{
    const char16_t u = c.unicode();
    if (u < m_ascii.size())
        return &m_ascii[u];
    if (u == u'年')
        return &m_date[0];
    if (u == u'月')
        return &m_date[1];
    if (u == u'日')
        return &m_date[2];
    return nullptr;
}

const GlyphTable::Entry *GlyphTable::entry(QChar c) const
{
    const Entry *e = const_cast<GlyphTable *>(this)->slot(c);
    return e && e->advance >= 0 ? e : nullptr;
}

std::optional<GlyphTable::Laid> GlyphTable::lay(QStringView text) const
{
    if (text.isEmpty())
        return std::nullopt;
    Laid laid;
    laid.glyphs.font = m_font;
    laid.glyphs.indexes.resize(text.size());
    laid.glyphs.places.resize(text.size());
    laid.inks.resize(text.size());
    quint32 *index = laid.glyphs.indexes.data();
    QPointF *place = laid.glyphs.places.data();
    QRect *inked = laid.inks.data();
    const int baselineRow = qRound(m_baseline);
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Entry *e = entry(text[i]);
        if (!e)
            return std::nullopt;
        index[i] = e->index;
        place[i] = QPointF(x, m_baseline);
        const int column = int(std::floor(x));
        const Ink &ink = e->ink[size_t(std::clamp(int((x - column) * 4), 0, 3))];
        if (!ink.isEmpty())
            inked[i] =
                QRect(column + ink.left, baselineRow + ink.top, ink.right - ink.left, ink.bottom - ink.top);
        x += e->advance;
    }
    laid.width = x;
    return laid;
}

bool GlyphTable::laysOutAsInContext(const QString &text, const QFont &font, const QPaintDevice *device) const
{
    const auto inContext = layOut(text, font, device);
    const auto fromTable = lay(text);
    return inContext && fromTable && inContext->second == fromTable->width &&
           sameGlyphs(inContext->first, fromTable->glyphs);
}

void GlyphTable::leaveOut(QChar c)
{
    slot(c)->advance = -1;
}

std::optional<GlyphTable> GlyphTable::build(const QFont &font, const QPaintDevice *device)
{
    // Decorations are drawn by the layout, not by the glyphs.
    if (font.underline() || font.overline() || font.strikeOut())
        return std::nullopt;
    GlyphTable table;
    QString covered;
    // Each character alone: one glyph, in the font of the first one (a character the face lacks
    // comes from another face and stays out of the table).
    for (const QChar c : characters()) {
        const auto alone = layOut(QString(c), font, device);
        if (!alone || alone->first.indexes.size() != 1 || alone->first.places.front().x() != 0)
            continue;
        const GlyphLine &g = alone->first;
        if (covered.isEmpty()) {
            table.m_font = g.font;
            table.m_baseline = g.places.front().y();
        } else if (g.font != table.m_font || g.places.front().y() != table.m_baseline) {
            continue;
        }
        *table.slot(c) = {g.indexes.front(), alone->second};
        covered += c;
    }

    // In context: every ordered pair of the characters kept, and the clock's own forms, must be laid
    // out exactly as the table lays them out. Where a pair is not (kerning, as Noto's "AM" or "(A"),
    // the character the clock needs less leaves the table (characters() lists them from the most
    // needed), and the rest are checked again: a countdown keeps its table when " (PM)" cannot.
    while (!covered.isEmpty()) {
        QString pairs;
        pairs.reserve(2 * covered.size() * covered.size());
        for (const QChar a : covered) {
            for (const QChar b : covered) {
                pairs += a;
                pairs += b;
            }
        }
        bool all = table.laysOutAsInContext(pairs, font, device);
        for (const QStringView sample : kSamples)
            if (all &&
                std::all_of(sample.begin(), sample.end(), [&](QChar c) { return covered.contains(c); }))
                all = table.laysOutAsInContext(sample.toString(), font, device);
        if (all) {
            table.measureInk();
            return table;
        }
        // Find the pairs one by one (only for a font that kerns among them, once).
        QString left;
        for (const QChar a : covered) {
            for (const QChar b : covered) {
                if (left.contains(a) || left.contains(b) ||
                    table.laysOutAsInContext(QString(a) + b, font, device))
                    continue;
                left += characters().indexOf(a) > characters().indexOf(b) ? a : b;
            }
        }
        // A sample alone failing, with every pair laid out right: a wider context; give up the font.
        if (left.isEmpty())
            break;
        for (const QChar c : left) {
            table.leaveOut(c);
            covered.remove(c);
        }
    }
    return std::nullopt;
}

void GlyphTable::measureInk()
{
    // Each glyph drawn in a cell of its own, black on white, with its pen at the start and at the
    // end of each quarter of a pixel: what a glyph inks grows with the fraction of its pen
    // position, so the two bound what it inks anywhere in the quarter. The cells are two ems high,
    // the baseline at one and a half, and an em wider than the glyph's advance, the pen half an em in.
    const int em = std::max(4, int(std::ceil(m_font.pixelSize())));
    constexpr int kRows = 8; // quarter q: rows 2q (its start) and 2q + 1 (its last 64th)
    const auto fraction = [](int row) { return row / 2 * 0.25 + (row % 2 ? 15.0 / 64 : 0.0); };
    struct Cell {
        QChar c;
        quint32 index;
        int x, width;
    };
    std::vector<Cell> cells;
    int width = 0;
    for (const QChar c : characters()) {
        if (const Entry *e = entry(c)) {
            const int w = int(std::ceil(e->advance)) + em;
            cells.push_back({c, e->index, width, w});
            width += w;
        }
    }
    const int cellHeight = 2 * em;
    const int baseline = em + em / 2;
    // One row of cells at a time in one small image, so that the measuring leaves no large block
    // behind in the heap.
    QImage image(std::max(1, width), cellHeight, QImage::Format_RGB32);
    // The inked pixels of one cell, relative to the pen's pixel and the baseline; none when the
    // ink reaches the cell's edge and may go on beyond it (such a glyph cannot be bounded).
    const auto measure = [&](const Cell &cell) -> std::optional<Ink> {
        int left = cell.width, right = -1, top = cellHeight, bottom = -1;
        for (int y = 0; y < cellHeight; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + cell.x;
            for (int x = 0; x < cell.width; ++x) {
                if (line[x] != 0xffffffffu) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0)
            return Ink{};
        if (left == 0 || right == cell.width - 1 || top == 0 || bottom == cellHeight - 1)
            return std::nullopt;
        return Ink{left - em / 2, right + 1 - em / 2, top - baseline, bottom + 1 - baseline};
    };
    std::vector<std::array<std::optional<Ink>, kRows>> measured(cells.size());
    QList<quint32> indexes;
    QList<QPointF> places(qsizetype(cells.size()));
    for (const Cell &cell : cells)
        indexes.append(cell.index);
    for (int row = 0; row < kRows; ++row) {
        image.fill(Qt::white);
        for (size_t i = 0; i < cells.size(); ++i)
            places[qsizetype(i)] = QPointF(cells[i].x + em / 2 + fraction(row), baseline);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            QGlyphRun run;
            run.setRawFont(m_font);
            run.setGlyphIndexes(indexes);
            run.setPositions(places);
            drawGlyphRunSmooth(painter, QPointF(0, 0), run); // as the label draws them
        }
        for (size_t i = 0; i < cells.size(); ++i)
            measured[i][size_t(row)] = measure(cells[i]);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        std::array<Ink, 4> inks;
        bool bounded = true;
        for (int quarter = 0; quarter < 4 && bounded; ++quarter) {
            const std::optional<Ink> &start = measured[i][size_t(2 * quarter)];
            const std::optional<Ink> &end = measured[i][size_t(2 * quarter + 1)];
            bounded = start && end;
            if (!bounded)
                break;
            Ink &ink = inks[size_t(quarter)];
            if (start->isEmpty() || end->isEmpty())
                ink = start->isEmpty() ? *end : *start;
            else
                ink = {std::min(start->left, end->left), std::max(start->right, end->right),
                       std::min(start->top, end->top), std::max(start->bottom, end->bottom)};
        }
        if (bounded)
            slot(cells[i].c)->ink = inks;
        else
            leaveOut(cells[i].c);
    }
}

std::shared_ptr<const GlyphTable> GlyphTable::of(const QFont &font, const QPaintDevice *device)
{
    static PerFont<std::shared_ptr<const GlyphTable>> kept; // null: the font failed the check
    return kept.of(font, device, [&]() -> std::shared_ptr<const GlyphTable> {
        std::optional<GlyphTable> built = build(font, device);
        return built ? std::make_shared<GlyphTable>(std::move(*built)) : nullptr;
    });
}

} // namespace ui
