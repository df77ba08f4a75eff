// Accessible interfaces of the program's own controls and windows, as screen readers read them.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace ui {

// Has Qt ask here for the interfaces of our labels, page areas, frames, text boxes, combo boxes
// and windows, and mends what Qt tells readers of our text boxes' edits. Every window calls it
// when it is made; calling it again does nothing.
void installAccessibility();

// A text as a reader gets it: CR, LF and CR LF each become one line break ("\n").
QString spokenLines(const QString &text);

// Names a field by the captions that label it on screen, joined by a space: the frame's title
// and the label beside or above it ("日付" and "左端" give "日付 左端"). A reader speaks the name
// when the field takes the focus; the field's text stays its value.
void nameByCaptions(QWidget &field, const QStringList &captions);

// Sends `event` about `object` to the screen readers, when one is listening.
void notifyAccessible(QObject *object, QAccessible::Event event);

// Where the events for screen readers go once mended (see installAccessibility): the platform's
// bridge (nullptr, the default), or a test's recorder.
void setAccessibleEventSink(QAccessible::UpdateHandler sink);

} // namespace ui
