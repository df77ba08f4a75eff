// Base of every window: a top-level widget with handlers, design properties and twips geometry.
#pragma once

#include "common/palette.h"

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

namespace ui {

class PaintedControl;
class Program;

class Form : public QWidget {
    Q_OBJECT
public:
    enum class Border { Sizable, FixedSingle };

    Form();
    ~Form() override;

    // Outer geometry (frame included) on the screen, in twips. A size asked for before the window
    // manager has framed the window is applied again once the frame is known. A window placed or
    // sized here that would not lie whole on a screen is moved just enough to, once the handler is
    // done (see keptOnScreen); the getters tell where it really is.
    float left() const;
    float top() const;
    float width() const;
    float height() const;
    void setLeft(float twips);
    void setTop(float twips);
    void setWidth(float twips);
    void setHeight(float twips);
    // The design place and size: the frame's top-left corner at left, top, and a client area of
    // width x height, so that what the design placed inside the window fits under any title bar.
    void setGeometryTwips(float left, float top, float width, float height);
    // The client area is kept at least this large, in pixels, so that what the window lays out is
    // not cut: a size asked for grows by what is missing, up to the room its screen leaves (see
    // clientRoom), and never shrinks for it. 0 × 0 (the default) asks nothing.
    void setLeastClientSize(QSize pixels);
    // The largest client area the screen the window lies on leaves it, in pixels.
    QSize clientRoom() const;
    // Where the window comes up once placed where it is now: its outer rectangle, in pixels, moved
    // whole onto a screen and no larger than that screen's work area (see desktop::fittedOnScreen).
    QRect fittedOnScreen() const;

    // Design properties.
    void setCaption(const QString &caption) { setWindowTitle(caption); }
    void setBorderStyle(Border border);
    void setTitleButtons(bool minimise, bool maximise);
    void setBackColor(common::ColourValue colour);
    // What a screen reader takes the window for: a frame (the default), a dialog or an alert.
    QAccessible::Role accessibleRole() const { return m_accessibleRole; }
    void setAccessibleRole(QAccessible::Role role) { m_accessibleRole = role; }
    // What a reader hears of the window beyond its caption when it asks (its focus, Where Am I),
    // unless a description is set: read at that moment, so that no change of it is ever sent.
    virtual QString accessibleSummary() const { return QString(); }

    // What Escape does in this window when the control with the focus leaves the key alone: the
    // Cancel button, the one button or the close box. Nothing unless set.
    void setEscapeAction(std::function<void()> action) { m_escapeAction = std::move(action); }

    bool isMinimised() const { return windowState().testFlag(Qt::WindowMinimized); }
    void setVisible(bool visible) override;

    // The window draws these children itself, in one paint pass from one QPainter, beneath any
    // other child (see PaintedControl): a repaint that touches several of them costs one pass.
    void drawControlsInOnePass(std::initializer_list<PaintedControl *> controls);

    // Until the window is first shown, its auto-size labels take their size only when asked for it
    // (their width() and height()) and when the window appears: a start-up that sets design texts,
    // then fonts one property after the other, then the real texts measures each label once.
    void deferLabelSizesUntilShown() { m_deferLabelSizes = true; }
    bool labelSizesDeferred() const { return m_deferLabelSizes && !m_shownOnce; }

    // A slot that runs `fn` as an event handler of this window (see Program::runHandler).
    std::function<void()> handler(std::function<void()> fn);

    // Mouse buttons and shift states as handlers receive them.
    enum MouseButton { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    enum ShiftState { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    // Button released after a press on the window's own surface; x, y in twips in the client area.
    virtual void Form_MouseUp(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}

    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class Program;
    void applyOuterSize(int widthPx, int heightPx);
    void setClientSize(QSize size);
    // move(), keeping the size set last.
    void moveTo(QPoint frameTopLeft);
    // A place the program asks for, checked once the handler is done (see keepOnScreen).
    void placeAt(QPoint frameTopLeft);
    // Frame width and height around the client area: the window's own once the window manager has
    // framed it, else what the last framed window of the same border had, else of the other border.
    QSize frameExtra() const;
    QSize outerSize() const;
    QRect outerGeometry() const; // pixels, as the window really is: never less than it grew to
    void frameMayHaveChanged();
    // After the program placed or sized the window: keepOnScreen() at the next turn of the event
    // loop, or at the show, whichever comes first.
    void keepOnScreenSoon();
    void keepOnScreen();

    Border m_border = Border::Sizable;
    // The outer size last asked for, in pixels, kept until the user resizes the window: asked before
    // the window manager framed the window, it is applied again once the frame is known.
    std::optional<QSize> m_outerWanted;
    QSize m_extraUsed;
    QSize m_clientSet;
    QSize m_leastClient{0, 0};
    QAccessible::Role m_accessibleRole = QAccessible::Window;
    std::function<void()> m_escapeAction;
    bool m_drawsControls = false;
    bool m_deferLabelSizes = false;
    bool m_shownOnce = false;
    bool m_placeCheckPending = false;
    bool m_placeCheckScheduled = false;
    std::optional<QSize> m_frameAtPlaceCheck; // the frame the last check counted with
    // The frame's top-left corner the program last asked for, until a check with the frame known.
    std::optional<QPoint> m_placeAsked;
};

} // namespace ui
