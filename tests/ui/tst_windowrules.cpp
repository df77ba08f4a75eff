// The window rules: one instance loaded on touch, show, unload, program activation and the end.
#include "fakes/settleevents.h"
#include "ui/program.h"
#include "ui/units.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include <functional>

#include <qpa/qplatformwindow.h>

using fakes::settleEvents;

namespace {

// Counts what the runtime does to a window; `onActivate` lets a test act inside the handler.
template<int N> class TestForm : public ui::Form {
public:
    TestForm()
    {
        setCaption(QStringLiteral("test %1").arg(N));
        resize(120, 80);
        ++constructed;
    }
    void Form_Load() override { ++loads; }
    void Form_Activate() override
    {
        ++activations;
        if (onActivate)
            onActivate();
    }
    int loads = 0;
    int activations = 0;
    std::function<void()> onActivate;
    static inline int constructed = 0;
};
using A = TestForm<1>;
using B = TestForm<2>;
using C = TestForm<3>;

// What the user does when clicking into one of our windows.
void userActivates(QWidget *w)
{
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
}

} // namespace

class WindowRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void touchLoadsOnceWithoutShowing()
    {
        ui::Program program;
        A &a = ui::form<A>();
        QCOMPARE(a.loads, 1);
        QVERIFY(!a.isVisible());
        QCOMPARE(&ui::form<A>(), &a);
        QCOMPARE(a.loads, 1);
        QCOMPARE(a.activations, 0);
    }

    void unloadingAWindowNotLoadedDoesNothing()
    {
        ui::Program program;
        QSignalSpy ended(&program, &ui::Program::ended);
        const int before = B::constructed;
        ui::show<A>();
        ui::unload<B>();
        settleEvents();
        QCOMPARE(B::constructed, before);
        QVERIFY(!ui::loaded<B>());
        QCOMPARE(ended.count(), 0);
    }

    void showActivatesOnceAndBringsAnOpenWindowToTheFront()
    {
        ui::Program program;
        ui::show<A>();
        A &a = *ui::loaded<A>();
        QVERIFY(a.isVisible());
        QCOMPARE(a.activations, 1);
        QCOMPARE(program.activeForm(), &a);
        settleEvents();
        ui::show<A>();
        settleEvents();
        QCOMPARE(a.activations, 1);
        QCOMPARE(a.loads, 1);
    }

    void activationFollowsTheProgramNotTheWindowFocus()
    {
        ui::Program program;
        ui::show<A>();
        ui::show<B>();
        A &a = *ui::loaded<A>();
        B &b = *ui::loaded<B>();
        QTRY_COMPARE(QApplication::activeWindow(), &b);
        QCOMPARE(b.activations, 1);

        userActivates(&a); // switching between our windows activates
        QCOMPARE(a.activations, 2);
        QCOMPARE(program.activeForm(), &a);

        QApplication::setActiveWindow(nullptr); // the user goes to another program ...
        QApplication::setActiveWindow(&a);      // ... and comes back to the same window
        QCOMPARE(a.activations, 2);

        userActivates(&b);
        QCOMPARE(b.activations, 2);
    }

    void theMostRecentlyActiveWindowTakesOverAfterAnUnload()
    {
        ui::Program program;
        ui::show<A>();
        ui::show<B>();
        ui::show<C>();
        A &a = *ui::loaded<A>();
        B &b = *ui::loaded<B>();
        C &c = *ui::loaded<C>();
        QTRY_COMPARE(QApplication::activeWindow(), &c);
        userActivates(&a); // most recent first: A, C, B
        const int bBefore = b.activations;
        const int cBefore = c.activations;
        ui::unload<A>();
        settleEvents();
        QCOMPARE(program.activeForm(), &c);
        QCOMPARE(c.activations, cBefore + 1);
        QCOMPARE(b.activations, bBefore);
    }

    // A window unloaded while the user was in another program makes none of ours active: the
    // window system gives the focus back there, and its word still counts afterwards.
    void anUnloadLeftToTheSystemActivatesNoOtherWindow()
    {
        ui::Program program;
        ui::show<A>();
        ui::show<B>();
        A &a = *ui::loaded<A>();
        QTRY_COMPARE(QApplication::activeWindow(), ui::loaded<B>());
        const int aBefore = a.activations;
        program.unloadWithoutActivating(ui::loaded<B>());
        settleEvents();
        QCOMPARE(program.activeForm(), nullptr);
        QCOMPARE(a.activations, aBefore);
        userActivates(&a);
        QCOMPARE(program.activeForm(), &a);
        QCOMPARE(a.activations, aBefore + 1);
    }

    // A window shown while the keyboard is in use shows where its focus is from its first frame;
    // one shown after a click shows it only after a Tab, as Qt does.
    void aWindowOpenedFromTheKeyboardShowsItsFocus_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("after a key") << true;
        QTest::newRow("after a click") << false;
    }
    void aWindowOpenedFromTheKeyboardShowsItsFocus()
    {
        QFETCH(bool, byKey);
        ui::Program program;
        ui::show<A>();
        A &a = *ui::loaded<A>();
        QTRY_COMPARE(QApplication::activeWindow(), &a);
        if (byKey)
            QTest::keyClick(&a, Qt::Key_Return);
        else
            QTest::mouseClick(&a, Qt::LeftButton);
        B &b = ui::form<B>();
        QPushButton button(QStringLiteral("確認"), &b);
        ui::show<B>();
        QTRY_COMPARE(QApplication::activeWindow(), &b);
        QTRY_VERIFY(button.hasFocus());
        QStyleOptionButton drawn;
        drawn.initFrom(&button);
        QVERIFY(drawn.state.testFlag(QStyle::State_HasFocus));
        QCOMPARE(drawn.state.testFlag(QStyle::State_KeyboardFocusChange), byKey);
    }

    void aHandlerMayUnloadItsOwnWindowAndGoOn()
    {
        ui::Program program;
        QSignalSpy ended(&program, &ui::Program::ended);
        ui::show<A>();
        QPointer<A> a = ui::loaded<A>();
        bool goneFromScreen = false;
        a->handler([&] {
            ui::unload<A>();
            goneFromScreen = !a->isVisible();
            a->setCaption(QStringLiteral("still here")); // the object lives until the handler returns
            ui::show<B>();
        })();
        QVERIFY(goneFromScreen);
        settleEvents();
        QVERIFY(a.isNull());
        QCOMPARE(ended.count(), 0); // B keeps the program running
        QVERIFY(ui::loaded<B>()->isVisible());

        ui::loaded<B>()->handler([] { ui::unload<B>(); })();
        settleEvents();
        QCOMPARE(ended.count(), 1);
    }

    // A closed window's memory goes back to the system once it is destroyed: once for windows
    // unloaded together, after the handler, and not for a handler that unloads nothing.
    void destroyedWindowsGiveTheirMemoryBackOnceAfterwards()
    {
        ui::Program program;
        ui::show<A>();
        ui::show<B>();
        ui::show<C>();
        QPointer<A> a = ui::loaded<A>();
        QPointer<B> b = ui::loaded<B>();
        QList<bool> bothGone; // at each call
        program.setAfterDestroy([&] { bothGone << (a.isNull() && b.isNull()); });
        ui::loaded<C>()->handler([] {
            ui::unload<A>();
            ui::unload<B>();
        })();
        QCOMPARE(bothGone.size(), 0);
        settleEvents();
        QCOMPARE(bothGone, QList<bool>{true});

        ui::loaded<C>()->handler([] { ui::show<A>(); })();
        settleEvents();
        QCOMPARE(bothGone.size(), 1);
    }

    void anUnloadedWindowLoadsAfreshOnTheNextTouch()
    {
        ui::Program program;
        ui::show<A>();
        ui::form<A>().setCaption(QStringLiteral("changed"));
        ui::show<B>();
        ui::unload<A>();
        A &again = ui::form<A>();
        QCOMPARE(again.windowTitle(), QStringLiteral("test 1"));
        QCOMPARE(again.loads, 1);
        QVERIFY(!again.isVisible());
    }

    void theCloseBoxUnloadsOneWindowAndTheLastEndsTheProgram()
    {
        ui::Program program;
        QSignalSpy ended(&program, &ui::Program::ended);
        ui::show<A>();
        ui::show<B>();
        ui::loaded<A>()->close();
        settleEvents();
        QVERIFY(!ui::loaded<A>());
        QCOMPARE(ended.count(), 0);
        ui::loaded<B>()->close();
        settleEvents();
        QCOMPARE(ended.count(), 1);
    }

    void exitAtOnceDestroysEverythingAndRunsNoHandler()
    {
        ui::Program program;
        QSignalSpy ended(&program, &ui::Program::ended);
        ui::show<A>();
        ui::show<B>();
        QPointer<A> a = ui::loaded<A>();
        QPointer<B> b = ui::loaded<B>();
        const int aActivations = a->activations;
        bool ranAfterExit = false;
        a->handler([&] { program.exitNow(); })();
        a->handler([&] { ranAfterExit = true; })();
        QVERIFY(!a->isVisible() && !b->isVisible());
        QCOMPARE(ended.count(), 1);
        program.systemActivated(*b); // a late activation report runs nothing either
        settleEvents();
        QVERIFY(!ranAfterExit);
        QCOMPARE(a ? a->activations : aActivations, aActivations);
        QVERIFY(a.isNull() && b.isNull());
    }

    void anActivationInsideAHandlerRunsBeforeItGoesOn()
    {
        ui::Program program;
        ui::show<A>();
        A &a = *ui::loaded<A>();
        int bActivationsSeenByHandler = -1;
        a.handler([&] {
            ui::show<B>();
            bActivationsSeenByHandler = ui::loaded<B>()->activations;
        })();
        QCOMPARE(bActivationsSeenByHandler, 1);
    }

    void aMinimisedWindowGivenTheFocusIsNotActivated()
    {
        ui::Program program;
        ui::show<A>();
        ui::show<B>();
        A &a = *ui::loaded<A>();
        a.showMinimized();
        const int before = a.activations;
        program.giveFocus(a);
        QCOMPARE(a.activations, before);
        QCOMPARE(program.activeForm(), ui::loaded<B>());
    }

    // A window without a maximise or minimise button is never left maximised or minimised: Qt's own
    // title bar on Wayland offers both on every window.
    void aStateWithoutItsButtonIsPutBack_data()
    {
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("maximise");
        QTest::addColumn<int>("asked"); // Qt::WindowStates
        QTest::addColumn<int>("kept");
        QTest::newRow("the clock, maximised") << true << false << int(Qt::WindowMaximized) << 0;
        QTest::newRow("the clock, minimised")
            << true << false << int(Qt::WindowMinimized) << int(Qt::WindowMinimized);
        QTest::newRow("the alarm, minimised") << false << false << int(Qt::WindowMinimized) << 0;
        QTest::newRow("both buttons") << true << true << int(Qt::WindowMaximized) << int(Qt::WindowMaximized);
    }
    void aStateWithoutItsButtonIsPutBack()
    {
        QFETCH(bool, minimise);
        QFETCH(bool, maximise);
        QFETCH(int, asked);
        QFETCH(int, kept);
        ui::Program program;
        A &a = ui::form<A>();
        a.setTitleButtons(minimise, maximise);
        ui::show<A>();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        a.windowHandle()->setWindowStates(Qt::WindowStates(asked)); // as the title bar asks
        settleEvents();
        QCOMPARE(int(a.windowState()), kept);
    }

    // The offscreen screen is 800 × 800 pixels; the window 3072 × 3240 twips (205 × 216 pixels).
    void aStoredPlaceOffTheScreenComesWholeOntoIt_data()
    {
        QTest::addColumn<float>("left"); // twips, as stored
        QTest::addColumn<float>("top");
        QTest::addColumn<QPoint>("placed"); // pixels
        QTest::newRow("on the screen, kept exactly") << 1500.0f << 1200.0f << QPoint(100, 80);
        QTest::newRow("touching the corner") << 8925.0f << 8760.0f << QPoint(595, 584);
        QTest::newRow("half off the right") << 11000.0f << 1200.0f << QPoint(595, 80);
        QTest::newRow("on a monitor that is gone") << 45000.0f << 2508.0f << QPoint(595, 167);
        QTest::newRow("wholly off the left") << -45000.0f << 2508.0f << QPoint(0, 167);
        QTest::newRow("half off the top") << 1500.0f << -1500.0f << QPoint(100, 0);
        QTest::newRow("wholly off the bottom") << 1500.0f << 45000.0f << QPoint(100, 584);
    }
    void aStoredPlaceOffTheScreenComesWholeOntoIt()
    {
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(QPoint, placed);
        ui::Program program;
        A &a = ui::form<A>();
        a.onActivate = [&] {
            a.setWidth(3072);
            a.setHeight(3240);
            a.setLeft(left);
            a.setTop(top);
        };
        ui::show<A>(); // placed before it appears
        QCOMPARE(a.frameGeometry(), QRect(placed, QSize(205, 216)));
        // What the window really has is what it tells (and what 位置の保存 stores).
        QCOMPARE(a.left(), ui::toTwips(placed.x()));
        QCOMPARE(a.top(), ui::toTwips(placed.y()));

        // Open already: moved back on once the handler is done.
        a.move(10, 10);
        ui::show<B>();
        userActivates(ui::loaded<B>());
        userActivates(&a);
        QCOMPARE(a.activations, 2);
        QTRY_COMPARE(a.frameGeometry(), QRect(placed, QSize(205, 216)));
    }

    // A window grown beyond its stored size to hold what it lays out comes whole onto the screen.
    void aWindowGrownForItsContentComesWholeOntoTheScreen()
    {
        ui::Program program;
        A &a = ui::form<A>();
        a.onActivate = [&] {
            a.setLeastClientSize(QSize(240, 260));
            a.setWidth(3072);
            a.setHeight(3240);
            a.setLeft(45000);
            a.setTop(45000);
        };
        ui::show<A>();
        QCOMPARE(a.size(), QSize(240, 260));
        const QSize outer = a.frameGeometry().size();
        QCOMPARE(a.frameGeometry(), QRect(QPoint(800, 800) - QPoint(outer.width(), outer.height()), outer));
    }

    // A window manager that frames a window may report its size late, after the program set
    // another: the window system then holds the old size, and a place set next keeps the new one.
    void aPlaceSetAfterALateSizeReportKeepsTheSizeSet()
    {
        ui::Program program;
        A &a = ui::form<A>();
        ui::show<A>();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        const QRect reported = a.windowHandle()->handle()->geometry();
        a.setWidth(3072);
        a.setHeight(3240);
        settleEvents();
        const QSize set = a.size();
        QCOMPARE_NE(set, reported.size());
        // What the X platform does with a late report: the native window's geometry, as told.
        a.windowHandle()->handle()->QPlatformWindow::setGeometry(reported);

        a.setLeft(1500);
        a.setTop(1200);
        settleEvents();
        QCOMPARE(a.size(), set);
        QCOMPARE(a.windowHandle()->geometry().size(), set);
        QCOMPARE(a.frameGeometry().topLeft(), QPoint(100, 80));
    }
};

QTEST_MAIN(WindowRulesTest)
#include "tst_windowrules.moc"
