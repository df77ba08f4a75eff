// The real services: the desktop's bell and Qt's standard font, colour and message dialogs.
#pragma once

#include "desktop/services.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct ca_context;

namespace desktop {

// What rings the bell: made and rung on the sound thread alone (see BackgroundBeeper).
class Bell {
public:
    virtual ~Bell() = default;
    // False when nothing took the sound (no sound service, no sound for the event).
    virtual bool ring() = 0;
};

// The desktop's "bell" event sound through the sound service. Making one loads the sound library
// (kept loaded after) and makes its context.
class CanberraBell final : public Bell {
public:
    CanberraBell();
    CanberraBell(const CanberraBell &) = delete;
    CanberraBell &operator=(const CanberraBell &) = delete;
    ~CanberraBell() override;

    bool ring() override;

private:
    ca_context *m_context = nullptr;
};

// Beeps on a thread of its own, started after the first beep's event, where the bell is made and
// rung: the first alarm of a run loads the sound library (eleven libraries and the sound theme's
// files) and a sound service may be slow to answer, and neither may hold the thread that asked,
// which ticks. Beeps come from the thread that made it; when the bell rings nothing, `unanswered`
// runs there (the X bell).
class BackgroundBeeper final : public Beeper {
public:
    using MakeBell = std::function<std::unique_ptr<Bell>()>;
    explicit BackgroundBeeper(MakeBell makeBell, std::function<void()> unanswered = defaultBell);
    BackgroundBeeper(const BackgroundBeeper &) = delete;
    BackgroundBeeper &operator=(const BackgroundBeeper &) = delete;
    // Waits for a ring under way; beeps not begun are left out, the program being over.
    ~BackgroundBeeper() override;

    void beep() override;

    static void defaultBell();

private:
    void run();

    MakeBell m_makeBell;
    std::function<void()> m_unanswered;
    QObject m_home; // of the thread that beeps, where `unanswered` runs
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_pending = 0; // beeps asked for and not begun
    bool m_stopping = false;
    bool m_starting = false; // the thread starts when the event that beeped is over
    std::thread m_thread;
};

// QFontDialog (Qt's own widget, not a native one) listing every font, without effects, taking and
// giving sizes with fractions.
class DialogFontPicker final : public FontPicker {
public:
    std::optional<FontChoice> pick(QWidget *parent, const std::optional<FontChoice> &preset) override;
};

class DialogColourPicker final : public ColourPicker {
public:
    std::optional<common::ColourValue> pick(QWidget *parent, common::ColourValue initial) override;
};

class DialogMessageBox final : public MessageBox {
public:
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    void tell(QWidget *parent, const QString &title, const QString &text) override;
    void notice(QWidget *parent, const QString &title, const QString &text) override;
};

} // namespace desktop
