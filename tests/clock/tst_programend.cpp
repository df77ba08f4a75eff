// The program's end right after an OK: 終了 and the signals wait for the save, and tell when it fails.
#include "clock/frm_clock.h"
#include "clock/programend.h"
#include "dialogs/frm_propaty.h"
#include "fakes/syscallfaults.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>

using namespace settings::keys;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

enum class Fate { Lands, Fails, OutlastsTheWait };

// How the OK's save fares: it waits in its sync until the end waits for it, then goes on as told.
std::atomic<bool> g_endBegan;
std::atomic<bool> g_diskBack;
std::atomic<int> g_syncs;
Fate g_fate;

int syncAsTold(int fd)
{
    ++g_syncs;
    g_endBegan.wait(false);
    if (g_fate == Fate::OutlastsTheWait)
        g_diskBack.wait(false);
    if (g_fate == Fate::Fails)
        return errno = EIO, -1;
    return settings::sys::system().fdatasync(fd);
}

void letGo(std::atomic<bool> &flag)
{
    flag = true;
    flag.notify_all();
}

} // namespace

class ProgramEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theLastOkLandsOrIsTold_data()
    {
        QTest::addColumn<int>("signal"); // 0: 終了 in the clock's menu
        QTest::addColumn<Fate>("fate");
        QTest::newRow("終了, the save lands") << 0 << Fate::Lands;
        QTest::newRow("SIGTERM, the save lands") << SIGTERM << Fate::Lands;
        QTest::newRow("SIGHUP, the save lands") << SIGHUP << Fate::Lands;
        QTest::newRow("SIGINT, the save lands") << SIGINT << Fate::Lands;
        QTest::newRow("終了, the save fails") << 0 << Fate::Fails;
        QTest::newRow("SIGTERM, the save fails") << SIGTERM << Fate::Fails;
        QTest::newRow("終了, the save outlasts the wait") << 0 << Fate::OutlastsTheWait;
    }
    // An OK in プロパティ whose save is still under way when the program is told to end: the
    // windows go at once, and the end waits for the save; one that fails, or takes longer than the
    // end waits, is told on standard error and in a box, since no window is left to tell it.
    void theLastOkLandsOrIsTold()
    {
        QFETCH(int, signal);
        QFETCH(Fate, fate);
        fakes::TestEnvironment env;
        g_endBegan = g_diskBack = false;
        g_syncs = 0;
        g_fate = fate;
        const fakes::ReplacedCall sync(&settings::sys::Table::fdatasync, syncAsTold);
        // However the test ends, the save's thread goes on.
        struct LetGo {
            ~LetGo() { letGo(g_endBegan), letGo(g_diskBack); }
        } release;
        ProgramEnd end(env.program(), fate == Fate::OutlastsTheWait ? 100ms : 30s);
        QSignalSpy ended(&env.program(), &ui::Program::ended);
        ui::show<frm_Clock>();
        ui::show<frm_propaty>();
        frm_propaty &d = *ui::loaded<frm_propaty>();
        d.chk_sc1txt.setText(u"会議"_s);

        d.Command1.click();
        QTRY_COMPARE_WITH_TIMEOUT(g_syncs.load(), 1, 30000); // the save waits in its sync
        if (signal)
            QCOMPARE(::raise(signal), 0); // the test goes on: the signal is the program's event
        else
            ui::loaded<frm_Clock>()->menu_end.trigger();
        QTRY_COMPARE(ended.count(), 1);
        // Gone from the screen; as in the program, the end comes before they are destroyed.
        QVERIFY(!ui::loaded<frm_Clock>() && !ui::loaded<frm_propaty>());
        QCOMPARE(end.endSignal(), signal);

        const QString file = env.storePath();
        if (fate == Fate::Fails)
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(u"^ソミラ: 終了する前に、設定を保存できませんでした。\n"_s +
                                                 u"設定ファイル .*Tavrin.ini を保存できません: "_s +
                                                 u"ディスクの読み書きに失敗しました（.+）$"_s));
        if (fate == Fate::OutlastsTheWait)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"^ソミラ: 設定の保存が 1 秒たっても終わらないため"_s));
        letGo(g_endBegan);
        const ProgramEnd::Saves saves = end.finishSaves();
        const auto &told = env.fakes().messageBox().calls;
        switch (fate) {
        case Fate::Lands:
            QCOMPARE(saves, ProgramEnd::Saves::Landed);
            QCOMPARE(settings::Store::atPath(file).read(kStartUp, kTitle1, {}), u"会議"_s);
            QVERIFY(told.isEmpty());
            return;
        case Fate::Fails:
            QCOMPARE(saves, ProgramEnd::Saves::Failed);
            QCOMPARE(settings::Store::atPath(file).read(kStartUp, kTitle1, u"<absent>"_s), u"<absent>"_s);
            QCOMPARE(told.size(), 1);
            QCOMPARE(told[0].title, u"ソミラ"_s);
            QVERIFY2(
                told[0].text.contains(u"ディスクの読み書きに失敗しました（"_s + qt_error_string(EIO) + u'）'),
                qPrintable(told[0].text));
            return;
        case Fate::OutlastsTheWait:
            QCOMPARE(saves, ProgramEnd::Saves::Unfinished);
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].text.contains(u"待たずに終了します"_s) && told[0].text.contains(file),
                     qPrintable(told[0].text));
            // The save goes on, and lands once the disk answers.
            letGo(g_diskBack);
            QVERIFY(settings::defaultStore().finishSaves(30s));
            QCOMPARE(settings::Store::atPath(file).read(kStartUp, kTitle1, {}), u"会議"_s);
            return;
        }
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramEndTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programend.moc"
