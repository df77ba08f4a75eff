// Label: text drawn by hand, with auto-size, single border, alignment and back style.
#pragma once

#include "ui/glyphtable.h"
#include "ui/paintedcontrol.h"

#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

// Cheap to rewrite every second: setting an unchanged text or colour does nothing at all, a
// change repaints this label only. Takes its own mouse events, so a press on a visible label
// does not reach the window beneath.
class Label final : public PaintedControl {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);

    // Kept exactly as set; CR, LF and CR LF each start a new line.
    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text's lines as written, whole, as a reader reads them; a line wider than the width
    // limit is drawn cut or wrapped.
    const QStringList &lines() const { return m_written; }
    // The lines as drawn.
    const QStringList &shownLines() const { return m_lines; }
    // Where character `column` of line `line` (of lines()) is drawn, in the label's pixels (empty
    // for none); the characters a cut leaves out stand where its "…" does.
    QRectF characterRect(qsizetype line, qsizetype column) const;

    // Auto-size: the label takes the width and height of its text in its font, plus its
    // border, whenever text, font or border change; left and top stay. In a window that defers it
    // until shown (Form::deferLabelSizesUntilShown), when asked for its size or when shown.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);
    // In twips, as Control's, the auto-size applied first when it waits.
    float width() const;
    float height() const;
    // Applies an auto-size that waits for the window to be shown.
    void fitIfPending();
    // What becomes of a line wider than the width limit: cut with "…" before its last word (a
    // title's " まで" stays), or wrapped onto further lines where the line may break.
    enum class Overflow { Cut, Wrap };
    // The written lines (of lines()) that start a paragraph: a blank a line high stands above each
    // but the first line, so that paragraphs stand apart with no empty line in the text.
    void setParagraphStarts(QList<qsizetype> lines);
    // The widest the label's text may be, border included, in twips; none for no limit.
    void setWidthLimit(std::optional<float> twips, Overflow overflow = Overflow::Cut);
    // The width in twips the label would take, border included, to show `text` on one line.
    float widthFor(const QString &text) const;
    void setBorder(bool border);
    // A centred or right-aligned text aligns each of its lines.
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    BackStyle backStyle() const { return m_backStyle; }
    void setBackStyle(BackStyle style);
    common::ColourValue backColor() const { return m_backColour; }
    void setBackColor(common::ColourValue colour);
    common::ColourValue foreColor() const { return m_foreColour; }
    void setForeColor(common::ColourValue colour);

    // For a label that shows times, countdowns or dates: its font's glyph table is made ready
    // right after its first frame, before the first of those texts comes.
    void setShowsTimes(bool showsTimes) { m_showsTimes = showsTimes; }

    // Lines laid out with QTextLayout by every label since the start; a text the glyph table lays
    // out adds none. Tells tests which path a label's texts take.
    static quint64 linesShaped();

    QSize sizeHint() const override;
    // A label shown again is measured then, with the text and font it took while hidden.
    void setVisible(bool visible) override;

    void paintPart(QPainter &painter, const QRect &part) const override;
    bool isOpaque() const override { return m_backStyle == BackStyle::Opaque; }

protected:
    void changeEvent(QEvent *event) override;

private:
    int borderWidth() const { return m_border ? 1 : 0; } // pixels
    QRect contentRect() const
    {
        return rect().adjusted(borderWidth(), borderWidth(), -borderWidth(), -borderWidth());
    }
    // Where the lines start and end: inside the border, with room for the ink beyond them.
    QRect textRect() const
    {
        const TextInk ink = textInk();
        return contentRect().adjusted(ink.left, 0, -int(ink.right), 0);
    }
    // A line's height in pixels, from the highest to the lowest ink of the face's glyphs that labels
    // show, within its ascent and descent, and of the text's glyphs that other faces draw, within
    // theirs; `shift` moves the text from where the face's ascent puts it (up, unless another
    // face's glyphs reach higher).
    struct LineBox {
        int above = 0; // pixels above the baseline
        int below = 0;
        int shift = 0;
        int height() const { return above + below; }
    };
    LineBox lineBox() const;
    LineBox fontLineBox() const; // from the font's sample alone
    // How far the ink of the text reaches beyond what the font's own line box and the lines' advances
    // hold, pixels: glyphs of other faces above and below (㋿ or an emoji from a fallback face), and
    // any glyph before the line's start or after its advance (an italic's slant). A text the glyph
    // table may hold takes the reach of its characters and of every digit, so that a time keeps its
    // width from second to second.
    struct TextInk {
        int above = 0, below = 0, left = 0;
        qreal right = 0; // beyond the advance, which the width rounds up
    };
    TextInk textInk() const { return m_textInk ? *m_textInk : measureTextInk(); }
    TextInk measureTextInk() const;
    TextInk charactersInk(QStringView text) const; // of a text the table may hold
    void fit();
    // Hidden by the program (hide(), setVisible(false)), not only not shown yet with its window.
    bool keptHidden() const { return isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide); }
    // m_lines from m_written: each line as written, or cut or wrapped to the width limit; and the
    // rows they stand in.
    void fitLinesToLimit();
    void cutOrWrapLines();
    void placeRows();
    int rowOf(qsizetype line) const { return m_rows.empty() ? int(line) : m_rows[size_t(line)]; }
    // Each line shaped and laid out once per text and font, for both the auto-size and the
    // drawing (a null entry for a line that only QPainter::drawText draws as it should).
    const std::vector<std::unique_ptr<QTextLayout>> &laidLines() const;
    // A text of a single line made of the font's table characters (a time, a countdown, a date)
    // takes its glyphs and width from the table and is never shaped.
    void layFromTable();
    void lookUpTable(); // m_table, built for m_drawn when no label has needed it before
    void takeFacesForText();
    void forgetFontMeasures() // of m_drawn, when it changes
    {
        m_lineBox.reset();
        m_textLineBox.reset();
        m_glyphsOneBit.reset();
        m_charactersInk.reset();
        m_reach.reset();
        m_table.reset();
        m_tableLooked = false;
    }
    void forgetLaidLines()
    {
        m_textInk.reset();
        m_textLineBox.reset();
        m_linesOneBit.reset();
        m_laid.reset();
        m_glyphs.reset();
        m_tableWidth.reset();
        m_inks.clear();
    }

    // How far the glyphs of the font may reach beyond their origin and advance (italics), pixels.
    struct Reach {
        qreal left = 0, right = 0;
    };
    Reach reach() const;
    // The part of the label to repaint from `before`, the glyphs of the text drawn last, to the
    // single line now laid out.
    QRect changedSince(const GlyphLine &before, const QList<QRect> &inksBefore);
    // For a text from the table after another: the part whose ink changed between glyphs
    // [first, tailBefore) of the text before, which inked `inksBefore`, and [first, tailAfter) now.
    QRect changedInk(const QList<QRect> &inksBefore, qsizetype first, qsizetype tailBefore,
                     qsizetype tailAfter) const;
    // Draws the table's glyphs that ink within `textArea`, from the line origin `origin`, and tells
    // whether it set a clip.
    bool drawTableGlyphs(QPainter &painter, QPoint origin, const QRect &textArea) const;
    // Draws the text's lines within `textArea` of the content rectangle `content`, clipping where
    // a glyph would reach beyond it; tells whether it set a clip.
    bool drawLines(QPainter &painter, const QRect &content, const QRect &textArea) const;
    // Draws the single line's glyphs that reach between `left` and `right` (pixels from the line's
    // start).
    void drawGlyphsIn(QPainter &painter, QPointF origin, qreal left, qreal right) const;
    // As QPainter::drawGlyphRun(), where the face draws in shades of grey (the check is made once).
    void drawGlyphs(QPainter &painter, QPointF origin, const QGlyphRun &run) const
    {
        if (m_glyphsOneBit == false)
            painter.drawGlyphRun(origin, run);
        else
            drawGlyphsOnce(painter, origin, run);
    }
    void drawGlyphsOnce(QPainter &painter, QPointF origin, const QGlyphRun &run) const;
    bool linesInOneBit() const; // a face of the laid lines draws in one bit

    QString m_text;
    QStringList m_written; // the text's lines
    QStringList m_lines;   // as drawn: m_written, unless a line is cut or wrapped
    // Where each character of m_written is drawn, by line, when m_lines differs from it.
    struct DrawnAt {
        qsizetype line = 0, column = 0;
    };
    std::vector<QList<DrawnAt>> m_drawnAt;
    std::vector<qsizetype> m_firstDrawn; // by line of m_written, its first line of m_lines (when they differ)
    QList<qsizetype> m_paragraphStarts;
    std::vector<int> m_rows;         // the row of each line of m_lines, when paragraphs leave blank rows
    std::optional<int> m_widthLimit; // pixels, border included
    Overflow m_overflow = Overflow::Cut;
    QFont m_drawn; // what draws font(): a real bold for a bold Mincho, installed faces for a design name
    mutable std::optional<std::vector<std::unique_ptr<QTextLayout>>> m_laid;
    // The single line's glyphs: from the table, else from m_laid once a change needed them.
    std::optional<GlyphLine> m_glyphs;
    std::optional<qreal> m_tableWidth;         // pixels, when m_glyphs came from the table
    QList<QRect> m_inks;                       // then, what each glyph inks, from the line's origin
    std::shared_ptr<const GlyphTable> m_table; // of m_drawn on this label, once a text needed it
    bool m_tableLooked = false;
    bool m_showsTimes = false;
    mutable bool m_drawnOnce = false;         // painted at least once: the table may be built
    mutable std::optional<LineBox> m_lineBox; // of the current font
    // Of the glyph table's characters in the current font: above and below, and each one's own reach
    // before and after its glyph, by character.
    struct CharactersInk {
        struct Sides {
            int left = 0;
            qreal right = 0;
        };
        int above = 0, below = 0;
        Sides digits;                   // the most any digit reaches
        bool othersReach = false;       // any character but a digit reaches beyond its glyph
        std::array<Sides, 128> ascii{}; // by character
        std::array<Sides, 3> date{};    // 年, 月, 日
        const Sides *sidesOf(QChar c) const { return const_cast<CharactersInk *>(this)->sidesOf(c); }
        Sides *sidesOf(QChar c)
        {
            const char16_t u = c.unicode();
            return u < ascii.size() ? &ascii[u]
                   : u == u'年'     ? &date[0]
                   : u == u'月'     ? &date[1]
                   : u == u'日'     ? &date[2]
                                    : nullptr;
        }
    };
    mutable std::optional<CharactersInk> m_charactersInk;
    // The font's line box and characters' ink as any label drawing it on this resolution measured
    // them: a window's labels draw in a few fonts, and each measure outlines a few dozen glyphs.
    struct FontMeasures;
    FontMeasures &sharedMeasures() const;
    mutable std::optional<TextInk> m_textInk;     // of the current lines
    mutable std::optional<LineBox> m_textLineBox; // of the current lines in the current font
    mutable std::optional<bool> m_glyphsOneBit;   // the single line's face draws in one bit
    mutable std::optional<bool> m_linesOneBit;    // a face of the laid lines does
    mutable std::optional<Reach> m_reach;         // of the current font
    bool m_autoSize = false;
    bool m_fitPending = false;   // auto-size waits for the window to be shown
    bool m_facesPending = false; // m_drawn to be chosen for the text's characters (takeFacesForText)
    bool m_border = false;
    Alignment m_alignment = Alignment::Left;
    BackStyle m_backStyle = BackStyle::Opaque;
    common::ColourValue m_backColour;
    common::ColourValue m_foreColour = 0;
};

} // namespace ui
