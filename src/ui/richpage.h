// RichPage: a fixed page of formatted text, drawn from its top-left corner and cut at its edges.
#pragma once

#include "ui/control.h"

#include <QTextDocument>
#include <QWidget>

namespace ui {

// A read-only page of rich text (HTML, usually a Qt resource). The page keeps its own faces,
// sizes in points, styles and colours; lines break only at its own paragraph ends, and each line
// is one em of its largest font high, an underlined line and the room its underline needs above the
// next line's glyphs; tab stops lie every 720 twips. No frame and no scroll bars:
// the page is not scrolled and what lies beyond the area's edges is not seen. The page takes the
// focus by click and Tab; the arrow keys, Home and End move a caret that only readers follow (the
// page draws none), every other key (Enter for the default button) goes on to the window. A
// focused page shows a dotted frame round the part of it that is seen.
class RichPage final : public Control<QWidget> {
    Q_OBJECT
public:
    explicit RichPage(QWidget *parent = nullptr);

    // Reads an HTML page (UTF-8) from a file or resource; an unreadable one leaves an empty page
    // and returns false.
    bool load(const QString &path);
    void setHtml(const QString &html);
    const QTextDocument &document() const { return m_document; }
    // The page's own size in pixels, independent of the area's size.
    QSizeF pageSize() const { return m_document.size(); }

    // Opaque (the default) fills the area with the back colour, the style's base colour unless
    // set; transparent lets the parent's colour show behind the text.
    BackStyle backStyle() const { return m_backStyle; }
    void setBackStyle(BackStyle style);
    common::ColourValue backColor() const { return m_backColour; }
    void setBackColor(common::ColourValue colour);

    // The caret, a position in the document: at the first character of the page's first text
    // when a page is set, so that a reader coming to the page reads that line, not an empty one.
    int caretPosition() const { return m_caret; }
    void setCaretPosition(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTextOptions();
    void fixLinePitch();
    void paintFocusFrame(QPainter &painter);
    void drawBoldInRealBold();
    void makeRoomForUnderlines();

    QTextDocument m_document;
    int m_caret = 0;
    BackStyle m_backStyle = BackStyle::Opaque;
    common::ColourValue m_backColour;
};

} // namespace ui
