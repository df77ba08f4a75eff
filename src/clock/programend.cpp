// The program's end: signals as events, the session's end, the saves waited for and what is told.
#include "clock/programend.h"

#include "desktop/services.h"
#include "settings/settingsstore.h"
#include "ui/program.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStringList>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The handler's only work: the signal's number into a pipe that the program's thread reads.
int g_pipe[2] = {-1, -1};
struct sigaction g_before[kEndSignals.size()];

void onEndSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

constexpr char16_t kTitle[] = u"ソミラ";
constexpr char16_t kSaveFailed[] = u"終了する前に、設定を保存できませんでした。";
constexpr char16_t kSavesUnfinished[] =
    u"設定の保存が %1 秒たっても終わらないため、待たずに終了します。"
    u"設定ファイル %2 には、この保存の前の設定が残っているかもしれません。"; // seconds, file

} // namespace

ProgramEnd::ProgramEnd(ui::Program &program, std::chrono::milliseconds saveWait)
    : m_program(&program), m_saveWait(saveWait)
{
    Q_ASSERT(g_pipe[0] < 0);
    if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        qWarning("ソミラ: SIGTERM などを受け取る準備ができませんでした: %s",
                 qPrintable(qt_error_string(errno)));
    } else {
        m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &ProgramEnd::takeSignals);
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        // A second signal of the kind finds the default action: a program whose thread is stuck
        // still ends.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        for (std::size_t i = 0; i < kEndSignals.size(); ++i)
            ::sigaction(kEndSignals[i], &action, &g_before[i]);
    }
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &ProgramEnd::commitData,
                Qt::DirectConnection);
}

ProgramEnd::~ProgramEnd()
{
    if (g_pipe[0] < 0)
        return;
    // The actions first: no handler writes into a descriptor closed (and maybe reused) after them.
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &g_before[i], nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ProgramEnd::takeSignals()
{
    unsigned char numbers[16];
    const ssize_t got = ::read(g_pipe[0], numbers, sizeof numbers);
    for (ssize_t i = 0; i < got; ++i) {
        if (m_signal == 0)
            m_signal = numbers[i];
        // A box of the end is up: it goes too, and the process with it.
        if (m_ending)
            QCoreApplication::exit(0);
        else if (m_program)
            m_program->runHandler([program = m_program] {
                if (program)
                    program->exitNow();
            });
    }
}

void ProgramEnd::commitData(QSessionManager &manager)
{
    // The session ends: what the user was told is saved is on the disk before the session goes.
    // A box waits for the session manager's leave.
    bool asked = false;
    finish([&manager, &asked] { return asked = true, manager.allowsInteraction(); });
    if (asked)
        manager.release();
}

ProgramEnd::Saves ProgramEnd::finishSaves()
{
    m_ending = true;
    return finish([] { return true; });
}

ProgramEnd::Saves ProgramEnd::finish(const std::function<bool()> &mayShowBox)
{
    settings::Store &store = settings::defaultStore();
    const bool done = store.finishSaves(m_saveWait);
    QStringList told;
    for (const QString &why : store.takeUntoldFailures())
        told += QString::fromUtf16(kSaveFailed) + u'\n' + why;
    if (!done)
        told += QString::fromUtf16(kSavesUnfinished)
                    .arg(std::chrono::ceil<std::chrono::seconds>(m_saveWait).count())
                    .arg(store.filePath());
    if (told.isEmpty())
        return Saves::Landed;
    for (const QString &text : told)
        qWarning("ソミラ: %s", qUtf8Printable(text));
    if (desktop::hasServices() && mayShowBox())
        desktop::services().messageBox->tell(nullptr, QString::fromUtf16(kTitle), told.join(u"\n\n"));
    return done ? Saves::Failed : Saves::Unfinished;
}
