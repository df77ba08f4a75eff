// Every label of the clock, with nothing stored and with a long title or a larger schedule font,
// and of both dialogs, lies whole inside its window: at 96 DPI, and run again at 144 DPI
// (QT_FONT_DPI=144 without Qt's own scaling). The alarm window's message too, and at a scale
// factor of 2 on a screen of 1280 × 800 (a third run).
#include "clock/frm_clock.h"
#include "clock/frm_stime.h"
#include "dialogs/frm_ctrl.h"
#include "dialogs/frm_propaty.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"
#include "ui/units.h"

#include <QScreen>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>

using namespace settings::keys;

namespace {

// The client areas in pixels as designed: the clock's is what openbox's default theme leaves of
// its outer 3072 × 3240 twips (a frame of 2 × 25 pixels at either DPI); the dialogs' are their design's,
// プロパティ's taller by the week of each schedule (2 × 570 twips).
const std::map<QString, std::pair<QSize, QSize>> kClientAt96And144{
    {QStringLiteral("clock"), {QSize(203, 191), QSize(305, 299)}},
    {QStringLiteral("propaty"), {QSize(369, 378), QSize(553, 568)}},
    {QStringLiteral("ctrl"), {QSize(243, 299), QSize(365, 449)}},
};

const QString kLongTitle = QStringLiteral("第三会議室での定例打ち合わせの開始時刻");

// What is stored in "Start_up" beyond nothing, by the name a row gives it.
const std::map<QString, std::vector<std::pair<QStringView, QString>>> kStored{
    {QString(), {}},
    {QStringLiteral("long title"), {{kTitle1, kLongTitle}}},
    {QStringLiteral("bold"), {{kScheduleBold, QStringLiteral("True")}}},
    {QStringLiteral("16 pt"), {{kScheduleSize, QStringLiteral("16")}}},
};

// The frame offscreen windows get, which a stored outer size includes.
QSize offscreenFrame()
{
    QWidget w;
    w.show();
    return w.frameGeometry().size() - w.size();
}

ui::Label *labelOf(const QString &window, const QString &name)
{
    if (window == u"clock") {
        frm_Clock &c = *ui::loaded<frm_Clock>();
        const std::map<QString, ui::Label *> labels{
            {QStringLiteral("lbl_day"), &c.lbl_day},     {QStringLiteral("lbl_hour"), &c.lbl_hour},
            {QStringLiteral("lbl_youbi"), &c.lbl_youbi}, {QStringLiteral("lbl_1"), &c.lbl_1},
            {QStringLiteral("lbl_2"), &c.lbl_2},         {QStringLiteral("lbl_3"), &c.lbl_3},
            {QStringLiteral("lbl_4"), &c.lbl_4}};
        return labels.at(name);
    }
    if (window == u"propaty") {
        frm_propaty &p = *ui::loaded<frm_propaty>();
        const int i = name.at(name.size() - 2).digitValue(); // "Label5(1)"
        const std::map<QString, std::array<ui::Label, 2> *> groups{{QStringLiteral("Label1"), &p.Label1},
                                                                   {QStringLiteral("Label2"), &p.Label2},
                                                                   {QStringLiteral("Label3"), &p.Label3},
                                                                   {QStringLiteral("Label4"), &p.Label4},
                                                                   {QStringLiteral("Label5"), &p.Label5}};
        return &groups.at(name.first(name.size() - 3))->at(size_t(i));
    }
    frm_ctrl &f = *ui::loaded<frm_ctrl>();
    if (name.startsWith(u"Label1("))
        return &f.Label1.at(size_t(name.at(7).digitValue()));
    const std::map<QString, ui::Label *> labels{{QStringLiteral("Label2"), &f.Label2},
                                                {QStringLiteral("Label3"), &f.Label3},
                                                {QStringLiteral("Label4"), &f.Label4},
                                                {QStringLiteral("Label5"), &f.Label5}};
    return labels.at(name);
}

} // namespace

class LabelsFitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyLabelLiesWholeInItsWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("stored"); // a key of kStored
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRect>("at96"); // pixels in the window's client area
        QTest::addColumn<QRect>("at144");
        QTest::addColumn<QSize>("grownTo96"); // the client area, when the window must grow for it
        QTest::addColumn<QSize>("grownTo144");
        const auto row = [](const char *window, const char *label, QRect at96, QRect at144) {
            QTest::addRow("%s %s", window, label)
                << QString::fromLatin1(window) << QString() << QString::fromLatin1(label) << at96 << at144
                << QSize() << QSize();
        };
        const auto with = [](const char *stored, const char *label, QRect at96, QRect at144, QSize grownTo96,
                             QSize grownTo144) {
            QTest::addRow("clock, %s: %s", stored, label)
                << QStringLiteral("clock") << QString::fromUtf8(stored) << QString::fromLatin1(label) << at96
                << at144 << grownTo96 << grownTo144;
        };
        // The clock on Wednesday 1997-02-05 at 12:34:56: the schedule rows hang one below the other,
        // each Mincho line one em high (16 pixels at 12 points and 96 DPI, 24 at 144).
        row("clock", "lbl_day", QRect(8, 5, 142, 22), QRect(12, 7, 212, 32));
        row("clock", "lbl_hour", QRect(14, 34, 106, 18), QRect(22, 50, 158, 26));
        row("clock", "lbl_youbi", QRect(10, 67, 48, 18), QRect(14, 101, 72, 26));
        row("clock", "lbl_1", QRect(20, 112, 72, 16), QRect(30, 168, 108, 24));
        row("clock", "lbl_2", QRect(69, 130, 66, 18), QRect(104, 195, 98, 26));
        row("clock", "lbl_3", QRect(21, 150, 136, 16), QRect(31, 224, 204, 24));
        row("clock", "lbl_4", QRect(69, 167, 66, 18), QRect(104, 250, 98, 26));
        // A long title is cut with "…" where schedule 1's countdown would leave the window; the
        // window keeps its size.
        with("long title", "lbl_1", QRect(20, 112, 152, 16), QRect(30, 168, 228, 24), QSize(), QSize());
        with("long title", "lbl_2", QRect(129, 130, 66, 18), QRect(194, 195, 98, 26), QSize(), QSize());
        with("long title", "lbl_4", QRect(129, 167, 66, 18), QRect(194, 250, 98, 26), QSize(), QSize());
        // A bold (Noto Serif Bold, 21 pixels a line at 96 DPI: its "|" reaches 5 below the
        // baseline) or larger schedule font: the window grows to hold the last countdown.
        with("bold", "lbl_3", QRect(21, 160, 132, 21), QRect(31, 240, 198, 32), QSize(203, 209),
             QSize(305, 314));
        with("bold", "lbl_4", QRect(66, 182, 70, 23), QRect(99, 274, 104, 34), QSize(203, 209),
             QSize(305, 314));
        with("16 pt", "lbl_3", QRect(21, 160, 179, 21), QRect(31, 240, 272, 32), QSize(204, 209),
             QSize(309, 314));
        with("16 pt", "lbl_4", QRect(86, 182, 86, 23), QRect(131, 274, 130, 34), QSize(204, 209),
             QSize(309, 314));
        row("propaty", "Label5(0)", QRect(57, 168, 15, 20), QRect(85, 252, 23, 30));
        row("propaty", "Label5(1)", QRect(57, 230, 15, 20), QRect(85, 346, 23, 30));
        row("propaty", "Label1(0)", QRect(185, 61, 44, 15), QRect(277, 93, 66, 23));
        row("propaty", "Label2(0)", QRect(266, 105, 15, 15), QRect(400, 157, 23, 23));
        row("propaty", "Label3(0)", QRect(329, 105, 15, 15), QRect(493, 157, 23, 23));
        row("propaty", "Label4(0)", QRect(314, 129, 34, 15), QRect(472, 193, 52, 23));
        // Schedule 2's frame lies below schedule 1's week (570 twips: 38 pixels, 57 at 144 DPI).
        row("propaty", "Label1(1)", QRect(185, 208, 49, 15), QRect(277, 313, 73, 23));
        row("propaty", "Label2(1)", QRect(266, 252, 15, 15), QRect(400, 377, 23, 23));
        row("propaty", "Label3(1)", QRect(329, 252, 15, 15), QRect(493, 377, 23, 23));
        row("propaty", "Label4(1)", QRect(314, 276, 34, 15), QRect(472, 413, 52, 23));
        row("ctrl", "Label1(2)", QRect(16, 32, 33, 17), QRect(24, 48, 49, 25));
        row("ctrl", "Label1(3)", QRect(16, 56, 33, 17), QRect(24, 84, 49, 25));
        row("ctrl", "Label1(0)", QRect(16, 112, 33, 17), QRect(24, 168, 49, 25));
        row("ctrl", "Label1(1)", QRect(16, 136, 33, 17), QRect(24, 204, 49, 25));
        row("ctrl", "Label1(5)", QRect(132, 32, 33, 17), QRect(198, 48, 49, 25));
        row("ctrl", "Label1(4)", QRect(132, 52, 33, 17), QRect(198, 78, 49, 25));
        row("ctrl", "Label2", QRect(136, 80, 57, 17), QRect(204, 120, 85, 25));
        row("ctrl", "Label3", QRect(28, 188, 33, 17), QRect(42, 282, 49, 25));
        row("ctrl", "Label4", QRect(28, 212, 29, 17), QRect(42, 318, 43, 25));
        row("ctrl", "Label1(6)", QRect(124, 188, 33, 17), QRect(186, 282, 49, 25));
        row("ctrl", "Label1(7)", QRect(124, 212, 33, 17), QRect(186, 318, 49, 25));
        row("ctrl", "Label5", QRect(68, 240, 25, 17), QRect(102, 360, 37, 25));
    }
    void everyLabelLiesWholeInItsWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(QRect, at96);
        QFETCH(QRect, at144);
        QFETCH(QSize, grownTo96);
        QFETCH(QSize, grownTo144);
        const double dpi = ui::logicalDpi();
        QVERIFY2(dpi == 96 || dpi == 144, qPrintable(QString::number(dpi)));
        fakes::TestEnvironment env;
        env.clock().set(QDate(1997, 2, 5), 12, 34, 56);
        const auto &[client96, client144] = kClientAt96And144.at(window);
        const QSize designed = dpi == 96 ? client96 : client144;
        if (window == u"clock") {
            // Stored, an outer size that leaves the client area openbox leaves of the default.
            const QSize outer = designed + offscreenFrame();
            env.put(kPlace, kWidth, QString::number(ui::toTwips(outer.width())));
            env.put(kPlace, kHeight, QString::number(ui::toTwips(outer.height())));
            for (const auto &[key, value] : kStored.at(stored))
                env.put(kStartUp, key, value);
            ui::show<frm_Clock>();
            env.clock().fireTimers();
        } else if (window == u"propaty") {
            ui::show<frm_propaty>();
        } else {
            ui::show<frm_ctrl>();
        }
        const ui::Label *l = labelOf(window, label);
        QVERIFY(l->isVisible());
        const QRect rect(l->mapTo(l->window(), QPoint(0, 0)), l->size());
        QCOMPARE(rect, dpi == 96 ? at96 : at144);
        // The window keeps its size where everything fits, and grows just enough where it must.
        const QSize grownTo = dpi == 96 ? grownTo96 : grownTo144;
        QCOMPARE(l->window()->size(), grownTo.isValid() ? grownTo : designed);
        QVERIFY(l->window()->rect().contains(rect));
        QVERIFY(l->parentWidget()->rect().contains(l->geometry())); // not cut by its frame
        if (stored == u"long title") {
            QCOMPARE(l->text().startsWith(kLongTitle), label == u"lbl_1"); // cut as drawn, whole as read
            QVERIFY(l->shownLines().join(QString()).endsWith(label == u"lbl_1" ? u"… まで" : u""));
        }
    }

    // Every control of both dialogs lies whole inside the frame or window it stands in, a caption
    // widened for its mnemonic too: a frame's line would cut it (時間　Font(T) in 表示).
    void everyControlLiesWholeInItsFrame_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("propaty") << QStringLiteral("propaty");
        QTest::newRow("ctrl") << QStringLiteral("ctrl");
    }
    void everyControlLiesWholeInItsFrame()
    {
        QFETCH(QString, window);
        fakes::TestEnvironment env;
        QWidget *dialog = nullptr;
        if (window == u"propaty") {
            ui::show<frm_propaty>();
            dialog = ui::loaded<frm_propaty>();
        } else {
            ui::show<frm_ctrl>();
            dialog = ui::loaded<frm_ctrl>();
        }
        for (const QWidget *w : dialog->findChildren<QWidget *>()) {
            const QWidget *room = w->parentWidget();
            if (!w->isVisible() || w->isWindow() || !room || !room->inherits("ui::Frame"))
                continue;
            // Inside the frame's line, a pixel wide (2 with Qt's own scaling).
            const int line = int(std::ceil(w->devicePixelRatioF()));
            QVERIFY2(room->rect().adjusted(line, 0, -line, -line).contains(w->geometry()),
                     qPrintable(w->objectName() + u' ' + w->metaObject()->className() + u' ' +
                                w->property("text").toString()));
        }
    }

    // The alarm window is never wider than its screen: a message too long for it wraps, and lies
    // whole inside the window.
    void theAlarmMessageFitsItsScreen_data()
    {
        QTest::addColumn<schedule::Alarm>("kind");
        QTest::addColumn<int>("titles"); // the long title so many times over
        QTest::newRow("alarm") << schedule::Alarm::Schedule1 << 1;
        QTest::newRow("warning") << schedule::Alarm::Warning1 << 1;
        QTest::newRow("warning, lines enough to reach 確認") << schedule::Alarm::Warning1 << 6;
    }
    void theAlarmMessageFitsItsScreen()
    {
        QFETCH(schedule::Alarm, kind);
        QFETCH(int, titles);
        fakes::TestEnvironment env;
        env.put(kStartUp, kTitle1, kLongTitle.repeated(titles));
        frm_stime &alarm = ui::form<frm_stime>();
        alarm.tell({kind, false, {QDate(1997, 2, 5), 12 * 3600, 0}, false, 3});
        ui::show<frm_stime>();
        env.processEvents(); // placed on its screen
        QVERIFY(alarm.lbl_1.text().contains(kLongTitle));
        const QRect screen = alarm.screen()->availableGeometry();
        QVERIFY2(alarm.frameGeometry().width() <= screen.width(),
                 qPrintable(QStringLiteral("%1 px on a screen of %2")
                                .arg(alarm.frameGeometry().width())
                                .arg(screen.width())));
        QVERIFY(screen.contains(alarm.frameGeometry()));
        QVERIFY(alarm.rect().contains(alarm.lbl_1.geometry()));
        QVERIFY(alarm.lbl_1.geometry().bottom() < alarm.Command1.geometry().top());
        QVERIFY(alarm.rect().contains(alarm.Command1.geometry()));
        QCOMPARE(alarm.lbl_1.lines().join(u'\r'), alarm.lbl_1.text());
        // No line longer than 30 ems of the message's 16.2 points, on any screen.
        QVERIFY(alarm.lbl_1.QWidget::width() <= ui::toPixels(30 * 16.2f * 20));
        // Where the screen has room (800 pixels at 96 DPI), the message keeps to its lines as composed,
        // and 確認 its place.
        if (alarm.devicePixelRatioF() == 1 && ui::logicalDpi() == 96 && titles == 1) {
            QCOMPARE(alarm.lbl_1.shownLines(), alarm.lbl_1.lines());
            QCOMPARE(alarm.Command1.top(), 2160.0f);
        }
        if (titles > 1)
            QVERIFY(alarm.Command1.top() > 2160);
    }
};

QTEST_MAIN(LabelsFitTest)
#include "tst_labelsfit.moc"
