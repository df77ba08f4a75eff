// The watch of the local time zone's file.
#include "desktop/zonewatch.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <ctime>

namespace desktop {

QByteArray zoneFile(const char *tz, const char *tzdir)
{
    if (!tz)
        return QByteArrayLiteral("/etc/localtime");
    QByteArray name(tz);
    if (name.startsWith(':'))
        name.remove(0, 1);
    if (name.isEmpty())
        return {};
    if (name.startsWith('/'))
        return name;
    const QByteArray folder = tzdir && *tzdir ? QByteArray(tzdir) : QByteArrayLiteral("/usr/share/zoneinfo");
    return folder + '/' + name;
}

void readZoneAgain()
{
    const QByteArray tz = qgetenv("TZ");
    if (!tz.isEmpty()) {
        // Another text for one look first; the C library keeps every text it was given, so a
        // thread reading TZ meanwhile never reads a freed one.
        qputenv("TZ", "UTC0");
        tzset();
        qputenv("TZ", tz);
    }
    tzset();
}

ZoneWatch::ZoneWatch(const common::FileWatch::Calls &calls, QObject *parent)
    : QObject(parent), m_file(zoneFile(std::getenv("TZ"), std::getenv("TZDIR")))
{
    if (m_file.isEmpty())
        return; // TZ is empty: UTC, which no file changes
    m_watch = std::make_unique<common::FileWatch>(m_file, calls);
    if (const int error = m_watch->start()) {
        cannotWatch(error);
        return;
    }
    m_notifier = new QSocketNotifier(m_watch->descriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ZoneWatch::onReadable);
}

ZoneWatch::~ZoneWatch()
{
    if (m_notifier)
        m_notifier->setEnabled(false); // before its descriptor goes
}

void ZoneWatch::onReadable()
{
    if (!m_watch->takeEvents())
        return;
    if (const int error = m_watch->error()) {
        // Off before its descriptor goes; deleted later, as this runs in its own activation.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
        cannotWatch(error);
    }
    readZoneAgain();
    emit changed();
}

void ZoneWatch::cannotWatch(int error)
{
    m_watch->stop();
    m_watching = false;
    qWarning(
        "ソミラ: タイムゾーンのファイル %s の変更を知らせてもらえないため、毎秒タイムゾーンを確かめます: %s",
        m_file.constData(), qUtf8Printable(common::watchFailureReason(error)));
}

} // namespace desktop
