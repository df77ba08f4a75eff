// The services' real parts: the yes/no question, the warning, the pickers, in Japanese, and the beep.
#include "desktop/qtservices.h"
#include "ui/fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <functional>
#include <mutex>
#include <thread>

// Drives real modal dialogs from inside their own event loops. A service call blocks until its
// dialog closes, so each test first registers a step with `whenOpen`, then makes the call; a
// polling timer finds the open dialog and runs the step, which inspects it and closes it. The
// result of the call is compared afterwards. Where a call could return a plausible result without
// the step having run, a local flag or value set by the step shows that it did.
Q_DECLARE_METATYPE(desktop::FontChoice)

namespace {

// Runs `step` on the modal dialog of type D as soon as it is open, then closes it if `step` left it
// open (a failed check), so a broken test cannot hang.
template<class D> void whenOpen(std::function<void(D *)> step)
{
    // The timer first fires in the event loop of the dialog opened after this function has
    // returned; qApp as parent owns it until then.
    auto *poll = new QTimer(qApp);
    // Shared, because the count must outlive this function and the lambda could not change a plain
    // captured copy.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, step] {
        // The cast gives null both when nothing modal is open and when the dialog is of another
        // type; either way the polling goes on.
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog) {
            // At 10 ms a try this gives up after about five seconds, and a dialog opened later
            // gets no step.
            if (++*tries > 500)
                poll->deleteLater();
            return;
        }
        poll->deleteLater();
        // `deleteLater` only schedules the deletion; without the stop, a step that processes
        // events, as key clicks do, could be entered a second time.
        poll->stop();
        step(dialog);
        // A failed check returns from the step only, not from the test, so the dialog may still be
        // open and blocking the service call.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(10);
}

QListView *familyList(QFontDialog *dialog)
{
    return dialog->findChildren<QListView *>().value(0); // family, style, size in that order
}

void selectFamily(QFontDialog *dialog, const QString &family)
{
    QListView *list = familyList(dialog);
    QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == family) {
            // Changing the current index sets off the dialog's own reaction to a new family, as
            // moving through the list by keyboard does.
            list->setCurrentIndex(model->index(row, 0));
            return;
        }
    }
    // This fails the test but leaves only this helper; the calling step goes on.
    QFAIL(qPrintable(family + QStringLiteral(" not listed")));
}

// What a bell saw: on which threads it was made and rung, and how many rings were answered.
struct BellLog {
    std::mutex mutex;
    std::vector<std::thread::id> madeOn, rungOn;
    int answered = 0;
    QSemaphore *go = nullptr; // each ring waits for it, when given
    bool answers = true;
};

// Records into its log; rings `real` when given, else answers as the log says.
class LoggedBell final : public desktop::Bell {
public:
    explicit LoggedBell(BellLog &log, std::unique_ptr<desktop::Bell> real = nullptr)
        : m_log(log), m_real(std::move(real))
    {
        const std::lock_guard lock(m_log.mutex);
        m_log.madeOn.push_back(std::this_thread::get_id());
    }
    bool ring() override
    {
        if (m_log.go)
            m_log.go->tryAcquire(1, 30000); // a beep that waits for its ring fails, not hangs
        const bool answered = m_real ? m_real->ring() : m_log.answers;
        const std::lock_guard lock(m_log.mutex);
        m_log.rungOn.push_back(std::this_thread::get_id());
        m_log.answered += answered ? 1 : 0;
        return answered;
    }

private:
    BellLog &m_log;
    std::unique_ptr<desktop::Bell> m_real;
};

int rings(BellLog &log)
{
    const std::lock_guard lock(log.mutex);
    return int(log.rungOn.size());
}

} // namespace

class QtServicesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void askYesNoIsAQuestionWithNoAsDefault_data();
    void askYesNoIsAQuestionWithNoAsDefault();
    void tellIsAWarningWithOneOkButton();
    void fontPickerGivesBackItsPreset_data();
    void fontPickerGivesBackItsPreset();
    void fontPickerKeepsATypedFraction();
    void fontPickerCancelGivesNothing();
    void fontPickerShowsItsSampleAtFullHeight();
    void fontPickerOpensOnTheFaceThatDrawsAnAlias_data();
    void fontPickerOpensOnTheFaceThatDrawsAnAlias();
    void colourPicker();
    void beepsNeverHoldTheThreadThatAsks();
    void bellThatRingsNothingGivesTheXBell_data();
    void bellThatRingsNothingGivesTheXBell();
    void realBellIsMadeAndRungOnTheSoundThread();
};

void QtServicesTest::initTestCase()
{
    QVERIFY(desktop::installJapaneseTranslations(*qApp));
    QVERIFY(desktop::installJapaneseTranslations(*qApp)); // again: no second translator
}

void QtServicesTest::askYesNoIsAQuestionWithNoAsDefault_data()
{
    QTest::addColumn<int>("key"); // 0: click Yes
    QTest::addColumn<bool>("expected");
    QTest::newRow("Enter takes the default, No") << int(Qt::Key_Return) << false;
    QTest::newRow("Escape answers No") << int(Qt::Key_Escape) << false;
    QTest::newRow("Yes clicked") << 0 << true;
}

void QtServicesTest::askYesNoIsAQuestionWithNoAsDefault()
{
    QFETCH(int, key);
    QFETCH(bool, expected);
    bool checked = false;
    whenOpen<QMessageBox>([&](QMessageBox *box) {
        QCOMPARE(box->windowTitle(), QStringLiteral("処理の確認"));
        QCOMPARE(box->text(), QStringLiteral("標準値に戻しますか？"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->buttons().size(), 2);
        QVERIFY(box->button(QMessageBox::Yes));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QVERIFY2(box->button(QMessageBox::No)->text().contains(QStringLiteral("いいえ")),
                 qPrintable(box->button(QMessageBox::No)->text()));
        QVERIFY(box->button(QMessageBox::Yes)->text().contains(QStringLiteral("はい")));
        checked = true;
        if (key)
            QTest::keyClick(box, Qt::Key(key));
        else
            box->button(QMessageBox::Yes)->click();
    });
    desktop::DialogMessageBox messageBox;
    QCOMPARE(
        messageBox.askYesNo(nullptr, QStringLiteral("処理の確認"), QStringLiteral("標準値に戻しますか？")),
        expected);
    QVERIFY(checked);
}

void QtServicesTest::tellIsAWarningWithOneOkButton()
{
    bool checked = false;
    whenOpen<QMessageBox>([&](QMessageBox *box) {
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->buttons().size(), 1);
        QVERIFY(box->button(QMessageBox::Ok));
        QCOMPARE(box->text(), QStringLiteral("設定を保存できません。"));
        checked = true;
        box->button(QMessageBox::Ok)->click();
    });
    desktop::DialogMessageBox messageBox;
    messageBox.tell(nullptr, QStringLiteral("ソミラ"), QStringLiteral("設定を保存できません。"));
    QVERIFY(checked);
}

void QtServicesTest::fontPickerGivesBackItsPreset_data()
{
    QTest::addColumn<desktop::FontChoice>("preset");
    QTest::newRow("IPA gothic 10.5") << desktop::FontChoice{QStringLiteral("IPAGothic"), 10.5f, false, false};
    QTest::newRow("DejaVu Sans 12 bold italic")
        << desktop::FontChoice{QStringLiteral("DejaVu Sans"), 12, true, true};
    QTest::newRow("DejaVu Serif 9 bold")
        << desktop::FontChoice{QStringLiteral("DejaVu Serif"), 9, true, false};
}

// OK at once gives back exactly what the picker was opened with; it shows no effects to choose.
void QtServicesTest::fontPickerGivesBackItsPreset()
{
    QFETCH(desktop::FontChoice, preset);
    if (!QFontDatabase::hasFamily(preset.face))
        QSKIP("font not installed");
    bool checked = false;
    whenOpen<QFontDialog>([&](QFontDialog *dialog) {
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            QVERIFY2(!box->isVisibleTo(dialog), qPrintable(box->text()));
        auto *size = dialog->findChild<QLineEdit *>(QStringLiteral("somira_fontSizeEdit"));
        QVERIFY(size);
        QCOMPARE(size->text(), QString::number(preset.size));
        checked = true;
        dialog->accept();
    });
    desktop::DialogFontPicker picker;
    const std::optional<desktop::FontChoice> chosen = picker.pick(nullptr, preset);
    QVERIFY(checked);
    QVERIFY(chosen);
    QCOMPARE(chosen->face, preset.face);
    QCOMPARE(chosen->size, preset.size);
    QCOMPARE(chosen->bold, preset.bold);
    QCOMPARE(chosen->italic, preset.italic);
}

// A typed 10.5 comes back as 10.5, also after another face was chosen (the dialog itself keeps whole
// sizes only).
void QtServicesTest::fontPickerKeepsATypedFraction()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")) ||
        !QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")))
        QSKIP("DejaVu fonts not installed");
    bool checked = false;
    whenOpen<QFontDialog>([&](QFontDialog *dialog) {
        auto *size = dialog->findChild<QLineEdit *>(QStringLiteral("somira_fontSizeEdit"));
        QVERIFY(size);
        size->setFocus();
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("10.5"));
        QCOMPARE(size->text(), QStringLiteral("10.5"));
        selectFamily(dialog, QStringLiteral("DejaVu Serif"));
        QCOMPARE(size->text(), QStringLiteral("10.5"));
        QCOMPARE(dialog->currentFont().pointSizeF(), 10.5);
        checked = true;
        dialog->accept();
    });
    desktop::DialogFontPicker picker;
    const auto chosen =
        picker.pick(nullptr, desktop::FontChoice{QStringLiteral("DejaVu Sans"), 12, false, false});
    QVERIFY(checked);
    QVERIFY(chosen);
    QCOMPARE(chosen->face, QStringLiteral("DejaVu Serif"));
    QCOMPARE(chosen->size, 10.5f);
}

void QtServicesTest::fontPickerCancelGivesNothing()
{
    bool checked = false;
    whenOpen<QFontDialog>([&](QFontDialog *dialog) {
        // Opened with nothing preset it still shows a usable size.
        auto *size = dialog->findChild<QLineEdit *>(QStringLiteral("somira_fontSizeEdit"));
        QVERIFY(size);
        QVERIFY(size->text().toDouble() > 0);
        checked = true;
        dialog->reject();
    });
    desktop::DialogFontPicker picker;
    QCOMPARE(picker.pick(nullptr, std::nullopt), std::nullopt);
    QVERIFY(checked);
}

// Without the effects the sample keeps the height a plain dialog gives it (84 pixels here).
void QtServicesTest::fontPickerShowsItsSampleAtFullHeight()
{
    const auto sampleOf = [](QFontDialog *dialog) {
        return dialog->findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"));
    };
    QFontDialog plain;
    plain.setOption(QFontDialog::DontUseNativeDialog);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(sampleOf(&plain));
    const int plainHeight = sampleOf(&plain)->height();
    plain.hide();
    QVERIFY(plainHeight >= 60);

    int height = 0;
    whenOpen<QFontDialog>([&](QFontDialog *dialog) {
        QVERIFY(sampleOf(dialog));
        height = sampleOf(dialog)->height();
        dialog->reject();
    });
    desktop::DialogFontPicker picker;
    picker.pick(nullptr, desktop::FontChoice{QStringLiteral("ＭＳ 明朝"), 12, false, false});
    QCOMPARE(height, plainHeight);
}

void QtServicesTest::fontPickerOpensOnTheFaceThatDrawsAnAlias_data()
{
    QTest::addColumn<bool>("preset");
    QTest::newRow("nothing preset: the controls' ＭＳ Ｐゴシック") << false;
    QTest::newRow("preset ＭＳ 明朝") << true;
}

// A design face is not an installed family; the dialog must not fall back to its first family and
// style.
void QtServicesTest::fontPickerOpensOnTheFaceThatDrawsAnAlias()
{
    QFETCH(bool, preset);
    ui::installDesignFonts();
    const QString alias = preset ? QStringLiteral("ＭＳ 明朝") : QApplication::font().family();
    const QString drawnBy = QFontInfo(QFont(alias)).family();
    if (QFontDatabase::hasFamily(alias) || !QFontDatabase::hasFamily(drawnBy))
        QSKIP("no alias of an installed face here");
    bool checked = false;
    whenOpen<QFontDialog>([&](QFontDialog *dialog) {
        QCOMPARE(familyList(dialog)->currentIndex().data().toString(), drawnBy);
        QVERIFY(!dialog->currentFont().bold());
        QVERIFY(!dialog->currentFont().italic());
        checked = true;
        dialog->accept();
    });
    desktop::DialogFontPicker picker;
    const auto chosen = picker.pick(
        nullptr, preset ? std::optional(desktop::FontChoice{alias, 12, false, false}) : std::nullopt);
    QVERIFY(checked);
    QVERIFY(chosen);
    QCOMPARE(chosen->face, drawnBy);
    QVERIFY(!chosen->bold && !chosen->italic);
}

void QtServicesTest::colourPicker()
{
    desktop::DialogColourPicker picker;
    const common::ColourValue blue = 16711680;

    whenOpen<QColorDialog>([&](QColorDialog *dialog) {
        QCOMPARE(dialog->currentColor(), QColor(0, 0, 255));
        dialog->accept();
    });
    QCOMPARE(picker.pick(nullptr, blue), std::optional(blue));

    whenOpen<QColorDialog>([&](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(255, 224, 192));
        dialog->accept();
    });
    QCOMPARE(picker.pick(nullptr, blue), std::optional(common::rgb(255, 224, 192)));

    whenOpen<QColorDialog>([&](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->reject();
    });
    QCOMPARE(picker.pick(nullptr, blue), std::nullopt);
}

// The first beep loads the sound library and a sound service may be slow: the bell is made and
// rung on a thread of its own, so beeps return while a ring still waits, and none is lost.
void QtServicesTest::beepsNeverHoldTheThreadThatAsks()
{
    BellLog log;
    QSemaphore go;
    log.go = &go;
    desktop::BackgroundBeeper beeper([&log] { return std::make_unique<LoggedBell>(log); });
    beeper.beep();
    beeper.beep(); // returns with the first ring still waiting
    QCOMPARE(rings(log), 0);
    go.release(2);
    QTRY_COMPARE(rings(log), 2);
    const std::lock_guard lock(log.mutex);
    QCOMPARE(log.madeOn.size(), std::size_t(1));
    QVERIFY(log.madeOn[0] != std::this_thread::get_id());
    QCOMPARE(log.rungOn, std::vector(2, log.madeOn[0]));
}

void QtServicesTest::bellThatRingsNothingGivesTheXBell_data()
{
    QTest::addColumn<bool>("libraryLoads");
    QTest::newRow("no sound service") << true;
    QTest::newRow("no sound library") << false;
}

// Without a sound the alarm still beeps: the X bell, on the thread that asked, as Qt's X calls
// must be, once for each beep.
void QtServicesTest::bellThatRingsNothingGivesTheXBell()
{
    QFETCH(bool, libraryLoads);
    BellLog log;
    log.answers = false;
    std::vector<std::thread::id> xBells;
    desktop::BackgroundBeeper beeper(
        [&log, libraryLoads]() -> std::unique_ptr<desktop::Bell> {
            return libraryLoads ? std::make_unique<LoggedBell>(log) : nullptr;
        },
        [&xBells] { xBells.push_back(std::this_thread::get_id()); });
    beeper.beep();
    beeper.beep();
    QTRY_COMPARE(xBells.size(), std::size_t(2));
    QCOMPARE(xBells, std::vector(2, std::this_thread::get_id()));
    QCOMPARE(rings(log), libraryLoads ? 2 : 0);
}

// The sound library itself, on the sound thread: here it finds no sound service (or one), and each
// beep either plays or gives the X bell.
void QtServicesTest::realBellIsMadeAndRungOnTheSoundThread()
{
    BellLog log;
    int xBells = 0;
    desktop::BackgroundBeeper beeper(
        [&log] { return std::make_unique<LoggedBell>(log, std::make_unique<desktop::CanberraBell>()); },
        [&xBells] { ++xBells; });
    beeper.beep();
    beeper.beep();
    QTRY_COMPARE(rings(log), 2);
    QTRY_COMPARE(xBells, 2 - log.answered);
    QVERIFY(log.madeOn.at(0) != std::this_thread::get_id());
}

QTEST_MAIN(QtServicesTest)
#include "tst_qtservices.moc"
