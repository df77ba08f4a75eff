// What is kept of each of the few fonts in use, on a device of one resolution.
#pragma once

#include <QFont>
#include <QPaintDevice>

#include <cstddef>
#include <deque>

namespace ui {

// A few fonts are in use at a time (date, time, schedules); a font chosen in the dialog replaces
// the oldest once the list is full.
template<class T> class PerFont final {
public:
    // What is kept of `font` at `device`'s resolution (0 without a device), made by `make()` when
    // there is none yet. The reference holds until the list next grows.
    template<class Make> T &of(const QFont &font, const QPaintDevice *device, Make make)
    {
        const int dpiX = device ? device->logicalDpiX() : 0;
        const int dpiY = device ? device->logicalDpiY() : 0;
        for (Entry &e : m_kept)
            if (e.dpiX == dpiX && e.dpiY == dpiY && e.font == font)
                return e.value;
        if (m_kept.size() == kMaxKept)
            m_kept.pop_front();
        return m_kept.emplace_back(Entry{font, dpiX, dpiY, make()}).value;
    }

private:
    struct Entry {
        QFont font;
        int dpiX, dpiY;
        T value;
    };
    static constexpr std::size_t kMaxKept = 8;
    std::deque<Entry> m_kept;
};

} // namespace ui
