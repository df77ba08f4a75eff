// The clock's activation layout: where its controls go and how they look when it becomes active.
#include "clock/frm_clock.h"
#include "common/readings.h"
#include "common/twips.h"
#include "fakes/testenvironment.h"
#include "otherform.h"
#include "schedule/rows.h"
#include "settings/keys.h"
#include "ui/units.h"

#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace settings::keys;
using namespace Qt::StringLiterals;
using namespace clocktests;

namespace {

const QDate kDay(1997, 2, 5);

// Places read back in whole pixels: compare twips as the pixels they make.
#define QCOMPARE_PX(actual, expected) QCOMPARE(ui::toPixels(actual), ui::toPixels(expected))

QRectF twipsRect(const ui::Label &l)
{
    return {l.left(), l.top(), l.width(), l.height()};
}

// One property of the clock window or of one of its controls after the activation, by name
// ("lbl_day.left", "window.width", "lbl_1.fontName"); places and sizes in whole pixels.
template<class C> QVariant controlProperty(const C &control, QStringView property)
{
    if (property == u"left")
        return ui::toPixels(control.left());
    if (property == u"top")
        return ui::toPixels(control.top());
    if (property == u"width")
        return ui::toPixels(control.width());
    if (property == u"height")
        return ui::toPixels(control.height());
    if constexpr (std::is_same_v<C, ui::Label>) {
        if (property == u"fontName")
            return control.fontName();
        if (property == u"fontSize")
            return control.fontSize();
        if (property == u"fontBold")
            return control.fontBold();
        if (property == u"fontItalic")
            return control.fontItalic();
        if (property == u"text")
            return control.text();
        if (property == u"shown")
            return !control.isHidden();
    }
    return {};
}
QVariant propertyOf(const frm_Clock &c, const QString &target)
{
    const QString object = target.section(u'.', 0, 0);
    const QString property = target.section(u'.', 1);
    if (object == u"window")
        return controlProperty(c, property);
    if (object == u"shp_long" || object == u"shp_short")
        return controlProperty(object == u"shp_long" ? c.shp_long : c.shp_short, property);
    const QMap<QString, const ui::Label *> labels{
        {u"lbl_day"_s, &c.lbl_day}, {u"lbl_hour"_s, &c.lbl_hour}, {u"lbl_youbi"_s, &c.lbl_youbi},
        {u"lbl_1"_s, &c.lbl_1},     {u"lbl_2"_s, &c.lbl_2},       {u"lbl_3"_s, &c.lbl_3},
        {u"lbl_4"_s, &c.lbl_4}};
    const ui::Label *label = labels.value(object);
    return label ? controlProperty(*label, property) : QVariant();
}

} // namespace

class ActivationLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With nothing stored, the one table of defaults applies.
    void withNothingStoredTheDefaultsApply()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_Clock &c = *ui::loaded<frm_Clock>();
        const auto single = [](QStringView text) { return *common::readSingle(text); };
        // Offscreen windows have no frame: the outer size is the client size.
        QCOMPARE_PX(c.width(), single(kWidth.defaultValue));
        QCOMPARE_PX(c.height(), single(kHeight.defaultValue));
        QCOMPARE_PX(c.left(), single(kLeft.defaultValue));
        QCOMPARE_PX(c.top(), single(kTop.defaultValue));
        QCOMPARE(c.lbl_day.fontName(), kDateFace.defaultValue);
        QCOMPARE(c.lbl_day.fontSize(), single(kDateSize.defaultValue));
        QCOMPARE(c.lbl_hour.fontName(), kTimeFace.defaultValue);
        QCOMPARE(c.lbl_hour.fontSize(), single(kTimeSize.defaultValue));
        QCOMPARE(c.lbl_youbi.fontSize(), single(kWeekdaySize.defaultValue));
        QCOMPARE(QFontInfo(c.lbl_day.font()).family(), QStringLiteral("IPAMincho"));
        QCOMPARE_PX(c.lbl_day.left(), single(kDateLeft.defaultValue));
        QCOMPARE_PX(c.lbl_day.top(), single(kDateTop.defaultValue));
        QCOMPARE_PX(c.lbl_hour.left(), single(kTimeLeft.defaultValue));
        QCOMPARE_PX(c.lbl_hour.top(), single(kTimeTop.defaultValue));
        QCOMPARE_PX(c.lbl_youbi.left(), single(kWeekdayLeft.defaultValue));
        QCOMPARE_PX(c.lbl_youbi.top(), single(kWeekdayTop.defaultValue));
        for (const ui::Shape *bar : {&c.shp_long, &c.shp_short}) {
            QCOMPARE_PX(bar->left(), single(kGaugeLeft.defaultValue));
            QCOMPARE_PX(bar->top(), single(kGaugeTop.defaultValue));
            QCOMPARE(ui::toPixels(bar->height()), ui::toPixels(single(kGaugeHeight.defaultValue)));
        }
        QCOMPARE(ui::toPixels(c.shp_long.width()), ui::toPixels(single(kGaugeWidth.defaultValue)));
        QCOMPARE(c.lbl_1.text(), kTitle1.defaultValue.toString() + u" まで"_s);
        QCOMPARE(c.lbl_3.text(), kTitle2.defaultValue.toString() + u" まで"_s);

        // Each schedule label hangs from the auto-sized ones above it.
        QCOMPARE_PX(c.lbl_1.left(), 300);
        QCOMPARE_PX(c.lbl_1.top(), 1680);
        QCOMPARE(ui::toPixels(c.lbl_2.top()), ui::toPixels(c.lbl_1.top() + c.lbl_1.height() + 25));
        QCOMPARE(ui::toPixels(c.lbl_2.left()), ui::toPixels((c.lbl_1.left() + c.lbl_1.width()) / 4 * 3));
        QCOMPARE(ui::toPixels(c.lbl_3.left()), ui::toPixels(c.lbl_1.left() + 10));
        QCOMPARE(ui::toPixels(c.lbl_3.top()), ui::toPixels(c.lbl_2.top() + c.lbl_2.height() + 30));
        QCOMPARE(ui::toPixels(c.lbl_4.top()), ui::toPixels(c.lbl_3.top() + c.lbl_3.height() + 20));
        QCOMPARE(c.lbl_4.left(), c.lbl_2.left());
        QCOMPARE(c.lbl_1.fontName(), kScheduleFace.defaultValue);
        QCOMPARE(c.lbl_4.fontSize(), single(kScheduleSize.defaultValue));
        // The first tick came after the layout, before the window appeared.
        QCOMPARE(c.lbl_2.text(), QStringLiteral("03:45:00"));
    }

    // Each key the layout reads, stored with a value other than its default, reaches its
    // properties (the gauge's place and height both bars, the schedule font all four labels).
    void eachStoredKeyReachesItsProperties_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](QStringView section, QStringView key, const QString &value,
                            const QStringList &targets, const QVariant &expected) {
            QTest::addRow("%s %s", qPrintable(key.toString()), qPrintable(value))
                << section.toString() << key.toString() << value << targets << expected;
        };
        const auto px = [](float twips) { return QVariant(ui::toPixels(twips)); };
        const QString gothic = u"ＭＳ Ｐゴシック"_s;
        const QStringList scheduleLabels{"lbl_1", "lbl_2", "lbl_3", "lbl_4"};
        const auto each = [&](const QString &property) {
            QStringList out;
            for (const QString &l : scheduleLabels)
                out << l + u'.' + property;
            return out;
        };
        row(kPlace, kWidth, "4500", {"window.width"}, px(4500));
        row(kPlace, kHeight, "3600", {"window.height"}, px(3600));
        row(kPlace, kLeft, "1500", {"window.left"}, px(1500));
        row(kPlace, kTop, "1200", {"window.top"}, px(1200));
        row(kStartUp, kDateFace, gothic, {"lbl_day.fontName"}, gothic);
        row(kStartUp, kDateSize, "10.5", {"lbl_day.fontSize"}, 10.5f);
        row(kStartUp, kDateBold, "True", {"lbl_day.fontBold"}, true);
        row(kStartUp, kDateItalic, "true", {"lbl_day.fontItalic"}, true);
        row(kStartUp, kTimeFace, gothic, {"lbl_hour.fontName"}, gothic);
        row(kStartUp, kTimeSize, "16", {"lbl_hour.fontSize"}, 16.0f);
        row(kStartUp, kTimeBold, "1", {"lbl_hour.fontBold"}, true);
        row(kStartUp, kTimeItalic, "TRUE", {"lbl_hour.fontItalic"}, true);
        row(kParts, kDateLeft, "600", {"lbl_day.left"}, px(600));
        row(kParts, kDateTop, "150", {"lbl_day.top"}, px(150));
        row(kParts, kWeekdayLeft, "300", {"lbl_youbi.left"}, px(300));
        row(kParts, kWeekdayTop, "1200", {"lbl_youbi.top"}, px(1200));
        row(kParts, kTimeLeft, "450", {"lbl_hour.left"}, px(450));
        row(kParts, kTimeTop, "705", {"lbl_hour.top"}, px(705));
        row(kParts, kGaugeLeft, "495", {"shp_long.left", "shp_short.left"}, px(495));
        row(kParts, kGaugeTop, "1500", {"shp_long.top", "shp_short.top"}, px(1500));
        row(kParts, kGaugeWidth, "2010", {"shp_long.width"}, px(2010));
        row(kParts, kGaugeHeight, "240", {"shp_long.height", "shp_short.height"}, px(240));
        row(kParts, kWeekdaySize, "20", {"lbl_youbi.fontSize"}, 20.0f);
        row(kStartUp, kScheduleFace, gothic, each("fontName"), gothic);
        row(kStartUp, kScheduleSize, "9.5", each("fontSize"), 9.5f);
        row(kStartUp, kScheduleBold, "1", each("fontBold"), true);
        row(kStartUp, kScheduleItalic, "True", each("fontItalic"), true);
        row(kStartUp, kTitle1, "会議", {"lbl_1.text"}, u"会議 まで"_s);
        row(kStartUp, kTitle1, "", {"lbl_1.text"}, u" まで"_s);
        row(kStartUp, kTitle2, "帰宅", {"lbl_3.text"}, u"帰宅 まで"_s);
        row(kStartUp, kUse1, "0", {"lbl_1.shown", "lbl_2.shown"}, false);
        row(kStartUp, kUse1, "2", {"lbl_1.shown", "lbl_2.shown"}, true); // not 0 shows the row
        row(kStartUp, kUse2, "0", {"lbl_3.shown", "lbl_4.shown"}, false);
    }
    void eachStoredKeyReachesItsProperties()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, targets);
        QFETCH(QVariant, expected);
        fakes::TestEnvironment env;
        env.put(section, key, value);
        ui::show<frm_Clock>();
        const frm_Clock &c = *ui::loaded<frm_Clock>();
        for (const QString &target : targets) {
            const QVariant actual = propertyOf(c, target);
            QVERIFY2(actual.isValid(), qPrintable(target));
            QCOMPARE(actual, expected);
        }
    }

    void anUnreadableValueLeavesThatPropertyAsItWas()
    {
        fakes::TestEnvironment env;
        env.put(kPlace, kWidth, QStringLiteral("wide"));
        env.put(kStartUp, kDateSize, QStringLiteral("big"));
        env.put(kStartUp, kDateFace, QStringLiteral("存在しない書体"));
        env.put(kParts, kDateTop, QStringLiteral("1e3"));
        env.put(kStartUp, kUse1, QStringLiteral("yes"));
        frm_Clock &c = ui::form<frm_Clock>();
        const float designWidth = c.width();
        ui::show<frm_Clock>();
        QCOMPARE(c.width(), designWidth);
        QCOMPARE_PX(c.height(), 3240);
        QCOMPARE(c.lbl_day.fontSize(), 12.0f); // the design size stays
        QCOMPARE_PX(c.lbl_day.top(), 72);
        QVERIFY(!c.lbl_1.isHidden());
        // A face that is not installed still draws Japanese.
        QVERIFY(QFontMetrics(c.lbl_day.font()).inFontUcs4(U'年'));
    }

    // A place or size edited by hand far beyond any screen (a slip of the keyboard) still brings
    // the clock onto the screen, and puts no label past what pixel arithmetic can hold.
    void aPlaceFarBeyondAnyScreenStaysWithinReach_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("左端 far to the left") << kLeft.toString() << u"-32212254000"_s;
        QTest::newRow("上端 far below") << kTop.toString() << u"1"_s + QString(30, u'0');
        QTest::newRow("横サイズ vast") << kWidth.toString() << u"99999999999"_s;
    }
    void aPlaceFarBeyondAnyScreenStaysWithinReach()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        fakes::TestEnvironment env;
        env.put(kPlace, key, value);
        env.put(kParts, kDateLeft, value);
        ui::show<frm_Clock>();
        env.processEvents();
        const frm_Clock &c = *ui::loaded<frm_Clock>();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(c.frameGeometry().topLeft()), qPrintable(value));
        QVERIFY(std::abs(c.lbl_day.QWidget::x()) <= ui::toPixels(float(common::kMaxTwips)));
    }

    // A schedule not in use, or that rings on no day of the week, shows no row.
    void aScheduleNotInUseIsHiddenAndTheOtherKeepsItsPlace()
    {
        QRectF row2[3];
        const struct {
            const char *use, *days;
            bool shown;
        } firsts[] = {{"1", "月火水木金", true}, {"0", "月火水木金", false}, {"1", "", false}};
        for (int i = 0; i < 3; ++i) {
            fakes::TestEnvironment env;
            env.put(kStartUp, kUse1, QString::fromUtf8(firsts[i].use));
            env.put(kStartUp, kDays1, QString::fromUtf8(firsts[i].days));
            ui::show<frm_Clock>();
            frm_Clock &c = *ui::loaded<frm_Clock>();
            QCOMPARE(c.lbl_1.isHidden(), !firsts[i].shown);
            QCOMPARE(c.lbl_2.isHidden(), !firsts[i].shown);
            QVERIFY(!c.lbl_3.isHidden() && !c.lbl_4.isHidden());
            row2[i] = twipsRect(c.lbl_4);
        }
        QCOMPARE(row2[1], row2[0]);
        QCOMPARE(row2[2], row2[0]);
    }

    // A schedule that rests on some days counts down to a day that may be days away: the window
    // has room for three digits of hours before they come, with no activation in between.
    void aCountdownDaysAwayStaysWhole()
    {
        fakes::TestEnvironment env;
        env.put(kStartUp, kScheduleSize, QStringLiteral("36"));
        env.put(kStartUp, kTitle2, QStringLiteral("帰り")); // the countdowns, not the titles, set the width
        env.put(kStartUp, kDays1, QStringLiteral("月火水木金"));
        env.put(kStartUp, kHolidaysOff1, QStringLiteral("1"));
        env.clock().set(QDate(2026, 5, 1), 23, 59, 59); // the Friday before Golden Week
        ui::show<frm_Clock>();
        frm_Clock &c = *ui::loaded<frm_Clock>();
        env.processEvents();
        QCOMPARE(c.lbl_2.text(), QStringLiteral("11:14:59"));
        env.clock().tick();
        QCOMPARE(c.lbl_2.text(), QStringLiteral("132:45:00")); // to Thursday's 12:45
        QCOMPARE(c.lbl_1.text(), QStringLiteral("昼食 まで"));
        for (const ui::Label *l : {&c.lbl_1, &c.lbl_2, &c.lbl_3, &c.lbl_4})
            QVERIFY2(c.rect().contains(l->geometry()), qPrintable(l->text()));
    }

    // Narrowed by hand, the window cuts its titles before its countdowns; a title the tick writes
    // anew is cut the same way, and the window widened again shows the rows as laid out.
    void aNarrowedWindowCutsItsTitlesNotItsCountdowns()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_Clock &c = *ui::loaded<frm_Clock>();
        env.processEvents();
        const QSize laidOut = c.size();
        const QPoint countdownLaidOut = c.lbl_2.pos();
        c.resize(130, laidOut.height());
        env.processEvents();
        for (const ui::Label *l : {&c.lbl_1, &c.lbl_2, &c.lbl_3, &c.lbl_4})
            QVERIFY2(c.rect().contains(l->geometry()), qPrintable(l->text()));
        QCOMPARE(c.lbl_3.lines(), QStringList{kTitle2.defaultValue.toString() + u" まで"_s});
        QVERIFY2(c.lbl_3.shownLines().front().endsWith(u"… まで"_s),
                 qPrintable(c.lbl_3.shownLines().front()));
        env.clock().set(kDay, 17, 0, 0);
        env.clock().fireTimers();
        QCOMPARE(c.lbl_3.text(), kTitle2.defaultValue.toString() + u" から"_s);
        QVERIFY(c.lbl_3.shownLines().front().endsWith(u"… から"_s));
        c.resize(laidOut);
        env.processEvents();
        QCOMPARE(c.lbl_3.shownLines(), c.lbl_3.lines());
        QCOMPARE(c.lbl_2.pos(), countdownLaidOut);
    }

    // The window makes room for the room titles in both forms, " から" the wider one in a face
    // of proportional kana: neither title is cut when its schedule's time comes.
    void theTitlesHaveRoomInBothForms_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("size");
        QTest::newRow("ＭＳ Ｐゴシック 36") << "ＭＳ Ｐゴシック"
                                            << "36";
        QTest::newRow("ＭＳ Ｐ明朝 36") << "ＭＳ Ｐ明朝"
                                        << "36";
    }
    void theTitlesHaveRoomInBothForms()
    {
        QFETCH(QString, face);
        QFETCH(QString, size);
        fakes::TestEnvironment env;
        env.put(kStartUp, kScheduleFace, face);
        env.put(kStartUp, kScheduleSize, size);
        env.put(kStartUp, kTitle2, schedule::kRoomTitle2.toString()); // the titles the rows make room for
        env.clock().set(kDay, 9, 0, 0);
        ui::show<frm_Clock>();
        frm_Clock &c = *ui::loaded<frm_Clock>();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        env.processEvents();
        for (const int time : {9 * 3600, 17 * 3600}) {
            env.clock().set(kDay, time);
            env.clock().fireTimers();
            env.processEvents();
            for (const ui::Label *title : {&c.lbl_1, &c.lbl_3})
                QCOMPARE(title->shownLines(), title->lines());
        }
        QVERIFY(c.lbl_3.text().endsWith(u" から"_s));
    }

    // An activation (確認, a restore from the task bar) writes each title in the form its
    // countdown has at that second, as the tick does: no " まで" over a passed schedule until the
    // next tick.
    void anActivationWritesTheTitlesInTheFormOfTheirCountdowns_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("title1");
        QTest::addColumn<QString>("title2");
        QTest::newRow("the morning: both to come") << 9 * 3600 << "昼食 まで"
                                                   << "授業の終わり まで";
        QTest::newRow("13:00: schedule 1 passed") << 13 * 3600 << "昼食 から"
                                                  << "授業の終わり まで";
        QTest::newRow("in the very second of schedule 2") << 16 * 3600 + 20 * 60 << "昼食 から"
                                                          << "授業の終わり から";
        QTest::newRow("nine seconds past midnight") << 9 << "昼食 まで"
                                                    << "授業の終わり まで";
    }
    void anActivationWritesTheTitlesInTheFormOfTheirCountdowns()
    {
        QFETCH(int, time);
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_Clock &c = *ui::loaded<frm_Clock>();
        showOther();
        env.clock().set(kDay.addDays(-1), 23, 59, 59); // the last tick: both passed
        env.clock().fireTimers();
        env.clock().set(kDay, time); // no tick yet at that second
        activateByUser(&c);
        QTEST(c.lbl_1.text(), "title1");
        QTEST(c.lbl_3.text(), "title2");
    }

    void aMovedWindowReturnsAtTheNextActivationButNotFromAnotherProgram()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_Clock &c = *ui::loaded<frm_Clock>();
        showOther();
        activateByUser(&c);
        c.QWidget::move(40, 50);                // the user moves it
        QApplication::setActiveWindow(nullptr); // to another program and back
        QApplication::setActiveWindow(&c);
        QCOMPARE(c.QWidget::pos(), QPoint(40, 50));
        activateByUser(ui::loaded<OtherForm>());
        activateByUser(&c);
        QCOMPARE_PX(c.left(), 3144);
        QCOMPARE_PX(c.top(), 2508);
    }
};

QTEST_MAIN(ActivationLayoutTest)
#include "tst_activationlayout.moc"
