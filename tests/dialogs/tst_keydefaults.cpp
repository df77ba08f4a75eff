// Every reader takes its default from the one table of keys: the clock (its tick and its layout),
// the alarm window and both dialogs show with a key absent just what they show with the key
// holding its default.
#include "clock/frm_clock.h"
#include "clock/frm_stime.h"
#include "dialogs/frm_ctrl.h"
#include "dialogs/frm_propaty.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"

#include <QTest>

using namespace Qt::StringLiterals;
using settings::Key;

Q_DECLARE_METATYPE(const settings::Key *)

namespace {

// What a window shows: each of its controls' kind, place, size, visibility, font, colours and
// texts or values, in the order the window made them.
QStringList shownBy(const QWidget &window)
{
    QStringList shown;
    QList<const QWidget *> widgets{&window};
    for (const QWidget *child : window.findChildren<QWidget *>())
        widgets << child;
    for (const QWidget *w : std::as_const(widgets)) {
        const QRect g = w == &window ? w->frameGeometry() : w->geometry();
        QString line = QStringLiteral("%1 %2,%3 %4x%5 %6 %7 %8/%9")
                           .arg(QString::fromLatin1(w->metaObject()->className()))
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(w->isHidden() ? u"hidden"_s : u"shown"_s, w->font().toString(),
                                w->palette().color(w->backgroundRole()).name(),
                                w->palette().color(w->foregroundRole()).name());
        if (const auto *label = qobject_cast<const ui::Label *>(w))
            line += u" text="_s + label->text();
        for (const char *property : {"text", "currentText", "checked", "value"})
            if (const QVariant v = w->property(property); v.isValid())
                line += u' ' + QString::fromLatin1(property) + u'=' + v.toString();
        shown << line;
    }
    return shown;
}

// The clock at a schedule's default time, with the alarm window it raises, then both dialogs;
// `stored`, when given, holds its default text in the file.
QStringList shownWith(const Key *stored)
{
    fakes::TestEnvironment env;
    if (stored)
        env.put(*stored, stored->defaultValue.toString());
    env.clock().set(QDate(1997, 2, 5), 12, 44, 59);
    ui::show<frm_Clock>();
    env.processEvents();
    env.clock().tick(); // 12:45:00, schedule 1's default time: the alarm window comes
    env.processEvents();
    QStringList shown = shownBy(*ui::loaded<frm_Clock>());
    if (const frm_stime *alarm = ui::loaded<frm_stime>())
        shown << shownBy(*alarm);
    ui::show<frm_propaty>();
    ui::show<frm_ctrl>();
    env.processEvents();
    return shown << shownBy(*ui::loaded<frm_propaty>()) << shownBy(*ui::loaded<frm_ctrl>());
}

} // namespace

class KeyDefaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_absent = shownWith(nullptr); }

    void aKeyAbsentReadsAsItsDefault_data()
    {
        QTest::addColumn<const Key *>("key");
        for (const Key *key : settings::keys::kAll)
            QTest::addRow("%s/%s", qPrintable(key->section.toString()), qPrintable(key->name.toString()))
                << key;
    }
    void aKeyAbsentReadsAsItsDefault()
    {
        QFETCH(const Key *, key);
        QVERIFY(m_absent.size() > 100); // the clock, the alarm window and both dialogs
        const QStringList stored = shownWith(key);
        QCOMPARE(stored.size(), m_absent.size());
        for (qsizetype i = 0; i < stored.size(); ++i)
            QCOMPARE(stored[i], m_absent[i]);
    }

private:
    QStringList m_absent;
};

QTEST_MAIN(KeyDefaultsTest)
#include "tst_keydefaults.moc"
