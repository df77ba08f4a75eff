// One tick of the clock window against a fake clock and a filled store: timed with Google Benchmark,
// or run a fixed number of times for callgrind to count its instructions.
//   tickbench [benchmark flags]         time the tick (handler only, and handler plus repaint)
//   tickbench --ticks N                 N ticks with repaint, counted only under callgrind
//   tickbench --fill-store FILE         writes the same filled store to FILE, for the real program
//   tickbench --set NAME=VALUE ...      with a key of the filled store set otherwise (use2=0: row 2 off),
//                                       for each of the above
#include "clock/frm_clock.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using namespace settings::keys;

namespace {

using Overrides = std::vector<std::pair<const settings::Key *, QString>>;

// Every key the program stores, with the values a user who saved the properties once would have,
// then `overrides`.
void fillStore(settings::Store &store, const Overrides &overrides)
{
    struct Entry {
        QStringView section, key, value;
    };
    const Entry entries[] = {
        {kPlace, kWidth, u"3072"},
        {kPlace, kHeight, u"3240"},
        {kPlace, kLeft, u"3144"},
        {kPlace, kTop, u"2508"},
        {kStartUp, kColour, u"1"},
        {kStartUp, kLanguage, u"0"},
        {kStartUp, kHourMode, u"0"},
        {kStartUp, kUse1, u"1"},
        {kStartUp, kUse2, u"1"},
        {kStartUp, kTitle1, u"昼食"},
        {kStartUp, kTitle2, u"学校の終わり"},
        {kStartUp, kHour1, u"12"},
        {kStartUp, kMinute1, u"45"},
        {kStartUp, kLead1, u"3"},
        {kStartUp, kHour2, u"16"},
        {kStartUp, kMinute2, u"20"},
        {kStartUp, kLead2, u"3"},
        {kStartUp, kWarn1, u"1"},
        {kStartUp, kWarn2, u"1"},
        {kStartUp, kDays1, u"日月火水木金土"},
        {kStartUp, kHolidaysOff1, u"0"},
        {kStartUp, kDays2, u"日月火水木金土"},
        {kStartUp, kHolidaysOff2, u"0"},
        {kStartUp, kDateFace, u"ＭＳ 明朝"},
        {kStartUp, kDateSize, u"15"},
        {kStartUp, kDateBold, u"False"},
        {kStartUp, kDateItalic, u"False"},
        {kStartUp, kTimeFace, u"ＭＳ 明朝"},
        {kStartUp, kTimeSize, u"12"},
        {kStartUp, kTimeBold, u"False"},
        {kStartUp, kTimeItalic, u"False"},
        {kStartUp, kScheduleFace, u"ＭＳ 明朝"},
        {kStartUp, kScheduleSize, u"12"},
        {kStartUp, kScheduleBold, u"False"},
        {kStartUp, kScheduleItalic, u"False"},
        {kParts, kDateLeft, u"120"},
        {kParts, kDateTop, u"72"},
        {kParts, kTimeLeft, u"216"},
        {kParts, kTimeTop, u"504"},
        {kParts, kWeekdayLeft, u"144"},
        {kParts, kWeekdayTop, u"1008"},
        {kParts, kWeekdaySize, u"12"},
        {kParts, kGaugeWidth, u"2604"},
        {kParts, kGaugeHeight, u"168"},
        {kParts, kGaugeLeft, u"216"},
        {kParts, kGaugeTop, u"1368"},
        {kParts, kGaugeColour, u"16711680"},
    };
    for (const Entry &e : entries) {
        const settings::WriteResult r = store.write(e.section, e.key, e.value.toString());
        if (!r) {
            std::fprintf(stderr, "tickbench: cannot fill the store: %s\n", qPrintable(r.error));
            std::exit(2);
        }
    }
    for (const auto &[key, value] : overrides)
        if (const settings::WriteResult r = store.write(key->section, key->name, value); !r) {
            std::fprintf(stderr, "tickbench: cannot set %s: %s\n", qPrintable(key->toString()),
                         qPrintable(r.error));
            std::exit(2);
        }
}

// NAME=VALUE, NAME as the file writes it ("use2"), for the key of that name.
std::pair<const settings::Key *, QString> parseSetting(const char *argument)
{
    const QString text = QString::fromLocal8Bit(argument);
    const qsizetype equals = text.indexOf(u'=');
    const QString name = text.left(equals);
    for (const settings::Key *key : kAll)
        if (equals > 0 && key->name == name)
            return {key, text.mid(equals + 1)};
    std::fprintf(stderr, "tickbench: no key %s (NAME=VALUE, NAME as the settings file writes it)\n",
                 argument);
    std::exit(2);
}

// The clock window, shown, on a fake clock that starts at 09:00:00 with the store filled.
class Bench {
public:
    explicit Bench(const Overrides &overrides)
    {
        fillStore(m_env.store(), overrides);
        m_env.clock().set(QDate(1997, 2, 5), 9, 0, 0);
        ui::show<frm_Clock>();
        m_clock = &ui::form<frm_Clock>();
        fakes::TestEnvironment::processEvents();
    }

    // One second on. The morning is replayed from 09:00 so that no alarm (12:42 at the earliest) rings.
    void advance()
    {
        if (m_env.clock().now().time >= 12 * 3600)
            m_env.clock().setTime(9, 0, 0);
        m_env.clock().advance(1);
    }
    void tick() { m_clock->tmr_tokei_Timer(); }
    // Lays out and repaints what the tick changed, as the event loop does after it.
    static void repaint() { QCoreApplication::processEvents(); }

private:
    fakes::TestEnvironment m_env;
    frm_Clock *m_clock = nullptr;
};

Bench *g_bench = nullptr;

void BM_TickHandler(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_bench->advance();
        state.ResumeTiming();
        g_bench->tick();
        state.PauseTiming();
        Bench::repaint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TickHandler);

void BM_TickAndRepaint(benchmark::State &state)
{
    for (auto _ : state) {
        g_bench->advance();
        g_bench->tick();
        Bench::repaint();
    }
}
BENCHMARK(BM_TickAndRepaint);

// Warms the caches (glyphs, fonts), then counts `count` ticks with their repaint.
int runTicks(int count)
{
    for (int i = 0; i < 120; ++i) {
        g_bench->advance();
        g_bench->tick();
        Bench::repaint();
    }
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < count; ++i) {
        g_bench->advance();
        g_bench->tick();
        Bench::repaint();
    }
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("ticks");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int ticks = 0;
    Overrides overrides;
    const char *fillPath = nullptr;
    // The benchmark library is handed the arguments that are not ours.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const bool withValue = i + 1 < argc;
        if (withValue && std::strcmp(argv[i], "--ticks") == 0) {
            ticks = std::atoi(argv[++i]);
        } else if (withValue && std::strcmp(argv[i], "--set") == 0) {
            overrides.push_back(parseSetting(argv[++i]));
        } else if (withValue && std::strcmp(argv[i], "--fill-store") == 0) {
            fillPath = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (fillPath) {
        settings::Store store = settings::Store::atPath(QString::fromLocal8Bit(fillPath));
        fillStore(store, overrides);
        return 0;
    }
    argc = int(rest.size());
    rest.push_back(nullptr);
    argv = rest.data();
    QApplication app(argc, argv);
    Bench bench(overrides);
    g_bench = &bench;
    if (ticks > 0)
        return runTicks(ticks);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
