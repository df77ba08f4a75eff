// The three font buttons of the properties dialog: what each writes at once and shows, the shared
// picker's preset, a cancelled picker, and the refusal of a size larger than the clock draws.
#include "dialogs/frm_propaty.h"

#include "common/readings.h"
#include "dialogtesting.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"

#include <QTest>

using namespace settings::keys;
using dialogtesting::keysInFileOrder;

namespace {

enum class Button { Time, Date, Schedule };

// The form is shown first and then looked up, because the result of loaded is dereferenced without
// a check. Call it after the TestEnvironment is built, and after any put the dialog is to read.
frm_propaty &openDialog()
{
    ui::show<frm_propaty>();
    return *ui::loaded<frm_propaty>();
}

// Clicks the real button and then waits for the store, so that what a test reads next from the
// file, the message box or the form comes after the save. Script the picker before calling this,
// as the click is what opens it.
void press(frm_propaty &d, Button b)
{
    switch (b) {
    case Button::Time:
        d.Command4.click();
        fakes::TestEnvironment::waitForStore();
        break;
    case Button::Date:
        d.cmd_font.click();
        fakes::TestEnvironment::waitForStore();
        break;
    case Button::Schedule:
        d.Command6.click();
        fakes::TestEnvironment::waitForStore();
        break;
    }
}

// Face, size, bold and italic keys of each button, in the order they are written.
QStringList keysOf(Button b)
{
    // Tests index the result: 0 face, 1 size, 2 bold, 3 italic. The order matters too, as it is
    // compared with the order in the file.
    switch (b) {
    case Button::Time:
        return {"hfname", "hfsize", "hfbold", "hfitalic"};
    case Button::Date:
        return {"Dfname", "Dfsize", "Dfbold", "Dfitalic"};
    case Button::Schedule:
        break;
    }
    return {"予定fname", "予定fsize", "予定fbold", "予定fitalic"};
}

// Date and time alternate here: 0 and 2 are the date's face and size, 1 and 3 the time's. The
// schedule's font has no box among them.
QStringList boxTexts(const frm_propaty &d)
{
    return {d.Text1.text(), d.Text2.text(), d.Text3.text(), d.Text4.text()};
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// at global scope; Button is still found from here.
Q_DECLARE_METATYPE(Button)

class FontChoicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aChoiceIsWrittenAtOnceAndShown_data()
    {
        QTest::addColumn<Button>("button");
        QTest::addColumn<float>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("sizeText");
        // The time's size becomes a whole number, with halves going to the even neighbour. The
        // rows 10.5 to 10 and 11.5 to 12 belong together: rounding up would give 11 and 12,
        // cutting off 10 and 11.
        QTest::newRow("time 10.5 to the even 10") << Button::Time << 10.5f << true << true << "10";
        QTest::newRow("time 11.5 to the even 12") << Button::Time << 11.5f << false << false << "12";
        QTest::newRow("time 12.6 to 13") << Button::Time << 12.6f << true << false << "13";
        // 255.4 is above 255 as picked but rounds to 255, so the time's limit applies to the
        // rounded size.
        QTest::newRow("time 255 still fits") << Button::Time << 255.4f << false << true << "255";
        // The date and the schedule keep the fraction, unlike the time: the same 10.5 is stored as
        // "10.5" here and as "10" above.
        QTest::newRow("date 10.5 kept") << Button::Date << 10.5f << true << true << "10.5";
        QTest::newRow("date 12 without a point") << Button::Date << 12.0f << false << false << "12";
        QTest::newRow("date 11.5 kept") << Button::Date << 11.5f << false << true << "11.5";
        QTest::newRow("schedule 10.5 kept") << Button::Schedule << 10.5f << true << true << "10.5";
        QTest::newRow("schedule 9 regular") << Button::Schedule << 9.0f << false << false << "9";
        QTest::newRow("date 255 the largest") << Button::Date << 255.0f << false << false << "255";
        QTest::newRow("schedule 1 the smallest") << Button::Schedule << 1.0f << false << false << "1";
    }
    void aChoiceIsWrittenAtOnceAndShown()
    {
        QFETCH(Button, button);
        QFETCH(float, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, sizeText);
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        const QStringList before = boxTexts(d);
        const QString face = QStringLiteral("IPAゴシック");
        env.fakes().fontPicker().willChoose({face, size, bold, italic});
        press(d, button);

        const QStringList keys = keysOf(button);
        // The whole list is compared, so this also fails if opening the dialog or pressing the
        // button writes another key into the section.
        QCOMPARE(keysInFileOrder(env.storePath(), "Start_up"), keys);
        QCOMPARE(env.get(kStartUp, keys[0]), face);
        QCOMPARE(env.get(kStartUp, keys[1]), sizeText);
        QCOMPARE(env.get(kStartUp, keys[2]), bold ? QStringLiteral("True") : QStringLiteral("False"));
        QCOMPARE(env.get(kStartUp, keys[3]), italic ? QStringLiteral("True") : QStringLiteral("False"));
        QCOMPARE(env.fakes().fontPicker().lastParent, &d);
        QVERIFY(env.fakes().messageBox().calls.isEmpty());

        // The pressed button's own boxes and fields must take the choice, while the boxes of the
        // other font keep the texts they had before the press.
        switch (button) {
        case Button::Time:
            QCOMPARE(d.Text2.text(), face);
            QCOMPARE(d.Text4.text(), sizeText);
            QCOMPARE(d.hfname, face);
            // The field holds the rounded size, not the picked one: 10 after a choice of 10.5.
            QCOMPARE(common::numberText(int(d.hfsize)), sizeText);
            QCOMPARE(d.hfbold, bold);
            QCOMPARE(d.hfitalic, italic);
            QCOMPARE(d.Text1.text(), before[0]);
            QCOMPARE(d.Text3.text(), before[2]);
            break;
        case Button::Date:
            QCOMPARE(d.Text1.text(), face);
            QCOMPARE(d.Text3.text(), sizeText);
            QCOMPARE(d.dfname, QVariant(face));
            QCOMPARE(d.dfsize, QVariant(size)); // a single-precision number now
            QCOMPARE(d.dfbold, QVariant(bold));
            QCOMPARE(d.dfitalic, QVariant(italic));
            QCOMPARE(d.Text2.text(), before[1]);
            QCOMPARE(d.Text4.text(), before[3]);
            break;
        case Button::Schedule:
            QCOMPARE(boxTexts(d), before);
            break;
        }
        // Cancel does not take a choice back.
        d.Command2.click();
        QCOMPARE(env.get(kStartUp, keys[0]), face);
    }

    void aCancelledPickerChangesNothing_data()
    {
        QTest::addColumn<Button>("button");
        QTest::newRow("time") << Button::Time;
        QTest::newRow("date") << Button::Date;
        QTest::newRow("schedule") << Button::Schedule;
    }
    void aCancelledPickerChangesNothing()
    {
        QFETCH(Button, button);
        fakes::TestEnvironment env;
        frm_propaty &d = openDialog();
        const QStringList before = boxTexts(d);
        env.fakes().fontPicker().willCancel();
        press(d, button);
        // Proves that the picker did open; without it, a button that does nothing would pass the
        // checks below.
        QCOMPARE(env.fakes().fontPicker().presets.size(), 1);
        QCOMPARE(boxTexts(d), before);
        // Without a choice dfsize still holds the default as text; a choice turns it into a float.
        QCOMPARE(d.dfsize, QVariant(kDateSize.defaultValue.toString()));
        QCOMPARE(common::numberText(int(d.hfsize)), kTimeSize.defaultValue);
        // An empty list means no key in the section; keysInFileOrder gives the same when there is
        // no file to open.
        QCOMPARE(keysInFileOrder(env.storePath(), "Start_up"), QStringList());
    }

    void thePickerOpensWithWhatItReturnedLast()
    {
        fakes::TestEnvironment env;
        auto &picker = env.fakes().fontPicker();
        const desktop::FontChoice date{QStringLiteral("IPA明朝"), 10.5f, true, true};
        const desktop::FontChoice time{QStringLiteral("IPAゴシック"), 300, false, false};
        frm_propaty &d = openDialog();
        picker.willChoose(date);
        d.cmd_font.click();
        fakes::TestEnvironment::waitForStore();
        picker.willCancel();
        d.Command4.click();
        fakes::TestEnvironment::waitForStore();
        picker.willChoose(time); // refused, yet it is what the picker returned last
        d.Command4.click();
        fakes::TestEnvironment::waitForStore();
        d.Command6.click(); // cancels: nothing scripted
        fakes::TestEnvironment::waitForStore();
        // Closes the dialog and lets pending events run, so that the next openDialog starts with a
        // new one. The reference d is not used after this.
        d.Command2.click();
        env.processEvents();
        openDialog().Command6.click();
        fakes::TestEnvironment::waitForStore();

        // One entry for each opening. The first has no preset; the date's choice then presets the
        // time's picker twice, since the cancel in between leaves it in place; the refused 300
        // presets the schedule's. The reopened dialog starts with none, so the memory lasts as
        // long as the dialog.
        const QList<std::optional<desktop::FontChoice>> presets{std::nullopt, date, date, time, std::nullopt};
        QCOMPARE(picker.presets, presets);
    }

    // A size the clock would not draw as chosen (past 255 points; for the time, past what rounds to
    // a byte) is refused whole: the font stored before stays, face, size and style.
    void aSizePastTheLargestIsRefusedWhole_data()
    {
        QTest::addColumn<Button>("button");
        QTest::addColumn<float>("size");
        QTest::newRow("time 300, past a byte") << Button::Time << 300.0f;
        QTest::newRow("time 255.6, rounded to 256") << Button::Time << 255.6f;
        // The date's size is not rounded first, so 255.5 is already too large.
        QTest::newRow("date 255.5") << Button::Date << 255.5f;
        QTest::newRow("schedule 300") << Button::Schedule << 300.0f;
    }
    void aSizePastTheLargestIsRefusedWhole()
    {
        QFETCH(Button, button);
        QFETCH(float, size);
        fakes::TestEnvironment env;
        const QStringList keys = keysOf(button);
        // Three keys are stored and italic is left absent, so that a partial write would show. The
        // choice below differs from the stored font in face, size and bold, and asks for italic.
        env.put(kStartUp, keys[0], QStringLiteral("IPA明朝"));
        env.put(kStartUp, keys[1], QStringLiteral("20"));
        env.put(kStartUp, keys[2], QStringLiteral("True"));
        frm_propaty &d = openDialog();
        const QStringList before = boxTexts(d);
        const bool hfitalic = d.hfitalic;
        env.fakes().fontPicker().willChoose({QStringLiteral("IPAゴシック"), size, false, true});
        press(d, button);

        const auto &calls = env.fakes().messageBox().calls;
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QStringLiteral("プロパティ"));
        QVERIFY2(calls[0].text.contains(QStringLiteral("1 から 255 ポイントまで")),
                 qPrintable(calls[0].text));
        // The message names the size as it was picked, before rounding.
        QVERIFY2(calls[0].text.contains(common::numberText(size)), qPrintable(calls[0].text));
        QCOMPARE(env.get(kStartUp, keys[0]), QStringLiteral("IPA明朝"));
        QCOMPARE(env.get(kStartUp, keys[1]), QStringLiteral("20"));
        QCOMPARE(env.get(kStartUp, keys[2]), QStringLiteral("True"));
        QCOMPARE(env.get(kStartUp, keys[3]), QStringLiteral("<absent>"));
        QCOMPARE(boxTexts(d), before);
        // The stored 20 belongs to the pressed button's keys, so the time's field has it in the
        // time rows alone; in the others it keeps its default, 12.
        QCOMPARE(int(d.hfsize), button == Button::Time ? 20 : 12);
        QCOMPARE(d.hfitalic, hfitalic);
    }

    void aChoiceThatCannotBeSavedIsToldAndStoresNothing_data()
    {
        using dialogtesting::NoSave;
        QTest::addColumn<NoSave>("why");
        QTest::newRow("folder cannot be made") << NoSave::FolderInTheWay;
        QTest::newRow("full disk") << NoSave::FullDisk;
        QTest::newRow("file size limit") << NoSave::FileSizeLimit;
    }
    void aChoiceThatCannotBeSavedIsToldAndStoresNothing()
    {
        QFETCH(dialogtesting::NoSave, why);
        fakes::TestEnvironment env;
        // Gives the settings file some content before the store is replaced: two of the failing
        // stores start as a copy of it, and unchanged() compares against that copy.
        env.put(kStartUp, kTitle1, QStringLiteral("昼食"));
        frm_propaty &d = openDialog();
        env.fakes().fontPicker().willChoose({QStringLiteral("IPAゴシック"), 14, true, false});
        {
            // The dialog was opened on the working store, so the save alone meets the failing one.
            // The end of the block puts the environment's store back.
            dialogtesting::UnsavableStore unsavable(env.storePath(), why);
            if (!unsavable.ready())
                QSKIP("cannot make a full disk here (a tmpfs needs root)");
            d.cmd_font.click();
            // Has to wait inside the block, while the failing store is still the default and its
            // folder still exists.
            fakes::TestEnvironment::waitForStore();
            QVERIFY(unsavable.unchanged()); // not the face without its size
        }
        const auto &calls = env.fakes().messageBox().calls;
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls[0].text.contains(QStringLiteral("保存できません")), qPrintable(calls[0].text));
        // Nothing was stored, so the dialog goes on showing what is.
        QCOMPARE(d.Text1.text(), kDateFace.defaultValue);
        QCOMPARE(d.Text3.text(), kDateSize.defaultValue);
        QCOMPARE(d.dfname.toString(), kDateFace.defaultValue);
        // The failed save leaves the same dialog open.
        QCOMPARE(ui::loaded<frm_propaty>(), &d);
    }
};

QTEST_MAIN(FontChoicesTest)
#include "tst_fontchoices.moc"
