// The properties dialog: what it shows, what OK, Cancel and the close box store, the clock's place,
// and the refusals of times no reader can read, of failed saves and of a missing clock window.
#include "dialogs/frm_propaty.h"

#include "clock/frm_clock.h"
#include "common/readings.h"
#include "desktop/platform.h"
#include "dialogtesting.h"
#include "fakes/fakeclock.h"
#include "fakes/syscallfaults.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"
#include "ui/button.h"
#include "ui/units.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <semaphore>

using namespace settings::keys;
using dialogtesting::keysInFileOrder;

namespace {

// Shows the form through ui::show and hands back the loaded instance. Called while the dialog is
// open it gives the same object, which showingAgainKeepsTheEdits relies on. The reference is good
// only until the form is unloaded, so tests that press OK or Cancel ask ui::loaded afterwards
// instead of touching it.
frm_propaty &openDialog()
{
    ui::show<frm_propaty>();
    return *ui::loaded<frm_propaty>();
}

// Reads the list's items alone; text typed into the editor of an editable box is not among them.
QStringList itemTexts(const QComboBox &c)
{
    QStringList texts;
    for (int i = 0; i < c.count(); ++i)
        texts.append(c.itemText(i));
    return texts;
}

// Both ends are included and numbers below ten get a leading zero: numbered(6, 23) gives 18 texts
// from "06" to "23". A start above the end gives an empty list.
QStringList numbered(int from, int to)
{
    QStringList texts;
    for (int n = from; n <= to; ++n)
        texts.append(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    return texts;
}

// The six time fields in the order OK checks them.
// The captions of the day toggles that are checked, in their order: "月水金".
QString shownDays(const std::array<ui::ToggleButton, 7> &days)
{
    QString shown;
    // The array's order decides the order of the result, not the order in which the toggles were
    // clicked, so 金 checked before 月 still reads "月金".
    for (const ui::ToggleButton &day : days)
        shown += day.isChecked() ? day.text() : QString();
    return shown;
}

// Indexes 0 to 2 are the hour, minute and lead of schedule 1, and 3 to 5 the same of schedule 2.
// The index is not checked, and the order must match kTimeKeys, since data rows use one number for
// both.
ui::ComboBox &timeField(frm_propaty &d, int index)
{
    ui::ComboBox *fields[] = {&d.cbo_sc1h, &d.cbo_sc1m, &d.cbo_sc1b, &d.cbo_sc2h, &d.cbo_sc2m, &d.cbo_sc2b};
    return *fields[index];
}
// Runs parallel to the boxes in timeField: entry 4 is kMinute2, as timeField(d, 4) is cbo_sc2m.
// Reordering one without the other makes a test read the key of another field.
const QStringView kTimeKeys[] = {kHour1, kMinute1, kLead1, kHour2, kMinute2, kLead2};

// Replaces the whole text of the box as a user would, by key events where possible, so that
// whatever the editor does with keys takes part. With an empty text only the clearing is left,
// because no key is sent.
void typeInto(ui::ComboBox &box, const QString &text)
{
    box.lineEdit()->clear();
    // The test is narrower than the name: only characters below 0x80 count. One character outside
    // that range, such as the full-width "７", sends the whole text through insert().
    bool latin1 = true;
    for (const QChar c : text)
        latin1 = latin1 && c.unicode() < 0x80;
    if (latin1)
        QTest::keyClicks(box.lineEdit(), text);
    else
        box.lineEdit()->insert(text); // keyClicks takes Latin-1 only
}

} // namespace

// Each test builds its own TestEnvironment first, then puts the settings it needs, and only then
// opens the dialog, because the fields are filled from the store at opening. OK and 位置の保存 only
// start a save, so the store is read after waitForStore(). A slot whose name ends in _data
// supplies the rows for the slot of the same name.
class PropatyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With nothing stored the dialog shows what the clock uses: the one table of defaults.
    void emptyStoreOpensWithTheClocksDefaults()
    {
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        QVERIFY(d.isVisible());
        QCOMPARE(d.windowTitle(), QStringLiteral("プロパティ"));
        QVERIFY(!d.windowIcon().isNull());
        QVERIFY(!d.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(d.minimumSize(), d.maximumSize()); // not resizable
        QCOMPARE(ui::defaultButton(&d), &d.Command1);

        // A flag counts as on only when its text is exactly "1". For the language and the hour
        // mode, on means the option at index 1 is the chosen one.
        const auto on = [](QStringView flag) { return flag == u"1"; };
        QCOMPARE(d.chk_color.isChecked(), on(kColour.defaultValue));
        QCOMPARE(d.opt_lan[1].value(), on(kLanguage.defaultValue));
        QCOMPARE(d.opt_hour[1].value(), on(kHourMode.defaultValue));
        QCOMPARE(d.Text1.text(), kDateFace.defaultValue);
        QCOMPARE(d.Text2.text(), kTimeFace.defaultValue);
        QCOMPARE(d.Text3.text(), kDateSize.defaultValue);
        QCOMPARE(d.Text4.text(), kTimeSize.defaultValue);
        QCOMPARE(d.dfname, QVariant(kDateFace.defaultValue.toString()));
        QCOMPARE(d.dfsize, QVariant(kDateSize.defaultValue.toString())); // text until a date font is chosen
        QCOMPARE(d.hfname, kTimeFace.defaultValue);
        // hfsize is held as a number, unlike dfsize, so it is turned back into text before it can
        // be compared with the default.
        QCOMPARE(common::numberText(int(d.hfsize)), kTimeSize.defaultValue);
        QCOMPARE(d.chk_sc1use.isChecked(), on(kUse1.defaultValue));
        QCOMPARE(d.chk_sc2use.isChecked(), on(kUse2.defaultValue));
        QCOMPARE(d.chk_sc1v.isChecked(), on(kWarn1.defaultValue));
        QCOMPARE(d.chk_sc2v.isChecked(), on(kWarn2.defaultValue));
        QCOMPARE(d.chk_sc1txt.text(), kTitle1.defaultValue);
        QCOMPARE(d.chk_sc2txt.text(), kTitle2.defaultValue);
        QCOMPARE(shownDays(d.chk_sc1day), kDays1.defaultValue);
        QCOMPARE(shownDays(d.chk_sc2day), kDays2.defaultValue);
        QCOMPARE(d.chk_sc1hol.isChecked(), on(kHolidaysOff1.defaultValue));
        QCOMPARE(d.chk_sc2hol.isChecked(), on(kHolidaysOff2.defaultValue));
        // The order must be that of timeField, as the loop below pairs both by index.
        const QStringView times[] = {kHour1.defaultValue, kMinute1.defaultValue, kLead1.defaultValue,
                                     kHour2.defaultValue, kMinute2.defaultValue, kLead2.defaultValue};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(timeField(d, i).text(), times[i]);
        // The leads are items of their lists, as every value a user picks.
        QCOMPARE(d.cbo_sc1b.findText(kLead1.defaultValue.toString()), 2);
        // QCOMPARE compares floats approximately, so 10.2, which has no exact binary form, may
        // come back slightly changed from the font.
        QCOMPARE(d.Label5[0].fontSize(), 10.2f);
    }

    // A reader takes the dialog for a dialog and names each box by what labels it: the font
    // button below a face, with the "P" beside a size; a schedule's frame and the label beside.
    void fieldsAreNamedByTheirCaptions()
    {
        // The form is fetched without being shown: names and roles must be there before the first
        // showing.
        fakes::TestEnvironment env;
        frm_propaty &d = ui::form<frm_propaty>();
        QCOMPARE(QAccessible::queryAccessibleInterface(&d)->role(), QAccessible::Dialog);
        // Text boxes are asked through editor(), the inner widget that the keyboard tests also
        // focus, while combo boxes, toggles and check boxes answer for themselves. Fields with the
        // same caption in both schedules are told apart by the frame's caption, which comes first
        // in the name.
        const std::pair<QWidget *, const char *> fields[] = {
            {d.Text1.editor(), "日付 Font"},
            {d.Text3.editor(), "日付 Font P"},
            {d.Text2.editor(), "時間 Font"},
            {d.Text4.editor(), "時間 Font P"},
            {d.chk_sc1txt.editor(), "スケジュール 1 ﾀｲﾄﾙ 1"},
            {&d.cbo_sc1h, "スケジュール 1 時"},
            {&d.cbo_sc1m, "スケジュール 1 分"},
            {&d.cbo_sc1b, "スケジュール 1 警告 分前"},
            {d.chk_sc2txt.editor(), "スケジュール 2 ﾀｲﾄﾙ 2"},
            {&d.cbo_sc2h, "スケジュール 2 時"},
            {&d.cbo_sc2m, "スケジュール 2 分"},
            {&d.cbo_sc2b, "スケジュール 2 警告 分前"},
            {&d.chk_sc1day[0], "スケジュール 1 日曜日"},
            {&d.chk_sc1day[1], "スケジュール 1 月曜日"},
            {&d.chk_sc1day[6], "スケジュール 1 土曜日"},
            {&d.chk_sc1hol, "スケジュール 1 祝日は鳴らさない"},
            {&d.chk_sc2day[3], "スケジュール 2 水曜日"},
            {&d.chk_sc2hol, "スケジュール 2 祝日は鳴らさない"}};
        // The expected names are narrow UTF-8 strings, so they are decoded before the comparison.
        for (const auto &[field, name] : fields)
            QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                     QString::fromUtf8(name));
        // A day is a check box to a reader, checked while the schedule rings on it.
        QAccessibleInterface *monday = QAccessible::queryAccessibleInterface(&d.chk_sc1day[1]);
        QCOMPARE(monday->role(), QAccessible::CheckBox);
        // The interface was fetched before this change, so its state must be read from the toggle
        // at each call; a state copied when it was created would fail here.
        d.chk_sc1day[1].setChecked(true);
        QVERIFY(monday->state().checked);
        d.chk_sc1day[1].setChecked(false);
        QVERIFY(!monday->state().checked);
        // A box's value stays what it holds.
        QCOMPARE(QAccessible::queryAccessibleInterface(&d.cbo_sc1h)->text(QAccessible::Value),
                 d.cbo_sc1h.text());
    }

    // Pins the texts, their order and the data behind them. Hours begin at the start of a day's
    // use, not at midnight.
    void comboListsAsDesigned()
    {
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        // 18 items from "06" to "23", then a single "0", then "01" to "05": 24 in all. Midnight is
        // the one hour without a leading zero, and it stands at index 18.
        const QStringList hours = numbered(6, 23) + QStringList{"0"} + numbered(1, 5);
        const QStringList minutes = numbered(0, 59);
        const QStringList leads = numbered(1, 59);
        for (ui::ComboBox *c : {&d.cbo_sc1h, &d.cbo_sc2h})
            QCOMPARE(itemTexts(*c), hours);
        for (ui::ComboBox *c : {&d.cbo_sc1m, &d.cbo_sc2m})
            QCOMPARE(itemTexts(*c), minutes);
        for (ui::ComboBox *c : {&d.cbo_sc1b, &d.cbo_sc2b}) {
            QCOMPARE(itemTexts(*c), leads);
            // Each lead carries its minutes as item data, one more than its index: "01" at index 0
            // carries 1 and "59" at index 58 carries 59.
            for (int i = 0; i < c->count(); ++i)
                QCOMPARE(c->itemData(i).toInt(), i + 1);
            // Being editable is what lets a box show a stored or typed text that its list lacks,
            // such as the hour "7".
            QVERIFY(c->isEditable());
        }
    }

    // What a user reads: no caption cut off, and every item of a list whole in its box.
    void captionsAndListTextsFitTheirBoxes()
    {
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        // Push buttons are left out; the loop measures the check boxes, option buttons and day
        // toggles that the dialog holds at any depth.
        for (QAbstractButton *b : d.findChildren<QAbstractButton *>()) {
            if (qobject_cast<QPushButton *>(b))
                continue;
            // The size hint is the width needed for the whole caption, so a hint wider than the
            // widget means cut text.
            QVERIFY2(b->sizeHint().width() <= b->QWidget::width(), qPrintable(b->text()));
            // QRect::right() is the last column inside the button. In a parent 200 pixels wide it
            // may be at most 197, which keeps columns 198 and 199 free.
            QVERIFY2(b->geometry().right() < b->parentWidget()->QWidget::width() - 2, qPrintable(b->text()));
        }
        for (ui::ComboBox *c : d.findChildren<ui::ComboBox *>()) {
            // The editor's own font is measured, since a chosen item is drawn there.
            const QFontMetrics metrics(c->lineEdit()->font());
            const int room = c->lineEdit()->width() - 4; // the editor's own margins, 2 pixels a side
            for (int i = 0; i < c->count(); ++i)
                QVERIFY2(metrics.horizontalAdvance(c->itemText(i)) <= room, qPrintable(c->itemText(i)));
        }
    }

    // An untouched OK changes nothing the clock does: it stores the defaults the clock used.
    void okWithoutChangesStoresTheDefaultsInOrder()
    {
        fakes::TestEnvironment env;
        // The reference from openDialog() is not kept, because a successful OK unloads the dialog.
        openDialog().Command1.click();
        fakes::TestEnvironment::waitForStore();
        // The names are spelt out instead of taken from settings::keys, so a changed name there
        // fails here. The list has no font face or size: OK leaves those keys out of the file when
        // no font was chosen.
        const QStringList keys{"色",  "言語",  "時間",      "use1",  "use2",     "txt1",  "txt2",
                               "S1h", "S1m",   "S2h",       "S2m",   "警告1",    "警告2", "S1b",
                               "S2b", "曜日1", "祝日休み1", "曜日2", "祝日休み2"};
        // One default for each key above, at the same index: 警告1 at index 11 goes with kWarn1. A
        // new key has to be put into both lists at the same position.
        const QStringView values[] = {
            kColour.defaultValue,      kLanguage.defaultValue,     kHourMode.defaultValue,
            kUse1.defaultValue,        kUse2.defaultValue,         kTitle1.defaultValue,
            kTitle2.defaultValue,      kHour1.defaultValue,        kMinute1.defaultValue,
            kHour2.defaultValue,       kMinute2.defaultValue,      kWarn1.defaultValue,
            kWarn2.defaultValue,       kLead1.defaultValue,        kLead2.defaultValue,
            kDays1.defaultValue,       kHolidaysOff1.defaultValue, kDays2.defaultValue,
            kHolidaysOff2.defaultValue};
        QCOMPARE(keysInFileOrder(env.storePath(), "Start_up"), keys);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(env.get(kStartUp, keys[i]), values[i]);
        // The clock's place is stored by its own button, Command5, so OK must leave that section
        // empty.
        QCOMPARE(keysInFileOrder(env.storePath(), "位置"), QStringList());
        QVERIFY(!ui::loaded<frm_propaty>());
    }

    // What was stored is shown and, untouched, stored again by OK in the dialog's own form.
    void storedValuesComeBackThroughOk_data()
    {
        // Each row stores one key and leaves the rest at their defaults. The third column is what
        // OK writes: flags come back as "0" or "1", times and titles as they were.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterOk");
        QTest::newRow("言語 2 selects English") << "言語"
                                                << "2"
                                                << "1";
        QTest::newRow("言語 -1 selects English") << "言語"
                                                 << "-1"
                                                 << "1";
        QTest::newRow("時間 1 selects 24 hours") << "時間"
                                                 << "1"
                                                 << "1";
        // Flags are not all read alike. The colour accepts 5 as on, and the language 2 and -1,
        // while the schedule, warning and holiday flags below count 2 as off.
        QTest::newRow("色 5 checks colour cycling") << "色"
                                                    << "5"
                                                    << "1";
        QTest::newRow("use1 2 leaves 使用 cleared") << "use1"
                                                    << "2"
                                                    << "0";
        QTest::newRow("use2 0 leaves 使用 cleared") << "use2"
                                                    << "0"
                                                    << "0";
        QTest::newRow("警告1 2 clears 警告") << "警告1"
                                             << "2"
                                             << "0";
        // The list has "07", yet the stored "7" must be neither padded nor swapped for the list's
        // item.
        QTest::newRow("S1h 7, not in the list, kept") << "S1h"
                                                      << "7"
                                                      << "7";
        QTest::newRow("S2m 5 kept without a leading zero") << "S2m"
                                                           << "5"
                                                           << "5";
        QTest::newRow("empty title kept") << "txt1"
                                          << ""
                                          << "";
        // The break must survive the store's file in both directions, although that file holds one
        // setting after another.
        QTest::newRow("title with a line break kept") << "txt2"
                                                      << "授業の\n終わり"
                                                      << "授業の\n終わり";
        QTest::newRow("曜日1 月水金 kept") << "曜日1"
                                           << "月水金"
                                           << "月水金";
        // Order and separators are ignored on reading. The toggles for 月, 水 and 金 get checked, and
        // writing walks them from Sunday, which gives 月水金.
        QTest::newRow("曜日2 in another order, written from Sunday") << "曜日2"
                                                                     << "金、水、月"
                                                                     << "月水金";
        // 平日 contains the character 日, yet the expected result is all seven days and not Sunday
        // alone: a text that is no list of days is not searched for single day characters.
        QTest::newRow("曜日1 in a word: every day, as the clock rings it") << "曜日1"
                                                                           << "平日"
                                                                           << "日月火水木金土";
        QTest::newRow("曜日2 empty: no day") << "曜日2"
                                             << ""
                                             << "";
        QTest::newRow("祝日休み1 1 kept") << "祝日休み1"
                                          << "1"
                                          << "1";
        QTest::newRow("祝日休み2 2 clears 祝日は鳴らさない") << "祝日休み2"
                                                             << "2"
                                                             << "0";
    }
    void storedValuesComeBackThroughOk()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        fakes::TestEnvironment env;
        // The value has to be in the store before the dialog opens, since the fields are filled
        // then.
        env.put(kStartUp, key, stored);
        openDialog().Command1.click();
        fakes::TestEnvironment::waitForStore();
        // QTEST takes the expected value from the row's column named by its second argument.
        QTEST(env.get(kStartUp, key), "afterOk");
    }

    // A hand edit of the days shows on the toggles; a toggle clicked or given Space turns its day
    // off and on, and OK stores what the toggles show.
    void theWeekAsShownAndAsToggled()
    {
        fakes::TestEnvironment env;
        env.put(kStartUp, kDays1, "月水金");
        env.put(kStartUp, kHolidaysOff2, "1");
        frm_propaty &d = openDialog();
        QCOMPARE(shownDays(d.chk_sc1day), QStringLiteral("月水金"));
        QVERIFY(!d.chk_sc1hol.isChecked());
        // No days are stored for schedule 2, so it shows its default, the whole week.
        QCOMPARE(shownDays(d.chk_sc2day), QStringLiteral("日月火水木金土"));
        QVERIFY(d.chk_sc2hol.isChecked());
        // bottomRight() of a QRect is the last pixel inside it, so one pixel further in is still
        // on the toggle but far from its caption. A plain check box takes clicks only near its
        // indicator and text.
        const QPoint corner = d.chk_sc1day[1].rect().bottomRight() - QPoint(1, 1);
        QTest::mouseClick(&d.chk_sc1day[1], Qt::LeftButton, {}, corner); // 月: the whole face takes it
        QTest::mouseClick(&d.chk_sc1day[2], Qt::LeftButton);             // 火
        // The Space key goes to the toggle as if the user had reached it with Tab; this is the
        // keyboard's way to the same change as the clicks above.
        d.chk_sc2day[0].setFocus(Qt::TabFocusReason);
        QTest::keyClick(&d.chk_sc2day[0], Qt::Key_Space); // 日
        QTest::mouseClick(&d.chk_sc1hol, Qt::LeftButton);
        d.Command1.click();
        fakes::TestEnvironment::waitForStore();
        // 月水金 without 月 and with 火, written from Sunday on: the newly added day comes first
        // although it was clicked last.
        QCOMPARE(env.get(kDays1), QStringLiteral("火水金"));
        QCOMPARE(env.get(kHolidaysOff1), QStringLiteral("1"));
        // Only Sunday was turned off, so the other six remain of the full default week.
        QCOMPARE(env.get(kDays2), QStringLiteral("月火水木金土"));
        QCOMPARE(env.get(kHolidaysOff2), QStringLiteral("1"));
    }

    // Tab reaches each schedule's week after its lead, day by day from Sunday, then the holidays.
    void tabReachesTheWeekAfterTheLead()
    {
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        // Tab moves the focus only in an active window; before that QApplication::focusWidget()
        // may give no widget of this dialog.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QList<QWidget *> expected{&d.cbo_sc1b};
        for (ui::ToggleButton &day : d.chk_sc1day)
            expected << &day;
        // The first control of schedule 2 closes the list, which shows that nothing else stands
        // between the holidays box and the next schedule.
        expected << &d.chk_sc1hol << &d.chk_sc2use;
        d.cbo_sc1b.setFocus(Qt::TabFocusReason);
        QList<QWidget *> reached{QApplication::focusWidget()};
        // Starts at 1 because the lead box, already in the list, is where the walk begins: ten
        // widgets take nine presses. Each key goes to whatever has the focus at that moment, so a
        // wrong stop shows up in the comparison at its own position.
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached, expected);
    }

    // Several settings stored together must not disturb each other. Schedule 1 is off through its
    // stored "2", while schedule 2, with nothing stored, is on by default.
    void languageAndUseAsShown()
    {
        fakes::TestEnvironment env;
        env.put(kStartUp, kLanguage, "-1");
        env.put(kStartUp, kUse1, "2");
        env.put(kStartUp, kHour1, "7");
        frm_propaty &d = openDialog();
        QVERIFY(d.opt_lan[1].value() && !d.opt_lan[0].value());
        QVERIFY(!d.chk_sc1use.isChecked());
        QVERIFY(d.chk_sc2use.isChecked());
        QCOMPARE(d.cbo_sc1h.text(), QStringLiteral("7"));
    }

    // The time size is held as a whole number and halves go to the even neighbour, so 12.5 gives
    // 12 and 13.5 gives 14. The date size stays text, which is why "10.50" keeps its last zero.
    void fontSizesAsShown_data()
    {
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("time 12.5 to the even 12") << true << "12.5"
                                                  << "12";
        QTest::newRow("time 13.5 to the even 14") << true << "13.5"
                                                  << "14";
        QTest::newRow("date size as stored") << false << "10.50"
                                             << "10.50";
    }
    void fontSizesAsShown()
    {
        QFETCH(bool, time);
        QFETCH(QString, stored);
        fakes::TestEnvironment env;
        env.put(kStartUp, time ? kTimeSize : kDateSize, stored);
        frm_propaty &d = openDialog();
        QTEST((time ? d.Text4 : d.Text3).text(), "shown");
    }

    void enterInATitleStartsANewLine()
    {
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        QWidget *editor = d.chk_sc1txt.editor();
        // The default title is removed first, since the typed letters would otherwise be added to
        // it.
        d.chk_sc1txt.setText(QString());
        QTest::keyClicks(editor, "ab");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "cd");
        QVERIFY(ui::loaded<frm_propaty>()); // Enter pressed no button
        d.Command1.click();
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(env.get(kStartUp, kTitle1), QStringLiteral("ab\ncd"));
    }

    // OK is the default button: Enter presses it from every control but a focused button, which
    // presses itself, and the title boxes, where it starts a new line; the button drawn as the
    // default is the one Enter presses, none in a title box.
    void enterPressesOkButInTheTitleBoxes_data()
    {
        // The first column names a control in the test's map, and the second says which button the
        // key must press there.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("presses"); // "OK", "Cancel" or "" (a new line)
        QTest::newRow("title of schedule 1") << "chk_sc1txt"
                                             << "";
        QTest::newRow("title of schedule 2") << "chk_sc2txt"
                                             << "";
        QTest::newRow("date face box") << "Text1"
                                       << "OK";
        QTest::newRow("hour box") << "cbo_sc1h"
                                  << "OK";
        QTest::newRow("check box") << "chk_color"
                                   << "OK";
        QTest::newRow("option button") << "opt_hour"
                                       << "OK";
        QTest::newRow("Cancel focused") << "Command2"
                                        << "Cancel";
    }
    void enterPressesOkButInTheTitleBoxes()
    {
        QFETCH(QString, focus);
        QFETCH(QString, presses);
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        // The default button follows the focus only in the active window, and activation arrives
        // with later events, hence the waiting comparison.
        QTRY_COMPARE(QApplication::activeWindow(), &d);
        const QMap<QString, QWidget *> controls{{QStringLiteral("chk_sc1txt"), d.chk_sc1txt.editor()},
                                                {QStringLiteral("chk_sc2txt"), d.chk_sc2txt.editor()},
                                                {QStringLiteral("Text1"), d.Text1.editor()},
                                                {QStringLiteral("cbo_sc1h"), &d.cbo_sc1h},
                                                {QStringLiteral("chk_color"), &d.chk_color},
                                                {QStringLiteral("opt_hour"), &d.opt_hour[1]},
                                                {QStringLiteral("Command2"), &d.Command2}};
        // QMap::value gives a null pointer for a name it lacks, so each name used in the data rows
        // must be a key of the map above.
        QWidget *control = controls.value(focus);
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);
        // The default mark moves with the focus: OK has it for ordinary controls, Cancel while it
        // is focused itself, and neither button while a title box has the focus.
        QCOMPARE(d.Command1.isDefault(), presses == u"OK");
        QCOMPARE(d.Command2.isDefault(), presses == u"Cancel");
        // The presses are counted by signal, as the state of the dialog does not tell which button
        // the key reached.
        QSignalSpy ok(&d.Command1, &QPushButton::clicked), cancel(&d.Command2, &QPushButton::clicked);
        // Both titles are joined so that one check serves both rows: whichever box had the focus,
        // the joined text must gain exactly one line break.
        const QString titleBefore = d.chk_sc1txt.text() + d.chk_sc2txt.text();
        QTest::keyClick(control, Qt::Key_Return);
        QCOMPARE(ok.size(), presses == u"OK" ? 1 : 0);
        QCOMPARE(cancel.size(), presses == u"Cancel" ? 1 : 0);
        // The dialog's text is read again only in the title rows; in the others a button was
        // pressed and the dialog may be closing.
        if (presses.isEmpty())
            QCOMPARE((d.chk_sc1txt.text() + d.chk_sc2txt.text()).count(u'\n'), titleBefore.count(u'\n') + 1);
        // The OK rows have started a save, which has to end before the test's environment goes.
        fakes::TestEnvironment::waitForStore();
    }

    // Every button, check box and frame caption of the dialog has a mnemonic of its own, which a
    // reader does not hear as part of the name; Alt and the letter reach the control.
    void captionsHaveMnemonicsOfTheirOwn()
    {
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        QTRY_COMPARE(QApplication::activeWindow(), &d);
        const QStringList letters = dialogtesting::mnemonicsOf(d);
        // The whole list is compared, so a caption that loses its letter, takes another's or is
        // newly added fails here.
        QCOMPARE(letters, (QStringList{"Alt+1 スケジュール 1", "Alt+2 スケジュール 2", "Alt+C Cancel",
                                       "Alt+D 日付  Font", "Alt+F 予定 Font", "Alt+H 時間表示",
                                       "Alt+I 色の変化", "Alt+L 言語", "Alt+M 詳細", "Alt+O OK",
                                       "Alt+S 位置の保存", "Alt+T 時間　Font"}));
        // A frame cannot take the focus itself, so its letter has to pass it on to a control
        // inside.
        QTest::keyClick(&d, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), &d.chk_sc2use); // the frame's first control
        QTest::keyClick(&d, Qt::Key_I, Qt::AltModifier);
        // The box starts checked by default, so one press clears it. Qt animates a press made by a
        // mnemonic and releases the button a moment later, which is why the check waits.
        QTRY_VERIFY(!d.chk_color.isChecked()); // the check box's mnemonic presses it
    }

    // The clock minimised while プロパティ is open sleeps until the schedule OK stored, not the old one.
    void okWakesAnUnseenClockForTheScheduleItStored()
    {
        fakes::TestEnvironment env;
        // Set before the clock is created, so that its first computation already starts from
        // 8:59:30.
        env.clock().setTime(8, 59, 30);
        frm_Clock &clock = ui::form<frm_Clock>();
        ui::show<frm_Clock>();
        // The clock has to be seen once before it can be hidden; otherwise the step to the unseen
        // state would change nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&clock));
        frm_propaty &d = openDialog();
        clock.showMinimized();
        fakes::TestEnvironment::processEvents(); // the platform's own events of it first
        // Marks the window as not exposed, the state in which the clock stops waking each second
        // and sleeps until the next event of a schedule.
        fakes::setExposed(clock, false);
        // The cast is unchecked. It holds because a TestEnvironment is in force here when the
        // clock creates its timer, and wakeSecond() exists only on the fake.
        const auto &timer = static_cast<const fakes::FakeSecondTimer &>(*clock.tmr_tokei);
        const qint64 now = env.clock().now().epochSecond;
        // 12:42 is 45720 seconds into the day and 8:59:30 is 32370, so the clock must plan to wake
        // 13350 seconds from now.
        QCOMPARE(timer.wakeSecond(),
                 now + (12 * 3600 + 42 * 60) - (8 * 3600 + 59 * 60 + 30)); // the warning at 12:42
        typeInto(d.cbo_sc1h, QStringLiteral("9"));
        typeInto(d.cbo_sc1m, QStringLiteral("00"));
        d.Command1.click();
        fakes::TestEnvironment::waitForStore();
        // 9:00:00 is 30 seconds after 8:59:30. With the default lead of three minutes the warning
        // would fall at 8:57, already past, so the next event is the ring itself. The clock must
        // plan anew when OK stores, since nothing else wakes it before noon.
        QCOMPARE(timer.wakeSecond(), now + 30);
    }

    // The limits of each kind of field, spread over both schedules: 0 and 23 for hours, 0 and 59
    // for minutes. The lead "00" is accepted although its list starts at "01".
    void typedTimesAreStoredAsTyped_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("hour 7") << 0 << "7";
        QTest::newRow("hour 0") << 0 << "0";
        QTest::newRow("hour 23") << 3 << "23";
        QTest::newRow("minute 0") << 1 << "0";
        QTest::newRow("minute 59") << 4 << "59";
        QTest::newRow("lead 00") << 2 << "00";
        QTest::newRow("lead 9") << 5 << "9";
    }
    void typedTimesAreStoredAsTyped()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        typeInto(timeField(d, field), typed);
        d.Command1.click();
        fakes::TestEnvironment::waitForStore();
        // A refusal would also leave the store unchanged, so the absence of a message is checked
        // before the value.
        QVERIFY(env.fakes().messageBox().calls.isEmpty());
        QCOMPARE(env.get(kStartUp, kTimeKeys[field]), typed);
    }

    // Each row breaks one rule: hours run from 0 to 23, minutes and leads from 0 to 59, and only
    // whole numbers in plain digits are taken. The last column is the part of the message that
    // must name the field at fault.
    void okRefusesATimeNoReaderCanRead_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("hour 24") << 0 << "24"
                                 << "スケジュール 1 の「時」";
        QTest::newRow("hour -1") << 0 << "-1"
                                 << "スケジュール 1 の「時」";
        QTest::newRow("hour empty") << 0 << ""
                                    << "スケジュール 1 の「時」";
        QTest::newRow("hour in words") << 0 << "ab"
                                       << "スケジュール 1 の「時」";
        QTest::newRow("hour with a fraction") << 0 << "7.5"
                                              << "スケジュール 1 の「時」";
        // Reaches the editor through insert() in typeInto. It looks like a 7 but is another
        // character, and the refusal keeps it out of the file.
        QTest::newRow("hour in full-width digits") << 0 << "７"
                                                   << "スケジュール 1 の「時」";
        QTest::newRow("minute 60") << 1 << "60"
                                   << "スケジュール 1 の「分」";
        QTest::newRow("lead 60") << 2 << "60"
                                 << "スケジュール 1 の警告の「分前」";
        QTest::newRow("schedule 2 hour 25") << 3 << "25"
                                            << "スケジュール 2 の「時」";
        QTest::newRow("schedule 2 minute 100") << 4 << "100"
                                               << "スケジュール 2 の「分」";
        QTest::newRow("schedule 2 lead empty") << 5 << ""
                                               << "スケジュール 2 の警告の「分前」";
    }
    void okRefusesATimeNoReaderCanRead()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        d.chk_color.setChecked(true);
        typeInto(timeField(d, field), typed);
        d.Command1.click();
        fakes::TestEnvironment::waitForStore();
        env.processEvents();

        const auto &calls = env.fakes().messageBox().calls;
        // One message for one bad field, and no second one for a save that did not start.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QStringLiteral("プロパティ"));
        QVERIFY2(calls[0].text.contains(named), qPrintable(calls[0].text));
        // With the dialog as its parent the message belongs in front of it, not in front of the
        // clock.
        QCOMPARE(calls[0].parent, &d);
        QCOMPARE(ui::loaded<frm_propaty>(), &d);
        QVERIFY(d.isVisible());
        // The refused text stays in the box for the user to correct.
        QCOMPARE(timeField(d, field).text(), typed);
        QVERIFY(d.chk_color.isChecked());
        // All six times are checked before anything is written: even for schedule 2's lead, the
        // last one checked, no earlier key may have reached the file.
        QCOMPARE(keysInFileOrder(env.storePath(), "Start_up"), QStringList());
    }

    void cancelAndTheCloseBoxStoreNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel gives the clock the focus") << false;
        QTest::newRow("close box leaves the focus alone") << true;
    }
    void cancelAndTheCloseBoxStoreNothing()
    {
        QFETCH(bool, closeBox);
        fakes::TestEnvironment env;
        // The clock has to be open, or there would be no form to receive the focus that tells the
        // two rows apart.
        ui::show<frm_Clock>();
        frm_propaty &d = openDialog();
        QCOMPARE(env.program().activeForm(), &d);
        d.chk_sc1use.setChecked(false);
        // An hour that OK would refuse: leaving without saving must not check the times, so no
        // message may appear at the end.
        typeInto(d.cbo_sc1h, "25");
        if (closeBox)
            d.close();
        else
            d.Command2.click();
        // Right after the handler: only Cancel has activated the clock by itself.
        QCOMPARE(env.program().activeForm() == ui::loaded<frm_Clock>(), !closeBox);
        // Leaving only asks for the unloading; the form goes when events are processed, so
        // ui::loaded is checked after this.
        env.processEvents();
        QVERIFY(!ui::loaded<frm_propaty>());
        QCOMPARE(keysInFileOrder(env.storePath(), "Start_up"), QStringList());
        QVERIFY(env.fakes().messageBox().calls.isEmpty());
    }

    // Escape is Cancel wherever the focus is, except where it closes an open list first.
    void escapeIsCancel_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("cancels");
        // The text serves both as the name of the row and as the key by which the test finds its
        // widget.
        for (const char *focus : {"option button", "check box", "title box", "combo box", "button"})
            QTest::newRow(focus) << focus << true;
        QTest::newRow("open list: closes the list only") << "list" << false;
    }
    void escapeIsCancel()
    {
        QFETCH(QString, focus);
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_propaty &d = openDialog();
        d.chk_sc1txt.setText(QStringLiteral("会議"));
        // The names must match the data rows exactly; one without a match would leave the target
        // null.
        const std::pair<const char *, QWidget *> targets[] = {{"option button", &d.opt_lan[1]},
                                                              {"check box", &d.chk_color},
                                                              {"title box", d.chk_sc1txt.editor()},
                                                              {"combo box", &d.cbo_sc1h},
                                                              {"button", &d.Command5},
                                                              {"list", d.cbo_sc1h.view()}};
        QWidget *target = nullptr;
        for (const auto &[name, widget] : targets)
            if (focus == QLatin1String(name))
                target = widget;
        // The key is sent straight to the widget, so this test needs neither an active window nor
        // the focus.
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!d.cbo_sc1h.view()->isVisible());
        env.processEvents(); // a cancelled dialog is destroyed here
        // One column answers both checks: when the key cancels, the dialog is gone and the clock
        // is active; when it closes a list, neither is so.
        QTEST(!ui::loaded<frm_propaty>(), "cancels");
        QTEST(env.program().activeForm() == ui::loaded<frm_Clock>(), "cancels");
        QCOMPARE(keysInFileOrder(env.storePath(), "Start_up"), QStringList());
    }

    // Unlike Cancel, OK activates the clock only once its save is done, so the check comes after
    // waitForStore().
    void okGivesTheClockTheFocus()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        openDialog().Command1.click();
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(env.program().activeForm(), ui::loaded<frm_Clock>());
        QVERIFY(!ui::loaded<frm_propaty>());
    }

    void showingAgainKeepsTheEdits()
    {
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        d.chk_sc2txt.setText(QStringLiteral("部活"));
        typeInto(d.cbo_sc2m, "30");
        d.opt_hour[1].setValue(true);
        // Changed behind the open dialog. Showing it a second time must not read the store again,
        // or this text would replace the user's 部活.
        env.put(kStartUp, kTitle2, QStringLiteral("stored meanwhile"));
        frm_propaty &again = openDialog();
        QCOMPARE(&again, &d);
        QCOMPARE(env.program().activeForm(), &d);
        QCOMPARE(d.chk_sc2txt.text(), QStringLiteral("部活"));
        QCOMPARE(d.cbo_sc2m.text(), QStringLiteral("30"));
        QVERIFY(d.opt_hour[1].value());
    }

    // Each opening is a new window with the same icon, whose pixels are made when asked for and
    // kept by nobody: the window system holds the icon it was given, and openings keep no copies.
    void everyOpeningShowsTheIconAndKeepsNoCopy()
    {
        fakes::TestEnvironment env;
        const QIcon first = openDialog().windowIcon();
        // Kept as a QImage, plain pixels that can be compared with those of the next opening.
        const QImage shown = first.pixmap(QSize(32, 32)).toImage();
        // A pixmap's cache key stays the same as long as its pixels are shared. Two requests
        // giving different keys show that each made its own and that no cache holds them.
        QVERIFY(first.pixmap(QSize(32, 32)).cacheKey() != first.pixmap(QSize(32, 32)).cacheKey());
        ui::unload<frm_propaty>();
        // The unloaded form is destroyed while events are processed; only then is the next opening
        // a new window.
        env.processEvents();
        QVERIFY(!ui::loaded<frm_propaty>());
        const QIcon again = openDialog().windowIcon();
        QCOMPARE(again.availableSizes(), first.availableSizes());
        QCOMPARE(again.pixmap(QSize(32, 32)).toImage(), shown);
    }

    void savePlaceStoresTheClocksOuterGeometry()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_Clock &clock = *ui::loaded<frm_Clock>();
        clock.setWidth(3300); // outer size and place, as the activation layout sets them
        clock.setHeight(3600);
        clock.setLeft(3000);
        clock.setTop(1500);
        // Lets the window settle at its new size and place, so that the values read by the button
        // are the final ones.
        env.processEvents();
        frm_propaty &d = openDialog();
        d.Command5.click();
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(keysInFileOrder(env.storePath(), "位置"),
                 (QStringList{"横サイズ", "縦サイズ", "左端", "上端"}));
        QCOMPARE(env.get(kPlace, kWidth), common::numberText(clock.width()));
        QCOMPARE(env.get(kPlace, kHeight), common::numberText(clock.height()));
        QCOMPARE(env.get(kPlace, kLeft), common::numberText(clock.left()));
        QCOMPARE(env.get(kPlace, kTop), common::numberText(clock.top()));
        // The four checks above compare the store with the clock's own answers; this one pins a
        // plain number, so that both cannot agree on a wrong one.
        QCOMPARE(env.get(kPlace, kWidth), QStringLiteral("3300"));
        // Saving the place does not end the dialog, and, as the next check shows, it stores none
        // of the edits.
        QCOMPARE(ui::loaded<frm_propaty>(), &d);
        QCOMPARE(keysInFileOrder(env.storePath(), "Start_up"), QStringList());
    }

    // A clock grown at its activation to hold a bold schedule font keeps that size once stored.
    void savePlaceKeepsTheSizeTheClockGrewTo()
    {
        fakes::TestEnvironment env;
        env.put(kPlace, kHeight, QStringLiteral("2400")); // too low for the rows in any font
        // A bold font makes the schedule rows taller, which adds to the height the clock needs.
        env.put(kStartUp, kScheduleBold, QStringLiteral("True"));
        ui::show<frm_Clock>();
        frm_Clock &clock = *ui::loaded<frm_Clock>();
        // The clock grows when it is activated, so its height counts only after these events.
        env.processEvents();
        const float grown = clock.height();
        QVERIFY2(grown > 2400, qPrintable(QString::number(grown)));
        // QWidget::height() is asked for by name because the form's own height() answers in other
        // units, while geometry() is in pixels.
        QVERIFY(clock.lbl_4.geometry().bottom() < clock.QWidget::height());
        frm_propaty &d = openDialog();
        d.Command5.click();
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(env.get(kPlace, kHeight), common::numberText(grown));
        d.Command2.click(); // Cancel: the clock is activated again, at the size stored
        env.processEvents();
        // Activation reads the stored height again. It must find it sufficient and neither grow
        // the window further nor cut it back to 2400.
        QCOMPARE(clock.height(), grown);
    }

    // A clock dragged partly off the screen, or made larger than it by hand, is stored as it comes
    // up: whole on the screen, title bar included, so that no later start repeats it.
    void savePlaceStoresAPlaceOnTheScreen_data()
    {
        QTest::addColumn<QRect>("byHand"); // the window's geometry the user gave it, pixels
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Of 205 by 216 pixels, 55 columns and 156 rows stay visible; the title bar at the top is
        // what gets lost.
        QTest::newRow("off the left and top") << QRect(screen.left() - 150, screen.top() - 60, 205, 216);
        // right() and bottom() are the last pixels inside the screen, so 51 columns and 31 rows
        // remain visible.
        QTest::newRow("off the right and bottom")
            << QRect(screen.right() - 50, screen.bottom() - 30, 205, 216);
        // Moving cannot help here: the window is 100 pixels wider and 40 higher than the screen,
        // so its size has to be reduced as well.
        QTest::newRow("larger than the screen") << QRect(screen.topLeft(), screen.size() + QSize(100, 40));
    }
    void savePlaceStoresAPlaceOnTheScreen()
    {
        QFETCH(QRect, byHand);
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_Clock &clock = *ui::loaded<frm_Clock>();
        env.processEvents();
        // Sets pixels past the form's own setters, as dragging by hand does, so the form's layout
        // has no say in it.
        clock.QWidget::setGeometry(byHand); // offscreen windows have no frame
        env.processEvents();
        frm_propaty &d = openDialog();
        d.Command5.click();
        fakes::TestEnvironment::waitForStore();
        // Turns a stored text into pixels. The result of readSingle is dereferenced unchecked, so
        // all four keys must hold readable numbers by now.
        const auto px = [&](const settings::Key &key) {
            return ui::toPixels(*common::readSingle(env.get(key)));
        };
        const QRect stored(px(kLeft), px(kTop), px(kWidth), px(kHeight));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // contains() with a rectangle demands that all of it lies inside, so a single pixel off
        // the screen fails; the message then shows the place and size found.
        QVERIFY2(screen.contains(stored), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(stored.x())
                                                         .arg(stored.y())
                                                         .arg(stored.width())
                                                         .arg(stored.height())));
        d.Command2.click(); // Cancel: the clock is activated again, at the place stored
        env.processEvents();
        // The clock takes its place from the store when activated. Ending at the same pixels shows
        // that storing and reading lose nothing on the way.
        QCOMPARE(clock.frameGeometry(), stored);
        QVERIFY(env.fakes().messageBox().calls.isEmpty()); // nothing stored is out of range
    }

    // Where the platform does not let a program place its windows, left and top mean nothing. The
    // size is then stored alone, and the place already in the file has to survive.
    void savePlaceWhereTheCompositorPlacesWindowsKeepsTheStoredPlace()
    {
        fakes::TestEnvironment env;
        env.put(kPlace, kLeft, QStringLiteral("1500"));
        env.put(kPlace, kTop, QStringLiteral("1200"));
        ui::show<frm_Clock>();
        frm_Clock &clock = *ui::loaded<frm_Clock>();
        clock.setWidth(3300);
        clock.setHeight(3600);
        clock.setLeft(3000); // where a compositor's window would read as anything
        clock.setTop(2400);
        env.processEvents();
        frm_propaty &d = openDialog();
        // Switched only now, after the clock has been placed, so that just the save sees such a
        // platform.
        desktop::pretendPlatformPlacesWindows(false);
        d.Command5.click();
        fakes::TestEnvironment::waitForStore();
        // The empty value ends the pretence. The setting does not belong to env, and a failing
        // QCOMPARE returns at once, so it is put back before the first check.
        desktop::pretendPlatformPlacesWindows(std::nullopt);
        QCOMPARE(env.get(kPlace, kWidth), QStringLiteral("3300"));
        QCOMPARE(env.get(kPlace, kHeight), QStringLiteral("3600"));
        QCOMPARE(env.get(kPlace, kLeft), QStringLiteral("1500"));
        QCOMPARE(env.get(kPlace, kTop), QStringLiteral("1200"));
    }

    void withTheClockClosed()
    {
        fakes::TestEnvironment env;
        // Watches from the start, so that an end of the program announced too early, when the
        // clock closes, would be counted too.
        QSignalSpy ended(&env.program(), &ui::Program::ended);
        ui::show<frm_Clock>();
        frm_propaty &d = openDialog();
        // The clock goes while the dialog is still open, so the program must go on: one window is
        // left.
        ui::loaded<frm_Clock>()->close();
        env.processEvents();
        QVERIFY(!ui::loaded<frm_Clock>());

        d.Command5.click();
        fakes::TestEnvironment::waitForStore();
        const auto &calls = env.fakes().messageBox().calls;
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls[0].text.contains(QStringLiteral("時計のウィンドウが開いていない")),
                 qPrintable(calls[0].text));
        QCOMPARE(keysInFileOrder(env.storePath(), "位置"), QStringList());
        // Asking for the clock's place must not bring the clock back, neither for the message nor
        // for the values.
        QVERIFY(!ui::loaded<frm_Clock>());

        // The settings do not need the clock, so OK still stores them.
        d.Command1.click();
        fakes::TestEnvironment::waitForStore();
        env.processEvents();
        QCOMPARE(env.get(kStartUp, kTitle1), QStringLiteral("昼食"));
        QVERIFY(!ui::loaded<frm_Clock>()); // not opened again
        QVERIFY(!ui::loaded<frm_propaty>());
        // The end is announced once, when the dialog as the last window goes, and not already when
        // the clock was closed.
        QCOMPARE(ended.count(), 1);
    }

    // The clock was not opened at all here. Cancel would give it the focus, and must not create it
    // for that purpose.
    void cancelWithTheClockClosedEndsTheProgram()
    {
        fakes::TestEnvironment env;
        QSignalSpy ended(&env.program(), &ui::Program::ended);
        frm_propaty &d = openDialog();
        d.Command2.click();
        env.processEvents();
        QVERIFY(!ui::loaded<frm_Clock>());
        QCOMPARE(ended.count(), 1);
    }

    // A save that waits (on a disk slow to sync here) holds no tick: the clock's seconds go on
    // meanwhile, the dialog keeps its edits, takes no second OK, Cancel or close, shows after a
    // moment that it is busy, and closes once the save is done.
    void aSlowSaveHoldsNoTickAndTheDialogWaitsForIt()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        const frm_Clock &clock = *ui::loaded<frm_Clock>();
        frm_propaty &d = openDialog();
        d.chk_sc1txt.setText(QStringLiteral("会議"));
        // Both are static so that the lambda below can use them without capturing anything.
        static std::binary_semaphore synced{0};
        static std::atomic<int> syncs{0};
        // A static keeps its value between runs of the test, so the count starts anew here.
        syncs = 0;
        // Counts first and waits afterwards, so the test can see that the save has reached its
        // sync before it lets it go on. Then the real call is made, and the save ends as usual.
        const fakes::ReplacedCall slowSync(&settings::sys::Table::fdatasync, [](int fd) {
            ++syncs;
            synced.acquire();
            return settings::sys::system().fdatasync(fd);
        });
        // However the test ends, the save's thread goes on.
        struct Release {
            // Remembers that the semaphore was released. A binary semaphore holds at most one
            // permit, so a second release must not happen.
            bool done = false;
            // The first call releases and later ones do nothing, so the destructor may follow an
            // explicit call. The object is declared after slowSync and env and is therefore
            // destroyed before them: a check that fails early still frees the waiting save first.
            void now() { std::exchange(done, true) ? void() : synced.release(); }
            ~Release() { now(); }
        } release;

        d.Command1.click();
        // Nothing may be concluded before the save is really held up, and a loaded machine may
        // need long to get there, hence the 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(syncs.load(), 1, 30000); // the save waits in its sync
        QStringList shown;
        // Three ticks from 9:00:00 must each reach the label at once, which fails if the save
        // blocks the thread that draws.
        for (int i = 0; i < 3; ++i) {
            env.clock().tick();
            shown.append(clock.lbl_hour.text());
        }
        QCOMPARE(shown, (QStringList{"09:00:01 (AM)", "09:00:02 (AM)", "09:00:03 (AM)"}));
        // Edited after the first OK. The running save works with the values taken at that press,
        // so this text stays on the screen and does not reach the file.
        d.chk_sc1txt.setText(QStringLiteral("夕食"));
        d.Command1.click();
        d.Command2.click();
        d.close();
        env.processEvents();
        QCOMPARE(ui::loaded<frm_propaty>(), &d);
        QCOMPARE(d.chk_sc1txt.text(), QStringLiteral("夕食"));
        // The buttons are disabled only after a short delay, so the check has to wait for it; the
        // presses above had to be ignored without that help.
        QTRY_VERIFY(!d.Command1.isEnabled());

        release.now();
        env.waitForStore();
        QVERIFY(!ui::loaded<frm_propaty>());
        QCOMPARE(env.get(kStartUp, kTitle1), QStringLiteral("会議")); // the first OK's, and only it
        // A second sync would mean that the later OK was kept and carried out after the first.
        QCOMPARE(syncs.load(), 1);
        QVERIFY(env.fakes().messageBox().calls.isEmpty());
    }

    void aFailedSaveIsToldStoresNothingAndTheDialogStaysOpen_data()
    {
        QTest::addColumn<bool>("savePlace");
        QTest::addColumn<dialogtesting::NoSave>("why");
        QTest::addColumn<QString>("reason"); // what the message must say, beyond that it failed
        using dialogtesting::NoSave;
        // Both saving buttons go through the same three failures; the flag says which one the row
        // presses.
        const std::pair<const char *, bool> buttons[] = {{"OK", false}, {"位置の保存", true}};
        for (const auto &[button, savePlace] : buttons) {
            // A QByteArray, so that the name can be joined with the rest and still passed as the
            // row's title.
            const QByteArray name(button);
            QTest::newRow(name + ", folder cannot be made")
                << savePlace << NoSave::FolderInTheWay << QString();
            QTest::newRow(name + ", full disk")
                << savePlace << NoSave::FullDisk << QStringLiteral("ディスクの空きが足りません");
            QTest::newRow(name + ", file size limit")
                << savePlace << NoSave::FileSizeLimit << QStringLiteral("ファイルが大きすぎます");
        }
    }
    void aFailedSaveIsToldStoresNothingAndTheDialogStaysOpen()
    {
        QFETCH(bool, savePlace);
        QFETCH(dialogtesting::NoSave, why);
        QFETCH(QString, reason);
        fakes::TestEnvironment env;
        // Gives the store a file with content before the failure, so that unchanged() has
        // something to compare.
        env.put(kStartUp, kTitle2, QStringLiteral("夕食"));
        ui::show<frm_Clock>();
        frm_propaty &d = openDialog();
        d.chk_sc1txt.setText(QStringLiteral("会議"));
        {
            // The obstacle lasts as long as this object. The block ends before the second press,
            // so the store can be written again by then.
            dialogtesting::UnsavableStore unsavable(env.storePath(), why);
            if (!unsavable.ready())
                QSKIP("cannot make a full disk here (a tmpfs needs root)");
            (savePlace ? d.Command5 : d.Command1).click();
            fakes::TestEnvironment::waitForStore();
            env.processEvents();
            QVERIFY(unsavable.unchanged()); // not even the first few values
        }
        // A reference, so the last check of the test also sees messages added by the second press.
        const auto &calls = env.fakes().messageBox().calls;
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QStringLiteral("プロパティ"));
        QVERIFY2(calls[0].text.contains(QStringLiteral("保存できません")), qPrintable(calls[0].text));
        QVERIFY2(calls[0].text.contains(reason), qPrintable(calls[0].text));
        QCOMPARE(ui::loaded<frm_propaty>(), &d);
        QCOMPARE(d.chk_sc1txt.text(), QStringLiteral("会議"));

        // Once the store can save again, the same button succeeds.
        (savePlace ? d.Command5 : d.Command1).click();
        fakes::TestEnvironment::waitForStore();
        // The buttons differ after success: OK unloads the dialog, while saving the place leaves
        // it open.
        if (savePlace) {
            QCOMPARE(env.get(kPlace, kWidth), common::numberText(ui::loaded<frm_Clock>()->width()));
        } else {
            QCOMPARE(env.get(kStartUp, kTitle1), QStringLiteral("会議"));
            QVERIFY(!ui::loaded<frm_propaty>());
        }
        // Still the one message of the failed attempt: the successful one says nothing.
        QCOMPARE(calls.size(), 1);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots. The class
// is declared in a source file, so moc's output has to be included after it.
QTEST_MAIN(PropatyTest)
#include "tst_propaty.moc"
