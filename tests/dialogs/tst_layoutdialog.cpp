// The layout dialog: loading from the store, OK, Cancel, the standard values, the colour and the size bar.
#include "clock/frm_clock.h"
#include "dialogs/frm_ctrl.h"
#include "dialogtesting.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QTest>

using namespace settings::keys;
using common::ColourValue;

namespace {

// " ﾎﾟｲﾝﾄ" spelt out: a space and five half-width katakana.
const QString kPoints = QStringLiteral(" \uFF8E\uFF9F\uFF72\uFF9D\uFF84");
// The size goes in as text and is not parsed, so "9.5" or "abc" keep their form. kPoints brings
// its own leading space: sizeText("12") is a space, 12, a space and the katakana.
QString sizeText(const QString &size)
{
    return u' ' + size + kPoints;
}

// The first argument of rgb is the lowest byte of the number, so kOrange is 255 + 128 × 256 =
// 33023. The store and the tests' texts use this decimal number, while the accessible description
// spells the same colour as #FF8000.
constexpr ColourValue kRed = common::rgb(255, 0, 0);      // 255
constexpr ColourValue kGreen = common::rgb(0, 255, 0);    // 65280
constexpr ColourValue kBlue = common::colours::kPureBlue; // 16711680
constexpr ColourValue kOrange = common::rgb(255, 128, 0); // 33023

// The eleven number boxes and their keys, in the order of the settings.
struct Box {
    // A pointer to a member and not to an object, so that one constant table serves whichever
    // dialog is loaded; several tests load it more than once.
    ui::TextBox frm_ctrl::*box;
    QStringView key;
};
// The numbering of the boxes does not follow the settings: the date's left edge is in Text3, the
// time's in Text1. Other lists here are matched to this table by position, with the weekday size
// at index 6, so a change of order must be made in kStandardStored, in the index 6 used for the
// size text and in the lists of texts as well.
const Box kBoxes[] = {
    {&frm_ctrl::Text3, kDateLeft},    {&frm_ctrl::Text4, kDateTop},     {&frm_ctrl::Text1, kTimeLeft},
    {&frm_ctrl::Text2, kTimeTop},     {&frm_ctrl::Text5, kWeekdayLeft}, {&frm_ctrl::Text6, kWeekdayTop},
    {&frm_ctrl::Text7, kWeekdaySize}, {&frm_ctrl::Text8, kGaugeWidth},  {&frm_ctrl::Text9, kGaugeHeight},
    {&frm_ctrl::Text10, kGaugeLeft},  {&frm_ctrl::Text11, kGaugeTop},
};
ui::TextBox &boxOf(frm_ctrl &f, QStringView key)
{
    for (const Box &b : kBoxes) {
        if (b.key == key)
            return f.*b.box;
    }
    // Aborts the whole run, as a key without a box is a mistake in the test and not in the dialog.
    // qFatal does not return, so no value is needed after it.
    qFatal("no box for this key");
}

// Every value the dialog shows, the size bar and the colour sample included, as one comparable list.
QStringList shown(frm_ctrl &f)
{
    // Thirteen entries: 0 to 10 are the boxes in the order of kBoxes, 11 is the sample's colour as
    // a decimal number and 12 the position of the size bar. Lists of expected values must be built
    // in the same order.
    QStringList texts;
    for (const Box &b : kBoxes)
        texts << (f.*b.box).text();
    texts << QString::number(f.Text12.backColor()) << QString::number(f.HScroll1.value());
    return texts;
}

// The twelve stored values, in the order of kBoxes and then "GColor".
QStringList stored(fakes::TestEnvironment &env)
{
    // The first twelve positions mean the same as in shown(), but the size is here the bare
    // number, without its unit, and there is no entry for the bar, which has no key of its own.
    QStringList texts;
    for (const Box &b : kBoxes)
        texts << env.get(kParts, b.key);
    texts << env.get(kParts, kGaugeColour);
    return texts;
}

// A different, readable text in every key.
void storeOwnValues(fakes::TestEnvironment &env)
{
    // Gives "1" to the date's left edge, "7" to the weekday size and "11" to the gauge's top. As
    // no two boxes share a number, a value that lands under a wrong key is noticed.
    int n = 1;
    for (const Box &b : kBoxes)
        env.put(kParts, b.key, QString::number(n++));
    env.put(kParts, kGaugeColour, QStringLiteral("255"));
}

// The defaults, what the clock uses with nothing stored, are also the standard values of 標準.
const QStringList kStandardStored{kDateLeft.defaultValue.toString(),    kDateTop.defaultValue.toString(),
                                  kTimeLeft.defaultValue.toString(),    kTimeTop.defaultValue.toString(),
                                  kWeekdayLeft.defaultValue.toString(), kWeekdayTop.defaultValue.toString(),
                                  kWeekdaySize.defaultValue.toString(), kGaugeWidth.defaultValue.toString(),
                                  kGaugeHeight.defaultValue.toString(), kGaugeLeft.defaultValue.toString(),
                                  kGaugeTop.defaultValue.toString(),    kGaugeColour.defaultValue.toString()};
const QStringList kStandardShown = [] {
    QStringList shown = kStandardStored;
    shown[6] = sizeText(shown[6]);
    return shown << kWeekdaySize.defaultValue.toString(); // the size bar stands at the size shown
}();

// Stands in for the window that opens the dialog.
class Opener final : public ui::Form {};

} // namespace

class LayoutDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowIsAFixedDialogWithOkAsItsDefaultButton()
    {
        fakes::TestEnvironment env;
        frm_ctrl &f = ui::form<frm_ctrl>();
        QVERIFY(!f.isVisible()); // loading does not show it
        QCOMPARE(f.windowTitle(), QStringLiteral("配置の変更"));
        // Equal limits are what fixes the size: with them the user cannot resize the window,
        // whatever its frame looks like.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        const Qt::WindowFlags flags = f.windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(ui::defaultButton(&f), &f.Command1);
        QVERIFY(f.windowIcon().isNull());
        // Being multi-line matters for the keys: such an editor would by itself take Return as a
        // line break, which is why pressing OK from a box has its own test below.
        for (const Box &b : kBoxes)
            QVERIFY((f.*b.box).isMultiLine());
        QVERIFY(!f.Text12.isMultiLine());
        QCOMPARE(f.HScroll1.minimum(), 1);
        QCOMPARE(f.HScroll1.maximum(), 50);
    }

    // With nothing stored the dialog shows what the clock uses, and an untouched OK stores just that.
    void emptyStoreShowsTheDefaultsAndOkStoresThem()
    {
        fakes::TestEnvironment env;
        frm_ctrl &f = ui::form<frm_ctrl>();
        QCOMPARE(shown(f), kStandardShown);
        // Writes the expected size text out by hand, without sizeText, so that a mistake in that
        // helper cannot hide in both sides of the comparison. mid(1) drops the space that already
        // ends " 12 ".
        QCOMPARE(f.Text7.text(), QStringLiteral(" 12 ") + kPoints.mid(1));
        QCOMPARE(f.Text12.backColor(), kBlue);
        f.Command1.click();
        // The store is read back only after this wait; tests that press OK keep to this order.
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(stored(env), kStandardStored);
    }

    // Each key goes into its own box unchanged, and OK stores each box under its own key.
    void storedTextsGoInUnchangedAndComeBackAsNumbers()
    {
        fakes::TestEnvironment env;
        const QStringList texts{"0120", " 7",     "1,5", "abc", "-3",        "1e3",
                                "9.5",  "2604.0", "",    "216", "1368 twips"};
        for (int i = 0; i < texts.size(); ++i)
            env.put(kParts, kBoxes[i].key, texts[i]);
        env.put(kParts, kGaugeColour, QStringLiteral("255"));

        frm_ctrl &f = ui::form<frm_ctrl>();
        QStringList expectedShown = texts;
        expectedShown[4] = QStringLiteral("0"); // a number beyond its range shows as the clock uses it
        expectedShown[6] = sizeText(QStringLiteral("9.5"));
        expectedShown << QString::number(kRed) << QStringLiteral("10");
        QCOMPARE(shown(f), expectedShown);

        f.Command1.click();
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(stored(env),
                 QStringList({"120", "7", "1", "0", "0", "1", "9.5", "2604", "0", "216", "1368", "255"}));
        QVERIFY(!ui::loaded<frm_ctrl>());
    }

    void okStoresTheNumberThatLeadsTheBox_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // The date's left edge stands for the plain boxes. The size box has rows of its own
        // because its text carries a leading space and the unit, and a user may either replace all
        // of it or change just the digits.
        const QString dateLeft = kDateLeft.toString();
        const QString size = kWeekdaySize.toString();
        QTest::newRow("fraction") << dateLeft << "12.5"
                                  << "12.5";
        QTest::newRow("negative") << dateLeft << "-100"
                                  << "-100";
        QTest::newRow("comma ends the number") << dateLeft << "1,000"
                                               << "1";
        QTest::newRow("empty") << dateLeft << ""
                               << "0";
        QTest::newRow("no digits") << dateLeft << "abc"
                                   << "0";
        QTest::newRow("leading zero") << dateLeft << "0120"
                                      << "120";
        QTest::newRow("size text of 14") << size << sizeText("14") << "14";
        QTest::newRow("20 typed over the size text") << size << "20"
                                                     << "20";
        QTest::newRow("20 typed into the size text") << size << sizeText("20") << "20";
    }
    void okStoresTheNumberThatLeadsTheBox()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        fakes::TestEnvironment env;
        frm_ctrl &f = ui::form<frm_ctrl>();
        boxOf(f, key).setText(typed);
        f.Command1.click();
        fakes::TestEnvironment::waitForStore();
        // Compares with the "written" column of the current row, which is why that column is not
        // fetched above.
        QTEST(env.get(kParts, key), "written");
    }

    // Every button and frame has a mnemonic of its own, which a reader does not hear in the name.
    void captionsHaveMnemonicsOfTheirOwn()
    {
        fakes::TestEnvironment env;
        QCOMPARE(dialogtesting::mnemonicsOf(ui::form<frm_ctrl>()),
                 (QStringList{"Alt+C Cancel", "Alt+D 日付", "Alt+G ゲージ", "Alt+L Color", "Alt+O OK",
                              "Alt+S 標準", "Alt+T 時間", "Alt+W 曜日"}));
    }

    void enterInAMultiLineBoxPressesOk()
    {
        fakes::TestEnvironment env;
        ui::show<frm_ctrl>();
        frm_ctrl &f = *ui::loaded<frm_ctrl>();
        // Empties the box first, so that the typed digits are not mixed with the default it was
        // loaded with.
        f.Text3.setText(QString());
        QTest::keyClicks(f.Text3.editor(), QStringLiteral("345"));
        // The key goes to the editor inside the box, where the user's keys arrive. If the editor
        // kept it as a line break, nothing would be stored and the dialog would still be loaded at
        // the end.
        QTest::keyClick(f.Text3.editor(), Qt::Key_Return);
        env.waitForStore();
        QCOMPARE(env.get(kParts, kDateLeft), QStringLiteral("345"));
        QVERIFY(!ui::loaded<frm_ctrl>());
    }

    void gaugeColourAtLoading_data()
    {
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<ColourValue>("sample");
        QTest::addColumn<QString>("written");
        QTest::newRow("absent: blue") << QString() << kBlue << "16711680";
        QTest::newRow("blue comes back as it was") << "16711680" << kBlue << "16711680";
        QTest::newRow("red") << "255" << kRed << "255";
        QTest::newRow("spaces around") << " 65280 " << kGreen << "65280";
        QTest::newRow("not a number: blue") << "abc" << kBlue << "16711680";
        QTest::newRow("negative: blue") << "-1" << kBlue << "16711680";
        // 16777216 is 2^24, one more than the largest colour of three bytes, 16777215. As with the
        // other unusable texts, the dialog falls back to blue, and OK then replaces the bad text
        // with the number of blue.
        QTest::newRow("beyond 24 bits: blue") << "16777216" << kBlue << "16711680";
    }
    void gaugeColourAtLoading()
    {
        QFETCH(QString, stored);
        fakes::TestEnvironment env;
        // A null string means that the key is left out altogether, which is not the same as
        // storing an empty text.
        if (!stored.isNull())
            env.put(kParts, kGaugeColour, stored);
        frm_ctrl &f = ui::form<frm_ctrl>();
        QTEST(f.Text12.backColor(), "sample");
        f.Command1.click();
        fakes::TestEnvironment::waitForStore();
        QTEST(env.get(kParts, kGaugeColour), "written");
    }

    // The sample shows the colour only as a colour: a reader gets it in words and digits, as it
    // changes.
    void aReaderHearsTheSamplesColour()
    {
        fakes::TestEnvironment env;
        env.put(kParts, kGaugeColour, QString::number(kRed));
        frm_ctrl &f = ui::form<frm_ctrl>();
        // The interface is fetched once and asked again after each change, so its description has
        // to follow the sample and not stay as it was at loading.
        QAccessibleInterface *sample = QAccessible::queryAccessibleInterface(f.Text12.editor());
        QCOMPARE(sample->text(QAccessible::Name), QStringLiteral("ゲージ 色"));
        QCOMPARE(sample->text(QAccessible::Description), QStringLiteral("赤 #FF0000"));
        env.fakes().colourPicker().willChoose(kOrange);
        f.Command3.click();
        // Red and blue are announced with a word before the digits; this orange is expected with
        // the digits alone.
        QCOMPARE(sample->text(QAccessible::Description), QStringLiteral("#FF8000"));
        // The answer must be set before the click, because 標準 asks its question while the click is
        // being handled. The colour picker is prepared in the same way.
        env.fakes().messageBox().willAnswer(true);
        f.Command4.click();
        QCOMPARE(sample->text(QAccessible::Description), QStringLiteral("青 #0000FF"));
    }

    void cancelAndTheCloseBoxWriteNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape in a box") << "Escape";
    }
    void cancelAndTheCloseBoxWriteNothing()
    {
        QFETCH(QString, how);
        fakes::TestEnvironment env;
        // With a known value in every key, even a single key written by mistake makes the
        // comparison at the end fail.
        storeOwnValues(env);
        const QStringList before = stored(env);
        ui::show<frm_ctrl>();
        frm_ctrl &f = *ui::loaded<frm_ctrl>();
        // Changes every box, and then the colour too, so that there is something to lose whichever
        // way the dialog is left.
        for (const Box &b : kBoxes)
            (f.*b.box).setText(QStringLiteral("999"));
        env.fakes().colourPicker().willChoose(kGreen);
        f.Command3.click();
        QCOMPARE(f.Text12.backColor(), kGreen);

        // Three ways out: the window's own close, Escape typed into a multi-line box, which must
        // let the key through to the dialog, and the Cancel button.
        if (how == u"close box")
            f.close();
        else if (how == u"Escape")
            QTest::keyClick(f.Text8.editor(), Qt::Key_Escape);
        else
            f.Command2.click();
        env.processEvents();
        QVERIFY(!ui::loaded<frm_ctrl>());
        QCOMPARE(stored(env), before);
    }

    // Tab reaches the size bar after Text7, and the keys move it as the mouse does, from the size
    // shown: each move writes the size text of the new value.
    void sizeBarIsReachedAndMovedByTheKeyboard()
    {
        fakes::TestEnvironment env;
        ui::show<frm_ctrl>();
        frm_ctrl &f = *ui::loaded<frm_ctrl>();
        // Without an active window QApplication::focusWidget() is null, so the keys below would
        // have no target.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.Text7.setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &f.HScroll1);
        // Each step starts from the value the step before left, and the first from the default 12.
        // A page is one point, as an arrow is: 13 goes to 14. At the ends, 50 and 1, a further
        // step changes nothing, and the box must still show that value.
        const std::pair<Qt::Key, int> steps[] = {
            {Qt::Key_Right, 13}, {Qt::Key_PageDown, 14}, {Qt::Key_End, 50}, {Qt::Key_Right, 50},
            {Qt::Key_Left, 49},  {Qt::Key_PageUp, 48},   {Qt::Key_Home, 1}, {Qt::Key_Left, 1}};
        for (const auto &[key, value] : steps) {
            QTest::keyClick(&f.HScroll1, key);
            QCOMPARE(f.HScroll1.value(), value);
            QCOMPARE(f.Text7.text(), sizeText(QString::number(value)));
        }
        QTest::keyClick(&f.HScroll1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.Text8.editor());
    }

    // A reader takes the dialog for a dialog and names each field by its frame and the label
    // beside it (above it, for the size); the weekday frame's captions stand in another order.
    void fieldsAreNamedByTheirCaptions()
    {
        fakes::TestEnvironment env;
        frm_ctrl &f = ui::form<frm_ctrl>();
        QCOMPARE(QAccessible::queryAccessibleInterface(&f)->role(), QAccessible::Dialog);
        // The expected name is the frame's caption, a space and the label's caption. Text7 and the
        // bar share one name since both set the weekday size.
        const std::pair<QWidget *, const char *> fields[] = {
            {f.Text3.editor(), "日付 左端"},      {f.Text4.editor(), "日付 上端"},
            {f.Text1.editor(), "時間 左端"},      {f.Text2.editor(), "時間 上端"},
            {f.Text5.editor(), "曜日 左端"},      {f.Text6.editor(), "曜日 上端"},
            {f.Text7.editor(), "曜日 Font Size"}, {&f.HScroll1, "曜日 Font Size"},
            {f.Text8.editor(), "ゲージ 横幅"},    {f.Text9.editor(), "ゲージ 高さ"},
            {f.Text10.editor(), "ゲージ 左端"},   {f.Text11.editor(), "ゲージ 上端"},
            {f.Text12.editor(), "ゲージ 色"}};
        // The captions are plain char literals, so they are turned into QString as UTF-8; read as
        // Latin-1 the Japanese would be garbled.
        for (const auto &[field, name] : fields)
            QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                     QString::fromUtf8(name));
    }

    // The bar starts at the size its box shows, in whole points within 1 to 50, and leaves the box
    // as stored. Only the bar writes into Text7, not the reverse.
    void sizeBarStartsAtTheSizeShown_data()
    {
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<QString>("shown");  // in the box, as the clock uses it
        QTest::addColumn<int>("bar");
        QTest::newRow("absent: the default")
            << QString() << kWeekdaySize.defaultValue.toString() << kWeekdaySize.defaultValue.toInt();
        QTest::newRow("30") << "30"
                            << "30" << 30;
        QTest::newRow("9.5 to the even 10") << "9.5"
                                            << "9.5" << 10;
        QTest::newRow("10.5 to the even 10") << "10.5"
                                             << "10.5" << 10;
        QTest::newRow("no number: the lowest") << "abc"
                                               << "abc" << 1;
        QTest::newRow("0: the lowest") << "0"
                                       << "1" << 1;
        QTest::newRow("99: the highest") << "99"
                                         << "99" << 50;
        QTest::newRow("past 255: as the clock uses it") << "300"
                                                       << "255" << 50;
    }
    void sizeBarStartsAtTheSizeShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, bar);
        fakes::TestEnvironment env;
        if (!stored.isNull())
            env.put(kParts, kWeekdaySize, stored);
        frm_ctrl &f = ui::form<frm_ctrl>();
        const QString shownSize = sizeText(shown);
        QCOMPARE(f.Text7.text(), shownSize);
        QCOMPARE(f.HScroll1.value(), bar);
        QCOMPARE(QAccessible::queryAccessibleInterface(&f.HScroll1)->valueInterface()->currentValue().toInt(),
                 bar);

        f.Text7.setText(sizeText("7"));
        QCOMPARE(f.HScroll1.value(), bar);

        f.Command2.click();
        env.processEvents();
        frm_ctrl &again = ui::form<frm_ctrl>();
        QCOMPARE(again.HScroll1.value(), bar);
        QCOMPARE(again.Text7.text(), shownSize);
    }

    void standardValuesAfterAsking_data()
    {
        QTest::addColumn<bool>("yes");
        // An empty text means that the test ends after the question, with neither button pressed.
        QTest::addColumn<QString>("then"); // "", "Cancel" or "OK"
        QTest::newRow("No changes nothing") << false << "";
        QTest::newRow("Yes fills the controls, Cancel writes nothing") << true << "Cancel";
        QTest::newRow("Yes, then OK writes the standard values") << true << "OK";
    }
    void standardValuesAfterAsking()
    {
        QFETCH(bool, yes);
        QFETCH(QString, then);
        fakes::TestEnvironment env;
        storeOwnValues(env);
        const QStringList before = stored(env);
        frm_ctrl &f = ui::form<frm_ctrl>();
        // The stored size is 7, so the bar is moved away from it. The state noted next is
        // therefore an unsaved one, and answering No must keep that and not go back to what was
        // loaded.
        f.HScroll1.setValue(5);
        QStringList edited = shown(f);

        env.fakes().messageBox().willAnswer(yes);
        f.Command4.click();
        const auto &calls = env.fakes().messageBox().calls;
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, fakes::FakeMessageBox::Call::Question);
        QCOMPARE(calls[0].title, QStringLiteral("処理の確認"));
        QCOMPARE(calls[0].text, QStringLiteral("標準値に戻しますか？"));
        // The question belongs to the dialog itself, not to some other window of the program.
        QCOMPARE(calls[0].parent, &f);

        if (yes) {
            QCOMPARE(shown(f), kStandardShown); // the bar with the size
        } else {
            QCOMPARE(shown(f), edited);
        }
        // Holds for Yes as well as No: the standard values so far stand only in the controls,
        // which is why Cancel below can still drop them.
        QCOMPARE(stored(env), before); // nothing is written before OK

        if (then == u"Cancel") {
            f.Command2.click();
            QCOMPARE(stored(env), before);
        } else if (then == u"OK") {
            f.Command1.click();
            fakes::TestEnvironment::waitForStore();
            QCOMPARE(stored(env), kStandardStored);
        }
    }

    // The picker opens first with the sample's colour, then with the colour it returned last,
    // which neither a cancel nor "標準" changes; a new loading starts over.
    void colourPickerRemembersItsLastColour()
    {
        fakes::TestEnvironment env;
        env.put(kParts, kGaugeColour, QString::number(kRed));
        frm_ctrl &f = ui::form<frm_ctrl>();
        auto &picker = env.fakes().colourPicker();

        picker.willChoose(kGreen);
        f.Command3.click();
        QCOMPARE(f.Text12.backColor(), kGreen);
        QCOMPARE(picker.lastParent, &f);

        // Puts the sample back to blue while the picker's last colour stays green, so that the
        // next opening shows which of the two is used.
        env.fakes().messageBox().willAnswer(true);
        f.Command4.click();
        QCOMPARE(f.Text12.backColor(), kBlue);

        picker.willCancel();
        f.Command3.click();
        QCOMPARE(f.Text12.backColor(), kBlue);

        picker.willChoose(kOrange);
        f.Command3.click();
        QCOMPARE(f.Text12.backColor(), kOrange);
        // Red is the sample at the first opening. The second gets green, the last colour returned,
        // although the sample is blue by then. The third gets green again, because the cancelled
        // opening returned no colour.
        QCOMPARE(picker.initials, QList<ColourValue>({kRed, kGreen, kGreen}));

        f.Command1.click();
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(env.get(kParts, kGaugeColour), QString::number(kOrange));

        picker.willCancel();
        ui::form<frm_ctrl>().Command3.click();
        QCOMPARE(picker.initials.last(), kOrange); // the sample of the new loading
    }

    void aSaveThatFailsIsToldStoresNothingAndTheDialogStays_data()
    {
        using dialogtesting::NoSave;
        QTest::addColumn<NoSave>("why");
        QTest::addColumn<QString>("reason"); // what the message must say, beyond that it failed
        QTest::newRow("folder cannot be made") << NoSave::FolderInTheWay << QStringLiteral("フォルダ");
        QTest::newRow("full disk") << NoSave::FullDisk << QStringLiteral("ディスクの空きが足りません");
        QTest::newRow("file size limit") << NoSave::FileSizeLimit << QStringLiteral("ファイルが大きすぎます");
    }
    void aSaveThatFailsIsToldStoresNothingAndTheDialogStays()
    {
        QFETCH(dialogtesting::NoSave, why);
        QFETCH(QString, reason);
        fakes::TestEnvironment env;
        // A value is stored before saving is made impossible, so the failed OK meets a store that
        // already has content.
        env.put(kParts, kDateTop, QStringLiteral("100"));
        ui::show<frm_ctrl>();
        frm_ctrl &f = *ui::loaded<frm_ctrl>();
        f.Text3.setText(QStringLiteral("999"));
        {
            // Saving fails only while this object lives. The block ends before the second OK,
            // which has to succeed.
            dialogtesting::UnsavableStore unsavable(env.storePath(), why);
            // Not every machine lets a test set up each of these conditions, so a row that cannot
            // be prepared is skipped and not counted as failed.
            if (!unsavable.ready())
                QSKIP("cannot make a full disk here (a tmpfs needs root)");
            f.Command1.click();
            fakes::TestEnvironment::waitForStore();
            env.processEvents();
            QVERIFY(unsavable.unchanged()); // not even the first few values
        }
        const auto &calls = env.fakes().messageBox().calls;
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, fakes::FakeMessageBox::Call::Warning);
        QCOMPARE(calls[0].title, QStringLiteral("配置の変更"));
        QVERIFY2(calls[0].text.contains(QStringLiteral("保存できません")), qPrintable(calls[0].text));
        QVERIFY2(calls[0].text.contains(reason), qPrintable(calls[0].text));
        // The same object as before and not a newly loaded dialog, so what the user typed is still
        // there for another try.
        QCOMPARE(ui::loaded<frm_ctrl>(), &f);
        QVERIFY(f.isVisible());
        QCOMPARE(f.Text3.text(), QStringLiteral("999"));

        // Pressing OK again, now that the store can be written, saves the kept text and closes the
        // dialog.
        f.Command1.click();
        fakes::TestEnvironment::waitForStore();
        QCOMPARE(env.get(kParts, kDateLeft), QStringLiteral("999"));
        QVERIFY(!ui::loaded<frm_ctrl>());
    }

    // OK gives the clock no focus: the window that opened the dialog becomes active again and the
    // clock's Activate handler does not run, so its places stay until its next activation. The
    // gauge colour is the tick's business and shows at the next second.
    void okLeavesTheClockAloneUntilItsNextActivation()
    {
        fakes::TestEnvironment env;
        env.clock().set(QDate(1997, 2, 5), 10, 0, 30);
        ui::show<frm_Clock>();
        frm_Clock &clock = *ui::loaded<frm_Clock>();
        // Shown between the clock and the dialog, so that there is a window other than the clock
        // to become active when the dialog goes.
        ui::show<Opener>();
        ui::show<frm_ctrl>();
        env.processEvents();
        frm_ctrl &f = *ui::loaded<frm_ctrl>();
        QCOMPARE(env.program().activeForm(), &f);
        // The places and the size are noted before OK, as the clock drew them from an empty store.
        // The 600 written into every box below would move them if the clock read its settings
        // again.
        const QRect day = clock.lbl_day.geometry();
        const QRect weekday = clock.lbl_youbi.geometry();
        const QRect gauge = clock.shp_long.geometry();
        const float weekdaySize = clock.lbl_youbi.fontSize();

        for (const Box &b : kBoxes)
            (f.*b.box).setText(QStringLiteral("600"));
        env.fakes().colourPicker().willChoose(kGreen);
        f.Command3.click();
        f.Command1.click();
        fakes::TestEnvironment::waitForStore();
        env.processEvents();

        QVERIFY(!ui::loaded<frm_ctrl>());
        QCOMPARE(env.program().activeForm(), ui::loaded<Opener>());
        QCOMPARE(clock.lbl_day.geometry(), day);
        QCOMPARE(clock.lbl_youbi.geometry(), weekday);
        QCOMPARE(clock.shp_long.geometry(), gauge);
        QCOMPARE(clock.lbl_youbi.fontSize(), weekdaySize);

        // Checked on both sides of the timer: the clock still has its old colour after OK and
        // takes the new one from the store with the tick, without being activated.
        QVERIFY(clock.shp_short.backColor() != kGreen);
        env.clock().fireTimers();
        QCOMPARE(clock.shp_short.backColor(), kGreen);
    }
};

// The test class is declared in a .cpp file, so the moc file has to be included after it; without
// that its meta-object is missing and the program does not link.
QTEST_MAIN(LayoutDialogTest)
#include "tst_layoutdialog.moc"
