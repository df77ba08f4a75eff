// AccessibleEvents: records what the program tells screen readers, as a reader's bridge gets it.
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

namespace fakes {

// While one lives, accessibility is on and every event is recorded instead of reaching a bridge,
// with the name and description its object had at that moment, and for an edit the text it
// removed.
class AccessibleEvents final {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        QString name;
        QString description;
        QString removed;
    };

    AccessibleEvents();
    ~AccessibleEvents();

    QList<Event> events;
    // The events of one type, and those about one object.
    QList<Event> ofType(QAccessible::Event type) const;
    QList<Event> about(const QObject *object) const;
};

} // namespace fakes
