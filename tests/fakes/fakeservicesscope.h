// Installs a full set of fakes as the ui services for the life of a test, then restores the old set.
#pragma once

#include "fakes/fakeclock.h"
#include "fakes/fakedialogs.h"

namespace fakes {

class FakeServicesScope final {
public:
    FakeServicesScope();
    ~FakeServicesScope();
    FakeServicesScope(const FakeServicesScope &) = delete;
    FakeServicesScope &operator=(const FakeServicesScope &) = delete;

    FakeClock &clock() { return *m_clock; }
    FakeBeeper &beeper() { return *m_beeper; }
    FakeFontPicker &fontPicker() { return *m_fontPicker; }
    FakeColourPicker &colourPicker() { return *m_colourPicker; }
    FakeMessageBox &messageBox() { return *m_messageBox; }

private:
    // Owned by the installed set; valid while this scope lives.
    FakeClock *m_clock;
    FakeBeeper *m_beeper;
    FakeFontPicker *m_fontPicker;
    FakeColourPicker *m_colourPicker;
    FakeMessageBox *m_messageBox;
    std::unique_ptr<desktop::Services> m_previous;
};

} // namespace fakes
