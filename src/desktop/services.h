// The services the windows use besides Qt widgets: clock, second timers, beep, pickers, message box.
#pragma once

#include "common/palette.h"
#include "desktop/clocksource.h"
#include "desktop/secondtimer.h"

#include <QString>

#include <memory>
#include <optional>

class QCoreApplication;
class QWidget;

namespace desktop {

class Beeper {
public:
    virtual ~Beeper() = default;
    // One system beep; never blocks.
    virtual void beep() = 0;
};

// A font as the font picker gives it.
struct FontChoice {
    QString face;
    float size = 0; // points, possibly with a fraction (10.5)
    bool bold = false;
    bool italic = false;

    bool operator==(const FontChoice &) const = default;
};

class FontPicker {
public:
    virtual ~FontPicker() = default;
    // Modal; blocks until closed. `preset` is selected when given. nullopt: cancelled.
    virtual std::optional<FontChoice> pick(QWidget *parent, const std::optional<FontChoice> &preset) = 0;
};

class ColourPicker {
public:
    virtual ~ColourPicker() = default;
    // Modal; blocks until closed, opening with `initial` selected. nullopt: cancelled.
    virtual std::optional<common::ColourValue> pick(QWidget *parent, common::ColourValue initial) = 0;
};

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // A question with a question icon and the buttons Yes and No, No the default (Enter, Esc and the
    // close box answer No). True for Yes. Modal.
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text) = 0;
    // A warning with one OK button, for errors the user must know of. Modal.
    virtual void tell(QWidget *parent, const QString &title, const QString &text) = 0;
    // The same warning, left on the screen until the user closes it: the caller goes on at once.
    // It stands in front of `parent`'s window, with the focus.
    virtual void notice(QWidget *parent, const QString &title, const QString &text) = 0;
};

// One set of services; the installed set owns everything in it.
struct Services {
    std::unique_ptr<ClockSource> clock;
    SecondTimerFactory secondTimers;
    std::unique_ptr<Beeper> beeper;
    std::unique_ptr<FontPicker> fontPicker;
    std::unique_ptr<ColourPicker> colourPicker;
    std::unique_ptr<MessageBox> messageBox;
};

// The installed services. Using them before anything was installed is a programming error (fatal).
Services &services();
bool hasServices();
// Installs `next` (may be null) and hands back the set installed before, so a caller can restore it.
std::unique_ptr<Services> setServices(std::unique_ptr<Services> next);

// The real ones: system clock, precise second timers, desktop bell, Qt's standard dialogs.
std::unique_ptr<Services> makeQtServices();
void installQtServices();

// Loads Qt's own Japanese translations (qtbase_ja) so standard buttons and the pickers speak
// Japanese. Safe to call again. False when the translation file is missing.
bool installJapaneseTranslations(QCoreApplication &app);

} // namespace desktop
