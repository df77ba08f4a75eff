// The clock's popup menu with its shortcuts, exit, and the close box.
#include "clock/frm_clock.h"
#include "fakes/testenvironment.h"
#include "otherform.h"
#include "settings/keys.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace settings::keys;
using namespace clocktests;

// Drives the clock window through its menu actions, mouse, keyboard and close box, and checks
// which commands run, where the popup opens and when the program ends. Test functions build a
// Fixture on their own stack, which shows and activates a clock and routes the three menu commands
// into a list of words that the checks read. The functions ending in _data supply rows to the test
// of the same name. Tests that need a second window call showOther() and then activate the clock
// again if it is to receive the input.
class PopupMenuTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared first, so it exists before the constructor body shows a form, and is destroyed
        // after the other members.
        fakes::TestEnvironment env;
        frm_Clock *clock;
        QStringList commands;
        Fixture()
        {
            // The callbacks hold a pointer to this Fixture, so it must stay where it was built.
            // They append a word instead of opening a window, so a test can compare which ran and
            // in what order.
            frm_Clock::setMenuCommands({[this] { commands << QStringLiteral("properties"); },
                                        [this] { commands << QStringLiteral("version"); },
                                        [this] { commands << QStringLiteral("from"); }});
            ui::show<frm_Clock>();
            clock = ui::loaded<frm_Clock>();
            activateByUser(clock);
        }
        // Runs before the members are destroyed, so no callback is left pointing at a dead list.
        ~Fixture() { frm_Clock::setMenuCommands({}); }
    };

private Q_SLOTS:
    void theItemsInDisplayOrder()
    {
        Fixture f;
        QStringList items;
        // A separator's text is appended to its word, so a stray caption would change the entry
        // and fail the comparison.
        for (QAction *a : f.clock->menu_1.actions())
            items << (a->isSeparator() ? QStringLiteral("separator") + a->text()
                                       : a->text() + u'|' + a->shortcut().toString());
        // The separator has no text: the style would draw it beside the line.
        QCOMPARE(items, (QStringList{"設定(&S)|Ctrl+P", "バージョン(&V)|", "作者より(&A)|", "separator",
                                     "終了(&X)|Ctrl+Q"}));
        // A reader hears each item's name without its mnemonic, its shortcut with it (the key
        // binding's third part), and its letter when it asks where it is.
        QStringList heard;
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(&f.clock->menu_1);
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface *item = menu->child(i);
            QAccessibleActionInterface *actions = item->actionInterface();
            // The three parts are joined with semicolons: 設定 gives "s", an empty part and
            // "<Control>p", hence "設定|s;;<Control>p". The separator offers no action, so nothing
            // follows its bar.
            heard << item->text(QAccessible::Name) + u'|' +
                         (actions->actionNames().isEmpty()
                              ? QString()
                              : actions->keyBindingsForAction(actions->actionNames().value(0)).join(u';'));
        }
        QCOMPARE(heard, (QStringList{"設定|s;;<Control>p", "バージョン|v;;", "作者より|a;;", "|",
                                     "終了|x;;<Control>q"}));
        QCOMPARE(menu->child(4)->role(), QAccessible::MenuItem);
        QCOMPARE(menu->child(3)->role(), QAccessible::Separator);
        // The items are read and triggered without the popup ever being opened.
        QVERIFY(f.clock->menu_1.isHidden());
        // Triggered in another order than displayed, so two swapped callbacks would show in the
        // list.
        f.clock->menu_version.trigger();
        f.clock->menu_info.trigger();
        f.clock->menu_propaty.trigger();
        QCOMPARE(f.commands, (QStringList{"version", "from", "properties"}));
    }

    // Where a press begins decides who gets it; the popup opens where the pointer is at the release.
    void aRightClickOnTheWindowsOwnSurfaceOpensThePopup_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("releaseOutside");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty surface") << "surface" << int(Qt::RightButton) << false << true;
        QTest::newRow("gauge bar") << "gauge" << int(Qt::RightButton) << false << true;
        QTest::newRow("hidden row") << "hidden row" << int(Qt::RightButton) << false << true;
        QTest::newRow("date label") << "date" << int(Qt::RightButton) << false << false;
        QTest::newRow("schedule title") << "title" << int(Qt::RightButton) << false << false;
        QTest::newRow("left button") << "surface" << int(Qt::LeftButton) << false << false;
        QTest::newRow("middle button") << "surface" << int(Qt::MiddleButton) << false << false;
        QTest::newRow("pressed inside, released outside")
            << "surface" << int(Qt::RightButton) << true << true;
    }
    void aRightClickOnTheWindowsOwnSurfaceOpensThePopup()
    {
        QFETCH(QString, where);
        QFETCH(int, button);
        QFETCH(bool, releaseOutside);
        Fixture f;
        // Stored before the clock is activated again, because that activation is what lays the
        // rows out from the settings.
        f.env.put(kStartUp, kUse2, QStringLiteral("0"));
        showOther();
        activateByUser(f.clock); // lays out again: row 2 hidden
        frm_Clock &c = *f.clock;
        QVERIFY(c.lbl_4.isHidden());
        // Built after the new layout, so the positions match what is on the window. A hidden label
        // keeps its geometry, which gives a point where row 2 would be.
        const QMap<QString, QPoint> points{
            {QStringLiteral("surface"), QPoint(c.QWidget::width() - 5, c.QWidget::height() - 5)},
            {QStringLiteral("gauge"), c.shp_long.geometry().center()},
            {QStringLiteral("hidden row"), c.lbl_4.geometry().center()},
            {QStringLiteral("date"), c.lbl_day.geometry().center()},
            {QStringLiteral("title"), c.lbl_1.geometry().center()}};
        const QPoint press = points.value(where);
        // 40 pixels beyond the right edge; the other rows release where they pressed.
        const QPoint release = releaseOutside ? QPoint(c.QWidget::width() + 40, 10) : press;

        bool opened = false;
        QPoint popupAt;
        QTimer watch; // the popup blocks the release until it closes: look at it from a timer
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (QApplication::activePopupWidget() == &c.menu_1) {
                opened = true;
                // The position is read before close(), which also lets the blocked release return.
                popupAt = c.menu_1.pos();
                c.menu_1.close();
            }
        });
        // Events go to the native window, not to a chosen widget, so Qt itself finds the widget
        // under the point.
        QWindow *window = c.windowHandle();
        QTest::mousePress(window, Qt::MouseButton(button), {}, press);
        QCursor::setPos(window->mapToGlobal(release));
        // Must run before the release, which does not return while the popup is open.
        watch.start();
        QTest::mouseRelease(window, Qt::MouseButton(button), {}, release);
        // Four timer intervals, so a popup that appears after the release is still noticed and
        // closed.
        QTest::qWait(20);
        watch.stop();
        QTEST(opened, "opens");
        if (opened)
            QCOMPARE(popupAt, window->mapToGlobal(release));
    }

    // F10, Shift+F10 and the Menu key open the popup on the window, its first item highlighted, so
    // that Enter chooses it; other keys open nothing.
    void theMenuKeysOpenThePopupAtTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << true;
        // A further modifier turns an opening key into one that opens nothing.
        QTest::newRow("Ctrl+Shift+F10")
            << int(Qt::Key_F10) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Menu") << int(Qt::Key_Menu) << int(Qt::ControlModifier) << false;
    }
    void theMenuKeysOpenThePopupAtTheWindow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        Fixture f;
        QMenu &menu = f.clock->menu_1;
        QTest::keyClick(f.clock->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Unlike the mouse release, the key click returns with the popup still open, so no timer
        // is needed to look at it.
        QCOMPARE(menu.isVisible(), opens);
        if (!opens)
            return;
        QCOMPARE(QApplication::activePopupWidget(), &menu);
        QCOMPARE(menu.pos(), f.clock->mapToGlobal(QPoint(0, 0)));
        // Retried, since the highlight may arrive after the popup is already visible.
        QTRY_COMPARE(menu.activeAction(), &f.clock->menu_propaty);
        QTest::keyClick(&menu, Qt::Key_Return);
        QVERIFY(!menu.isVisible());
        QCOMPARE(f.commands, QStringList{QStringLiteral("properties")});
    }

    void theShortcutsWorkOnlyWhileTheClockIsActive()
    {
        Fixture f;
        // Shows that the shortcut works here, so the silence further down means something.
        QTest::keyClick(f.clock->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(f.commands, QStringList{QStringLiteral("properties")});
        auto *other = showOther();
        QTest::keyClick(other->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(other->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        // Still the one entry from before: Ctrl+P in the other window added none. Ctrl+Q leaves no
        // word in the list, so exiting() answers for it.
        QCOMPARE(f.commands.size(), 1);
        QVERIFY(!f.env.program().exiting());
    }

    void exitEndsAtOnceAndWritesNothing_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("終了") << false;
        QTest::newRow("Ctrl+Q") << true;
    }
    void exitEndsAtOnceAndWritesNothing()
    {
        QFETCH(bool, byShortcut);
        Fixture f;
        QSignalSpy ended(&f.env.program(), &ui::Program::ended);
        f.env.put(kStartUp, kTitle1, QStringLiteral("会議"));
        // Taken after the title is put, so a write at exit that alters the file shows in the last
        // comparison.
        const QByteArray before = f.env.storeBytes();
        showOther();
        activateByUser(f.clock);
        // QPointer becomes null when its window is destroyed, which can happen inside the key
        // click; a plain pointer would dangle.
        QPointer<frm_Clock> clock = f.clock;
        QPointer<OtherForm> other = ui::loaded<OtherForm>();
        if (byShortcut)
            QTest::keyClick(clock->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        else
            clock->menu_end.trigger();
        // Checked before further events are processed: the end is announced during the trigger
        // itself.
        QCOMPARE(ended.count(), 1);
        // Gone from the screen at once (a shortcut's key event may already have let them be destroyed).
        QVERIFY(clock.isNull() || !clock->isVisible());
        QVERIFY(other.isNull() || !other->isVisible());
        const int beeps = f.env.fakes().beeper().count;
        // 12:45 is schedule 1's time when none is stored, so a clock still ticking would beep
        // here.
        f.env.clock().setTime(12, 45, 0);
        f.env.clock().fireTimers(); // no further tick runs: no alarm
        QCOMPARE(f.env.fakes().beeper().count, beeps);
        fakes::TestEnvironment::processEvents();
        // Destruction is required only after events have been processed; until then being hidden
        // is enough.
        QVERIFY(clock.isNull() && other.isNull());
        QCOMPARE(f.env.storeBytes(), before);
    }

    void theCloseBoxClosesTheClockAloneAndTheProgramEndsWithTheLastWindow()
    {
        Fixture f;
        QSignalSpy ended(&f.env.program(), &ui::Program::ended);
        showOther();
        // f.clock must not be used after this, as the window is unloaded; the checks ask
        // ui::loaded instead.
        f.clock->close();
        fakes::TestEnvironment::processEvents();
        QVERIFY(!ui::loaded<frm_Clock>());
        QCOMPARE(ended.count(), 0);
        // With the clock gone this is the last window, so the count goes from 0 to 1.
        ui::loaded<OtherForm>()->close();
        fakes::TestEnvironment::processEvents();
        QCOMPARE(ended.count(), 1);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(PopupMenuTest)
#include "tst_popupmenu.moc"
