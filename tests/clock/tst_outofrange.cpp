// Hand-edited values beyond what the screen and the dialogs allow, on a screen of 1280 × 800: the
// clock comes up whole with its date, time and weekday in sight, says once which values it used
// otherwise, and leaves the file as it was written.
#include "clock/frm_clock.h"
#include "common/readings.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"
#include "ui/units.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using settings::Key;

namespace {

// Another window of the program, to switch to and from.
class OtherForm final : public ui::Form {
public:
    OtherForm() { setGeometryTwips(6000, 6000, 3000, 2000); }
};

const Key *keyNamed(QStringView name)
{
    for (const Key *key : settings::keys::kAll)
        if (key->name == name)
            return key;
    qFatal("no such key in a test row: %s", qPrintable(name.toString()));
}

QList<fakes::FakeMessageBox::Call> notices(fakes::TestEnvironment &env)
{
    QList<fakes::FakeMessageBox::Call> out;
    for (const auto &call : env.fakes().messageBox().calls)
        if (call.kind == fakes::FakeMessageBox::Call::Notice)
            out << call;
    return out;
}

} // namespace

class OutOfRangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (screen.size() != QSize(1280, 800) || ui::logicalDpi() != 96)
            QSKIP("needs the screen of 1280 × 800 at 96 DPI that CTest gives it");
    }

    // Each row: the values written by hand ("key=value;…"), and the start of the line the notice
    // gives each value used otherwise ("key=value → used"; none: nothing told).
    void theClockComesUpWholeAndTellsOnce_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("the five of a slip of the keyboard")
            << u"横サイズ=99999999;縦サイズ=1000000;DLeft=-99999;曜日FSize=100000;GHigh=999999999"_s
            << QStringList{u"[位置] 横サイズ=99999999 → 19200（"_s, u"[位置] 縦サイズ=1000000 → 12000（"_s,
                           u"[部品] DLeft=-99999 → 0（"_s, u"[部品] 曜日FSize=100000 → 255（"_s,
                           u"[部品] GHigh=999999999 → 1440（"_s};
        QTest::newRow("位置の保存 of that window")
            << u"縦サイズ=491880;上端=-33825"_s << QStringList{u"[位置] 縦サイズ=491880 → 12000（"_s};
        QTest::newRow("as wide as the screen") << u"横サイズ=19200;縦サイズ=12000"_s << QStringList();
        QTest::newRow("a pixel wider")
            << u"横サイズ=19215"_s << QStringList{u"[位置] 横サイズ=19215 → 19200（"_s};
        QTest::newRow("places at 0") << u"DLeft=0;DTop=0;HLeft=0;HTop=0"_s << QStringList();
        QTest::newRow("a place below 0") << u"HTop=-1"_s << QStringList{u"[部品] HTop=-1 → 0（"_s};
        // Within the range, beyond the room the screen leaves the window: moved back inside.
        QTest::newRow("a place at the range's end")
            << u"DTop=115200"_s << QStringList{u"[部品] DTop=115200 → {lbl_day.top}（"_s};
        QTest::newRow("a place past both")
            << u"HLeft=99999"_s << QStringList{u"[部品] HLeft=99999 → {lbl_hour.left}（"_s};
        QTest::newRow("one beyond its range, one beyond the room")
            << u"DLeft=-99999;STop=14000"_s
            << QStringList{u"[部品] DLeft=-99999 → 0（"_s, u"[部品] STop=14000 → {lbl_youbi.top}（"_s};
        QTest::newRow("fonts at 72 points") << u"Dfsize=72;hfsize=72;予定fsize=72"_s << QStringList();
        QTest::newRow("fonts past 255 points")
            << u"予定fsize=256;曜日FSize=300"_s
            << QStringList{u"[Start_up] 予定fsize=256 → 255（"_s, u"[部品] 曜日FSize=300 → 255（"_s};
        QTest::newRow("a font of 0 points") << u"Dfsize=0"_s << QStringList{u"[Start_up] Dfsize=0 → 1（"_s};
        QTest::newRow("the weekday at 60, past the size bar") << u"曜日FSize=60"_s << QStringList();
        QTest::newRow("the weekday at 256")
            << u"曜日FSize=256"_s << QStringList{u"[部品] 曜日FSize=256 → 255（"_s};
        QTest::newRow("days in a word: every day")
            << u"曜日1=平日;曜日2=月水金"_s << QStringList{u"[Start_up] 曜日1=平日 → 日月火水木金土（"_s};
        QTest::newRow("the gauge past the room")
            << u"GWide=99999;GHigh=1441"_s
            << QStringList{u"[部品] GWide=99999 → {shp_long.width}（"_s, u"[部品] GHigh=1441 → 1440（"_s};
    }
    void theClockComesUpWholeAndTellsOnce()
    {
        QFETCH(QString, written);
        QFETCH(QStringList, told);
        fakes::TestEnvironment env;
        const QStringList values = written.split(u';');
        for (const QString &value : values) {
            const qsizetype eq = value.indexOf(u'=');
            env.put(*keyNamed(QStringView(value).left(eq)), value.mid(eq + 1));
        }
        ui::show<frm_Clock>();
        env.processEvents();
        frm_Clock &c = *ui::loaded<frm_Clock>();

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(c.frameGeometry()), qPrintable(written));
        for (const ui::Label *l : {&c.lbl_day, &c.lbl_hour, &c.lbl_youbi}) {
            QVERIFY2(!l->isHidden() && !l->geometry().isEmpty(), qPrintable(l->text()));
            QVERIFY2(c.rect().contains(l->geometry()), qPrintable(l->text()));
        }
        QVERIFY(c.lbl_youbi.fontSize() >= 1 && c.lbl_youbi.fontSize() <= 255);
        QVERIFY(c.rect().contains(c.shp_long.geometry()));

        // Another activation and further seconds read the values again, and tell nothing more.
        ui::show<OtherForm>();
        env.processEvents();
        c.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &c);
        env.clock().tick();
        env.processEvents();
        const auto calls = notices(env);
        QCOMPARE(calls.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty()) {
            const QStringList lines = calls[0].text.split(u'\n');
            QVERIFY2(lines[0].contains(env.storePath()), qPrintable(lines[0]));
            QCOMPARE(lines.size(), told.size() + 1);
            // Where a label was moved back, the line gives the place it stands at.
            const QMap<QString, QString> where{
                {u"{lbl_day.top}"_s, common::numberText(c.lbl_day.top())},
                {u"{lbl_hour.left}"_s, common::numberText(c.lbl_hour.left())},
                {u"{lbl_youbi.top}"_s, common::numberText(c.lbl_youbi.top())},
                {u"{shp_long.width}"_s, common::numberText(c.shp_long.width())},
                {u"{shp_long.height}"_s, common::numberText(c.shp_long.height())}};
            for (QString line : told) {
                for (auto w = where.begin(); w != where.end(); ++w)
                    line.replace(w.key(), w.value());
                QVERIFY2(lines.filter(line).size() == 1, qPrintable(line + u"\n"_s + calls[0].text));
            }
        }
        // The file keeps what was written until a save changes it.
        const QString file = QString::fromUtf8(env.storeBytes());
        for (const QString &value : values)
            QVERIFY2(file.contains(value), qPrintable(value));
    }
};

QTEST_MAIN(OutOfRangeTest)
#include "tst_outofrange.moc"
