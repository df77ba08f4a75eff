// What the tests of the schedules and of the alarm window share: a clock window on a fake clock
// that records its beeps, and what a reader is told and hears of an alarm window.
#pragma once

#include "clock/frm_clock.h"
#include "clock/frm_stime.h"
#include "fakes/accessibleevents.h"
#include "fakes/fakeclock.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"

#include <QAccessible>
#include <QTest>

namespace clocktests {

using namespace settings::keys;

inline const QDate kDay(1997, 2, 5);

// A clock window with fake services; records the alarm kind shown at each beep.
struct Fixture {
    fakes::TestEnvironment env;
    frm_Clock &clock = ui::form<frm_Clock>();
    QStringList raised;  // the alarm window's message at each beep
    QList<int> beepedAt; // the clock's second of the day at each beep

    Fixture()
    {
        env.fakes().beeper().onBeep = [this] {
            raised << ui::form<frm_stime>().lbl_2.text();
            beepedAt << env.clock().now().time;
        };
    }
    void at(int h, int m, int s)
    {
        env.clock().set(kDay, h, m, s);
        env.clock().fireTimers();
    }
    void put(QStringView key, const QString &value) { env.put(kStartUp, key, value); }
    fakes::FakeSecondTimer &timer() { return static_cast<fakes::FakeSecondTimer &>(*clock.tmr_tokei); }
    // The clock on the screen, then on it no more (iconified, unmapped).
    bool showThenHide()
    {
        ui::show<frm_Clock>();
        if (!QTest::qWaitForWindowExposed(&clock))
            return false;
        fakes::setExposed(clock, false);
        return true;
    }
    // The epoch second of today's h:m:s on the fake clock.
    qint64 epochAt(int h, int m, int s)
    {
        const desktop::LocalTime now = env.clock().now();
        return now.epochSecond - now.time + h * 3600 + m * 60 + s;
    }
    QString message() { return ui::loaded<frm_stime>() ? ui::loaded<frm_stime>()->lbl_1.text() : QString(); }
};

// The Alert events a reader got about alarm windows, one for each window that came up.
inline int alerts(const fakes::AccessibleEvents &recorder)
{
    int count = 0;
    for (const auto &e : recorder.ofType(QAccessible::Alert))
        count += qobject_cast<frm_stime *>(e.object.data()) != nullptr || !e.object;
    return count;
}

// The words of the alarm window that a reader speaks: its labels' names.
inline QStringList spokenWords(frm_stime *alarm)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(alarm);
    QStringList words;
    for (int i = 0; i < iface->childCount(); ++i)
        if (iface->child(i)->role() == QAccessible::StaticText)
            words << iface->child(i)->text(QAccessible::Name);
    return words;
}

} // namespace clocktests
