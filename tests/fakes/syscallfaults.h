// One call of the settings store's system-call table replaced, for as long as a scope lives.
#pragma once

#include "settings/syscalls.h"

#include <type_traits>

namespace fakes {

// ReplacedCall fault(&settings::sys::Table::rename, [](const char *, const char *) { ... });
template<class Fn> class ReplacedCall final {
public:
    ReplacedCall(Fn settings::sys::Table::*entry, std::type_identity_t<Fn> replacement)
        : m_entry(entry), m_before(settings::sys::table().*entry)
    {
        settings::sys::table().*entry = replacement;
    }
    ~ReplacedCall() { settings::sys::table().*m_entry = m_before; }
    ReplacedCall(const ReplacedCall &) = delete;
    ReplacedCall &operator=(const ReplacedCall &) = delete;

private:
    Fn settings::sys::Table::*m_entry;
    Fn m_before;
};

} // namespace fakes
