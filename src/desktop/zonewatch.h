// The file the C library reads the local time zone from, watched: a change is applied at once.
#pragma once

#include "common/filewatch.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace desktop {

// The zone file that TZ names for the C library, given TZ and TZDIR (null when unset):
// /etc/localtime when TZ is unset, none when it is empty, the file itself for a path (":/path"),
// and a zone's name under TZDIR, else /usr/share/zoneinfo.
QByteArray zoneFile(const char *tz, const char *tzdir);

// Has the C library read its zone file again, also where TZ names it: it reads a TZ it saw before
// anew only when the variable's text changes.
void readZoneAgain();

// Watches the zone file of the process's TZ on the thread it is made on.
class ZoneWatch final : public QObject {
    Q_OBJECT
public:
    explicit ZoneWatch(const common::FileWatch::Calls &calls = common::FileWatch::systemCalls(),
                       QObject *parent = nullptr);
    ~ZoneWatch() override;

    // Whether a change of the zone file is told; otherwise the clock must look at the zone itself.
    bool watching() const { return m_watching; }

signals:
    // The zone file changed and the C library has read it anew; also once when watching() turns false.
    void changed();

private:
    void onReadable();
    // Says once why, on standard error.
    void cannotWatch(int error);

    QByteArray m_file;
    std::unique_ptr<common::FileWatch> m_watch;
    QSocketNotifier *m_notifier = nullptr;
    bool m_watching = true;
};

} // namespace desktop
