// AccessibleEvents: records what the program tells screen readers, as a reader's bridge gets it.
#include "fakes/accessibleevents.h"

#include "ui/accessible.h"

#include <QtGlobal>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace fakes {

namespace {

AccessibleEvents *g_recorder = nullptr;

void record(QAccessibleEvent *event)
{
    if (!g_recorder)
        return;
    AccessibleEvents::Event e{event->type(), event->object(), QString(), QString(), QString()};
    if (QAccessibleInterface *iface = event->accessibleInterface()) {
        e.name = iface->text(QAccessible::Name);
        e.description = iface->text(QAccessible::Description);
    }
    if (event->type() == QAccessible::TextRemoved)
        e.removed = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
    else if (event->type() == QAccessible::TextUpdated)
        e.removed = static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved();
    g_recorder->events << e;
}

// Accessibility is on while a reader listens; headless, no reader switches it on, so the
// recorder does, as the platform would.
void setActive(bool active)
{
    if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(active);
    if (QAccessible::isActive() != active)
        qFatal("AccessibleEvents: this platform has no accessibility to switch");
}

} // namespace

AccessibleEvents::AccessibleEvents()
{
    Q_ASSERT(!g_recorder);
    g_recorder = this;
    ui::installAccessibility(); // what the program mends reaches the recorder mended
    ui::setAccessibleEventSink(record);
    setActive(true);
}

AccessibleEvents::~AccessibleEvents()
{
    setActive(false);
    ui::setAccessibleEventSink(nullptr);
    g_recorder = nullptr;
}

QList<AccessibleEvents::Event> AccessibleEvents::ofType(QAccessible::Event type) const
{
    QList<Event> found;
    for (const Event &e : events)
        if (e.type == type)
            found << e;
    return found;
}

QList<AccessibleEvents::Event> AccessibleEvents::about(const QObject *object) const
{
    QList<Event> found;
    for (const Event &e : events)
        if (e.object == object)
            found << e;
    return found;
}

} // namespace fakes
