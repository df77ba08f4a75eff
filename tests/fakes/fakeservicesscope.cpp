// The scope that installs the fakes.
#include "fakes/fakeservicesscope.h"

namespace fakes {

// Builds a complete set of fakes, hands it to the program's services and keeps plain pointers for
// the accessors.
FakeServicesScope::FakeServicesScope()
{
    auto set = std::make_unique<desktop::Services>();
    auto clock = std::make_unique<FakeClock>();
    auto beeper = std::make_unique<FakeBeeper>();
    auto fontPicker = std::make_unique<FakeFontPicker>();
    auto colourPicker = std::make_unique<FakeColourPicker>();
    auto messageBox = std::make_unique<FakeMessageBox>();
    // Taken before the moves below, which leave these local owners null.
    m_clock = clock.get();
    m_beeper = beeper.get();
    m_fontPicker = fontPicker.get();
    m_colourPicker = colourPicker.get();
    m_messageBox = messageBox.get();
    // The factory captures the clock's address, which stays the same when ownership moves on the
    // next line.
    set->secondTimers = clock->timerFactory();
    set->clock = std::move(clock);
    set->beeper = std::move(beeper);
    set->fontPicker = std::move(fontPicker);
    set->colourPicker = std::move(colourPicker);
    set->messageBox = std::move(messageBox);
    m_previous = desktop::setServices(std::move(set));
}

FakeServicesScope::~FakeServicesScope()
{
    // Nested scopes must end in reverse order, or an outer set is put back too early.
    desktop::setServices(std::move(m_previous));
}

} // namespace fakes
