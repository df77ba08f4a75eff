// Tests of the information windows: the chains of buttons and of Escape, the end of the program,
// their design, reopening at the design place, and Enter in the author's window.
#include "fakes/settleevents.h"
#include "info/frm_copy.h"
#include "info/frm_from.h"
#include "info/frm_infome.h"
#include "info/frm_ver.h"
#include "ui/fonts.h"
#include "ui/program.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using fakes::settleEvents;

namespace {

// The order here is the order in which openWindows() reports, so a row's expected list must follow
// it: "ver from" can match, "from ver" cannot. Each name must also have a branch in loadedWindow()
// and showWindow(); a window left out of this list would stay open without any row noticing it.
const QStringList kWindows{QStringLiteral("ver"), QStringLiteral("copy"), QStringLiteral("from"),
                           QStringLiteral("infome")};

// ui::loaded takes the window's type at compile time, so a name from a test row is turned into a
// type by this chain of comparisons. A name without a branch gives null, which runStep() treats
// like a window that is not open.
ui::Form *loadedWindow(const QString &name)
{
    if (name == QLatin1String("ver"))
        return ui::loaded<frm_ver>();
    if (name == QLatin1String("copy"))
        return ui::loaded<frm_copy>();
    if (name == QLatin1String("from"))
        return ui::loaded<frm_from>();
    if (name == QLatin1String("infome"))
        return ui::loaded<frm_infome>();
    return nullptr;
}

// A name without a branch opens nothing and reports nothing; the caller sees it only through what
// loadedWindow() returns afterwards.
void showWindow(const QString &name)
{
    if (name == QLatin1String("ver"))
        ui::show<frm_ver>();
    else if (name == QLatin1String("copy"))
        ui::show<frm_copy>();
    else if (name == QLatin1String("from"))
        ui::show<frm_from>();
    else if (name == QLatin1String("infome"))
        ui::show<frm_infome>();
}

// The information windows loaded now; each of them must also be on the screen.
QStringList openWindows()
{
    QStringList open;
    for (const QString &name : kWindows)
        if (ui::Form *form = loadedWindow(name)) {
            // A window that is loaded but invisible is reported as, say, "ver(hidden)". That
            // equals no expected name, so the comparison fails and its message shows which window
            // was left behind.
            open << (form->isVisible() ? name : name + QStringLiteral("(hidden)"));
        }
    return open;
}

// The search takes in nested children and returns the first button whose text is exactly the
// caption; a mnemonic's ampersand would count as part of the text. Null lets runStep() report the
// step as impossible instead of clicking nothing.
QPushButton *buttonOf(QWidget *window, const QString &caption)
{
    const auto buttons = window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

// One step: "menu/バージョン" or "menu/作者より" as the popup menu does it, "window/caption" to
// click a button of an open window, or "window/Escape" to press Escape where its focus is
// ("window/Escape-held": one that the keyboard repeats).
bool runStep(const QString &step)
{
    // "ver/著作権" splits into the window "ver" and the caption "著作権". The second section runs to the
    // end of the step, so a further slash would stay in the caption.
    const QString where = step.section(QLatin1Char('/'), 0, 0);
    const QString what = step.section(QLatin1Char('/'), 1);
    if (where == QLatin1String("menu")) {
        if (what == QStringLiteral("バージョン"))
            ui::show<frm_ver>();
        else if (what == QStringLiteral("作者より"))
            ui::show<frm_from>();
        else
            return false;
    } else if (what.startsWith(QLatin1String("Escape"))) {
        // A window that is not loaded or not visible fails the step, so a row cannot send Escape
        // to a window that an earlier step has already closed.
        ui::Form *window = loadedWindow(where);
        if (!window || !window->isVisible())
            return false;
        // The last argument marks the press as an automatic repeat. "ver/Escape" gives false and
        // "ver/Escape-held" gives true, which is the sole difference between the two kinds of
        // step.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(),
                         what.endsWith(QLatin1String("held")));
        // focusWidget() of the window is the child that holds the focus inside that window, so the
        // key reaches the intended window even when another one is active. Without such a child
        // the window itself gets the key.
        QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &escape);
    } else {
        ui::Form *window = loadedWindow(where);
        // The visibility test comes before the search, so a button of a hidden window gives null
        // as well and the step fails below.
        QPushButton *button = window && window->isVisible() ? buttonOf(window, what) : nullptr;
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Work queued by the click or key must be done before the next step looks up windows or the
    // caller reads ended(). reopensAtItsDesignPlace() depends on the same call for a closed window
    // to be gone.
    settleEvents();
    return true;
}

} // namespace

// Each test creates its own ui::Program before it opens a window, so what a row observes belongs
// to that row's program. Rows describe user actions as text and runStep() carries them out; the
// results are read back as window names through openWindows().
class InfoWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the substitutions are in place when the
    // first window is built.
    void initTestCase() { ui::registerFontSubstitutions(); }

    // The two chains and where they meet. No clock window is open, so the program ends when a
    // button closes the last information window.
    void buttonsLeadFromPageToPage_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<bool>("ended");
        // Steps are separated by single spaces, so a caption used in a step must not contain one.
        // Skipping empty parts matters for the expected windows: an empty text must become an
        // empty list, not a list holding one empty name, which openWindows() never returns.
        auto row = [](const char *name, const QString &steps, const QString &open, bool ended) {
            QTest::newRow(name) << steps.split(QLatin1Char(' '))
                                << open.split(QLatin1Char(' '), Qt::SkipEmptyParts) << ended;
        };
        row("version, OK", QStringLiteral("menu/バージョン ver/OK"), QString(), true);
        row("copyright stays over version", QStringLiteral("menu/バージョン ver/著作権"),
            QStringLiteral("ver copy"), false);
        row("copyright OK closes version too", QStringLiteral("menu/バージョン ver/著作権 copy/OK"),
            QString(), true);
        row("version closed first", QStringLiteral("menu/バージョン ver/著作権 ver/OK copy/OK"), QString(),
            true);
        row("copyright, introduction", QStringLiteral("menu/バージョン ver/著作権 copy/紹介"),
            QStringLiteral("ver infome"), false);
        row("introduction, confirm closes version",
            QStringLiteral("menu/バージョン ver/著作権 copy/紹介 infome/確認"), QString(), true);
        row("back leads to the author", QStringLiteral("menu/バージョン ver/著作権 copy/紹介 infome/戻る"),
            QStringLiteral("ver from"), false);
        row("author, end", QStringLiteral("menu/作者より from/終了"), QString(), true);
        // One window closes while another opens here. The expected count of 0 makes sure that this
        // change of windows is not taken for the last window closing.
        row("author, next keeps running", QStringLiteral("menu/作者より from/次へ"), QStringLiteral("infome"),
            false);
        row("author, next, confirm", QStringLiteral("menu/作者より from/次へ infome/確認"), QString(), true);
        row("author, next, back", QStringLiteral("menu/作者より from/次へ infome/戻る"),
            QStringLiteral("from"), false);
        row("mixed leaves only copyright",
            QStringLiteral("menu/バージョン ver/著作権 menu/作者より from/次へ infome/確認"),
            QStringLiteral("copy"), false);
        row("author while introduction open", QStringLiteral("menu/作者より from/次へ menu/作者より"),
            QStringLiteral("from infome"), false);
        row("menu twice, one window", QStringLiteral("menu/バージョン ver/著作権 menu/バージョン ver/著作権"),
            QStringLiteral("ver copy"), false);
        // Escape is each window's close box: it closes that window alone and opens nothing.
        row("version, Escape", QStringLiteral("menu/バージョン ver/Escape"), QString(), true);
        row("copyright, Escape leaves version", QStringLiteral("menu/バージョン ver/著作権 copy/Escape"),
            QStringLiteral("ver"), false);
        row("a held Escape closes one window",
            QStringLiteral("menu/バージョン ver/著作権 copy/Escape ver/Escape-held"), QStringLiteral("ver"),
            false);
        row("author, Escape is not 次へ", QStringLiteral("menu/作者より from/Escape"), QString(), true);
        row("introduction, Escape leaves version",
            QStringLiteral("menu/バージョン ver/著作権 copy/紹介 infome/Escape"), QStringLiteral("ver"),
            false);
    }
    void buttonsLeadFromPageToPage()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, open);
        QFETCH(bool, ended);
        ui::Program program;
        // The spy is connected before the first step, so an end signalled by any step is counted.
        QSignalSpy endedSpy(&program, &ui::Program::ended);
        for (const QString &step : steps) {
            // Checked before a step rather than after it, since the last step may end the program.
            // For "menu/バージョン ver/OK" the count is 0 before ver/OK and 1 after the loop.
            QVERIFY2(endedSpy.isEmpty(), qPrintable(QStringLiteral("ended before %1").arg(step)));
            QVERIFY2(runStep(step),
                     qPrintable(QStringLiteral("%1 with %2 open").arg(step, openWindows().join(' '))));
        }
        QCOMPARE(openWindows(), open);
        // The exact count also fails a program that announces its end twice.
        QCOMPARE(endedSpy.count(), ended ? 1 : 0);
    }

    // Captions, frames, title-bar boxes, icons, tab order and the focus when a window opens.
    void windowsAsDesigned_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<QString>("defaultButton");
        auto list = [](const char *names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); };
        QTest::newRow("ver") << QStringLiteral("ver") << QStringLiteral("バージョン情報") << true
                             << list("Document1 Command1 Command2") << QString();
        QTest::newRow("copy") << QStringLiteral("copy") << QStringLiteral("著作権") << false
                              << list("Command1 Command2 OLE1") << QString();
        // The one window with a default button. Command2 is that default although Command1 comes
        // first in the tab order and has the focus on opening.
        QTest::newRow("from") << QStringLiteral("from") << QStringLiteral("作者より") << false
                              << list("Command1 OLE1(0) Command2") << QStringLiteral("Command2");
        QTest::newRow("infome") << QStringLiteral("infome") << QStringLiteral("自己紹介") << false
                                << list("OLE1 Command1 Command2") << QString();
    }
    void windowsAsDesigned()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(bool, resizable);
        QFETCH(QStringList, tabOrder);
        QFETCH(QString, defaultButton);
        // A widget without an icon of its own reports the application's icon. Setting a red one
        // first gives the null check below its meaning: with no application icon, a window that
        // merely inherits would pass as well.
        QPixmap appIcon(16, 16);
        appIcon.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(appIcon));
        ui::Program program;
        showWindow(window);
        ui::Form *form = loadedWindow(window);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), caption);
        QVERIFY2(form->windowIcon().isNull(), "no icon, not even the application's");
        // A window of fixed size has equal minimum and maximum sizes, so a difference between them
        // stands for resizable.
        QCOMPARE(form->minimumSize() != form->maximumSize(), resizable);
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint) &&
                !flags.testFlag(Qt::WindowMaximizeButtonHint));

        QStringList chain;
        // The focus chain is a ring through all widgets of the window, so the walk starts after
        // the form and stops when it comes back to it. Widgets that Tab does not reach are passed
        // over.
        for (QWidget *w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
        QCOMPARE(chain, tabOrder);
        // The focus arrives with the window's activation, which may take some turns of the event
        // loop, hence the retrying comparison. The empty text stands in while nothing has the
        // focus.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     tabOrder.first());

        // The window's default button; drawn as the default is the button Enter presses now, the
        // focused one.
        QCOMPARE(ui::defaultButton(form) ? ui::defaultButton(form)->objectName() : QString(), defaultButton);
        const auto buttons = form->findChildren<QPushButton *>();
        // In the author's window this expects Command1 to be drawn as default while it has the
        // focus and Command2 not to be. In the other windows no button may be drawn so, not even a
        // focused one.
        for (QPushButton *button : buttons)
            QCOMPARE(button->isDefault(), !defaultButton.isEmpty() && button == QApplication::focusWidget());
        QApplication::setWindowIcon(QIcon());
    }

    // At their design places the copyright window covers the version window completely.
    void copyrightCoversVersion()
    {
        ui::Program program;
        runStep(QStringLiteral("menu/バージョン"));
        runStep(QStringLiteral("ver/著作権"));
        QVERIFY(ui::loaded<frm_copy>()->frameGeometry().contains(ui::loaded<frm_ver>()->frameGeometry()));
    }

    // A window the user moved (and, for the version window, resized) and closed opens again as
    // designed: a new window at its design place, with the size it had when it first opened.
    void reopensAtItsDesignPlace_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QPoint>("place"); // left, top in twips
        QTest::newRow("ver") << QStringLiteral("ver") << QPoint(1320, 2016);
        QTest::newRow("copy") << QStringLiteral("copy") << QPoint(1284, 1764);
        QTest::newRow("from") << QStringLiteral("from") << QPoint(792, 1236);
        QTest::newRow("infome") << QStringLiteral("infome") << QPoint(1140, 1692);
    }
    void reopensAtItsDesignPlace()
    {
        QFETCH(QString, window);
        QFETCH(QPoint, place);
        // A window stands on whole pixels, so a design place in twips is converted to pixels and
        // back before comparing; the unrounded value might match no reachable place.
        auto snapped = [](int twips) { return ui::toTwips(ui::toPixels(float(twips))); };
        ui::Program program;
        showWindow(window);
        // The guarded pointer becomes null when the window is deleted. That is how the test below
        // knows that closing destroyed the window and that the next one is new.
        QPointer<ui::Form> first = loadedWindow(window);
        QCOMPARE(first->left(), snapped(place.x()));
        QCOMPARE(first->top(), snapped(place.y()));
        // Taken before the resize, as the size the new window must have again.
        const QSize size = first->size();

        first->move(first->pos() + QPoint(200, 120));
        if (window == QLatin1String("ver"))
            first->resize(size + QSize(150, 90));
        // Proves that the move took effect. If the window had stayed put, finding it at its design
        // place later would show nothing.
        QVERIFY(first->left() != snapped(place.x()));
        first->close(); // the close box
        settleEvents();
        QVERIFY(first.isNull());

        showWindow(window);
        ui::Form *again = loadedWindow(window);
        QCOMPARE(again->left(), snapped(place.x()));
        QCOMPARE(again->top(), snapped(place.y()));
        QCOMPARE(again->size(), size);
    }

    // Enter presses the focused button ("終了" when the window opens); with no button focused it
    // presses the default button "次へ". The button drawn as the default is the one Enter presses.
    void enterInTheAuthorsWindow_data()
    {
        QTest::addColumn<QString>("focus"); // empty: no control has the focus
        QTest::addColumn<QString>("drawnDefault");
        QTest::addColumn<QStringList>("open");
        const QString next = QStringLiteral("次へ");
        QTest::newRow("as opened: 終了")
            << QStringLiteral("Command1") << QStringLiteral("終了") << QStringList();
        QTest::newRow("次へ focused")
            << QStringLiteral("Command2") << next << QStringList{QStringLiteral("infome")};
        QTest::newRow("page focused")
            << QStringLiteral("OLE1(0)") << next << QStringList{QStringLiteral("infome")};
        QTest::newRow("nothing focused") << QString() << next << QStringList{QStringLiteral("infome")};
    }
    void enterInTheAuthorsWindow()
    {
        QFETCH(QString, focus);
        QFETCH(QString, drawnDefault);
        QFETCH(QStringList, open);
        ui::Program program;
        ui::show<frm_from>();
        frm_from &from = *ui::loaded<frm_from>();
        // The opening focus must have arrived before the test moves it; otherwise it could come
        // later and undo the row's choice.
        QTRY_COMPARE(QApplication::focusWidget(), &from.Command1);
        QWidget *target = &from;
        if (focus.isEmpty()) {
            // With no control focused, the target stays the window itself, and the Return key
            // below is sent there.
            QApplication::focusWidget()->clearFocus();
        } else if (focus != QLatin1String("Command1")) {
            target = from.findChild<QWidget *>(focus);
            if (focus == QLatin1String("OLE1(0)"))
                QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 20)); // a click focuses the page
            else
                target->setFocus(Qt::TabFocusReason);
        } else {
            target = &from.Command1;
        }
        // The key goes out only once the focus is where the row wants it, since both the drawn
        // default and the effect of Enter depend on it.
        QTRY_COMPARE(QApplication::focusWidget(), focus.isEmpty() ? nullptr : target);
        QStringList drawn;
        for (const QPushButton *button : from.findChildren<QPushButton *>())
            if (button->isDefault())
                drawn << button->text();
        // Comparing the whole list requires exactly one button to be drawn as default: with "終了"
        // focused, "次へ" must have lost that look.
        QCOMPARE(drawn, QStringList{drawnDefault});
        QTest::keyClick(target, Qt::Key_Return);
        settleEvents();
        // An empty list means "終了" closed the window. "infome" alone means "次へ" opened the
        // introduction and the author's window went away.
        QCOMPARE(openWindows(), open);
    }
};

QTEST_MAIN(InfoWindowsTest)
#include "tst_infowindows.moc"
