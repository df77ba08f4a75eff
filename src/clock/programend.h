// The program's end, however it comes: the settings saves asked for land first, and a failed one is told.
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QSessionManager;
class QSocketNotifier;

namespace ui {
class Program;
}

// SIGTERM, SIGHUP and SIGINT end the program as 終了 does, as an event of the thread that made
// this, and a second one of the same kind ends the process at once; the session's end waits for
// the saves asked for. One at a time.
class ProgramEnd final : public QObject {
    Q_OBJECT
public:
    // Three saves that each wait out another writer's lock (3 s) and sync, well within the 90 s a
    // system leaves between SIGTERM and SIGKILL; a disk that takes longer (a network folder gone)
    // keeps nobody's logout waiting.
    static constexpr std::chrono::milliseconds kSaveWait{10000};

    explicit ProgramEnd(ui::Program &program, std::chrono::milliseconds saveWait = kSaveWait);
    ~ProgramEnd() override; // the signals' actions as they were before

    enum class Saves {
        Landed,     // every save asked for is stored
        Failed,     // one or more failed, and the user was told
        Unfinished, // the wait ran out with a save under way, and the user was told
    };
    // After the event loop: waits for the saves asked for, at most the save wait, and tells the
    // user on standard error and in a message box of each one that failed, or that time ran out.
    // A signal meanwhile ends the box. Unfinished: the store's thread is still in a save, which the
    // process must not wait for on its way out.
    Saves finishSaves();

    // The signal that ended the program, or 0.
    int endSignal() const { return m_signal; }

private:
    void takeSignals();
    void commitData(QSessionManager &manager);
    Saves finish(const std::function<bool()> &mayShowBox);

    QPointer<ui::Program> m_program;
    std::chrono::milliseconds m_saveWait;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_signal = 0;
    bool m_ending = false;
};
