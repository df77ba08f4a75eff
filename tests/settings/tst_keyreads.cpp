// Reads by key: each key once in the table with a default its own range holds, numbers beyond a
// range read as its nearer end, and each value used otherwise told once.
#include "settings/keys.h"
#include "settings/reads.h"
#include "settings/settingsstore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace settings::keys;
using settings::Key;

Q_DECLARE_METATYPE(const settings::Key *)

namespace {

// A store in a temporary folder as the default store, for as long as it lives.
struct TemporaryStore {
    QTemporaryDir dir;
    TemporaryStore()
    {
        settings::setDefaultStore(
            std::make_unique<settings::Store>(settings::Store::atPath(dir.filePath(u"Tavrin.ini"_s))));
    }
    ~TemporaryStore() { settings::setDefaultStore(nullptr); }
    void put(const Key &key, const QString &value)
    {
        QVERIFY(settings::defaultStore().write(key.section, key.name, value));
    }
};

} // namespace

class KeyReadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A second line for one stored name would give it two defaults; a default beyond its own range
    // would be told to every new user as a value out of range.
    void eachKeyIsOneDescriptorWhoseDefaultItsRangeHolds()
    {
        QStringList names;
        for (const Key *key : kAll) {
            const QString name = (key->section.toString() + u'/' + key->name.toString()).toCaseFolded();
            QVERIFY2(!names.contains(name), qPrintable(name));
            names << name;
            QVERIFY2(!settings::heldToRange(*key, key->defaultValue), qPrintable(name));
        }
    }

    void aNumberBeyondItsRangeReadsAsTheNearerEnd_data()
    {
        QTest::addColumn<const Key *>("key");
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<QString>("read");
        QTest::newRow("place below 0") << &kDateLeft << u"-99999"_s << u"0"_s;
        QTest::newRow("place at 0") << &kDateLeft << u"0"_s << u"0"_s;
        QTest::newRow("place at the top end") << &kTimeTop << u"115200"_s << u"115200"_s;
        QTest::newRow("place past it") << &kTimeTop << u"115200.5"_s << u"115200"_s;
        QTest::newRow("gauge as tall as a screen") << &kGaugeHeight << u"999999999"_s << u"1440"_s;
        QTest::newRow("weekday past the size bar, within a byte") << &kWeekdaySize << u"100"_s << u"100"_s;
        QTest::newRow("weekday past 255") << &kWeekdaySize << u"100000"_s << u"255"_s;
        QTest::newRow("weekday below 1 point") << &kWeekdaySize << u"0.5"_s << u"1"_s;
        QTest::newRow("time font at 255") << &kTimeSize << u"255"_s << u"255"_s;
        QTest::newRow("date font past 255") << &kDateSize << u"255.25"_s << u"255"_s;
        QTest::newRow("schedule font of 0") << &kScheduleSize << u"0"_s << u"1"_s;
        // Texts the readers do not take for numbers stay theirs to leave their property as it is.
        QTest::newRow("spaces around, within") << &kDateLeft << u" 7 "_s << u" 7 "_s;
        QTest::newRow("exponent") << &kDateLeft << u"1e9"_s << u"1e9"_s;
        QTest::newRow("empty") << &kWeekdaySize << QString(u""_s) << QString(u""_s);
        QTest::newRow("absent: the default") << &kGaugeWidth << QString() << u"2604"_s;
        QTest::newRow("no range: as stored") << &kGaugeColour << u"99999999999"_s << u"99999999999"_s;
        QTest::newRow("the screen's: as stored") << &kWidth << u"99999999"_s << u"99999999"_s;
    }
    void aNumberBeyondItsRangeReadsAsTheNearerEnd()
    {
        QFETCH(const Key *, key);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        TemporaryStore store;
        if (!stored.isNull())
            store.put(*key, stored);
        QCOMPARE(settings::read(*key), read);
        const std::optional<QString> notice = settings::takeOutOfRangeNotice();
        QCOMPARE(notice.has_value(), read != stored && !stored.isNull());
        // The file keeps what it holds: reading changes nothing in it.
        if (!stored.isNull())
            QCOMPARE(settings::defaultStore().read(key->section, key->name, {}), stored);
    }

    // One notice names each value once, with the file, the value used and why; reading the value
    // again tells nothing more, a value changed in the file is told anew, and a value bounded
    // further by the screen after its range is one line with what is used in the end.
    void eachValueUsedOtherwiseIsToldOnce()
    {
        TemporaryStore store;
        store.put(kDateLeft, u"-99999"_s);
        store.put(kWeekdaySize, u"100000"_s);
        store.put(kDateTop, u"99999"_s);
        store.put(kWidth, u"99999999"_s);
        for (int i = 0; i < 2; ++i) {
            settings::read(kDateLeft);
            settings::read(kWeekdaySize);
            settings::read(kDateTop);
        }
        settings::noteOutOfRange(kDateTop, u"11325"_s, settings::Bound::Window);
        settings::noteOutOfRange(kWidth, u"19200"_s, settings::Bound::Screen);
        const std::optional<QString> notice = settings::takeOutOfRangeNotice();
        QVERIFY(notice);
        const QStringList lines = notice->split(u'\n');
        QVERIFY2(lines[0].contains(settings::defaultStore().filePath()), qPrintable(lines[0]));
        QCOMPARE(lines.mid(1),
                 (QStringList{u"[部品] DLeft=-99999 → 0（使える範囲は 0 から 115200）"_s,
                              u"[部品] 曜日FSize=100000 → 255（使える範囲は 1 から 255）"_s,
                              u"[部品] DTop=99999 → 11325（画面に収まるウィンドウの中まで）"_s,
                              u"[位置] 横サイズ=99999999 → 19200（画面の作業領域の大きさまで）"_s}));

        settings::read(kDateLeft);
        settings::noteOutOfRange(kDateTop, u"11325"_s, settings::Bound::Window);
        QCOMPARE(settings::takeOutOfRangeNotice(), std::nullopt);

        store.put(kDateLeft, u"-5"_s);
        settings::read(kDateLeft);
        const std::optional<QString> again = settings::takeOutOfRangeNotice();
        QVERIFY(again);
        QCOMPARE(again->split(u'\n').mid(1),
                 QStringList{u"[部品] DLeft=-5 → 0（使える範囲は 0 から 115200）"_s});
    }

    // A value noted for a store that is gone is not told of the store that took its place.
    void aValueOfAnotherFileIsNotTold()
    {
        {
            TemporaryStore first;
            first.put(kDateLeft, u"-1"_s);
            settings::read(kDateLeft);
        }
        TemporaryStore second;
        QCOMPARE(settings::takeOutOfRangeNotice(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(KeyReadsTest)
#include "tst_keyreads.moc"
