// Accessible interfaces of the program's own controls and windows, as screen readers read them.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QAction;
class QKeySequence;
class QObject;
class QWidget;

namespace ui {

class Label;
class Shape;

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

// A caption as a reader says it, without its mnemonic: "設定(&S)" and "&OK" give "設定" and "OK"
// (a reader would say the bracketed letter as part of the name); "&&" gives "&".
QString withoutMnemonic(const QString &caption);

// A key sequence in the form readers take from a key binding ("<Control>p" for Ctrl+P).
QString readersKeyForm(const QKeySequence &keys);

// Shows `bar` to a reader as one gauge: a slider named `name` whose value is what `value` gives
// when a reader asks, from `minimum` to `maximum`; nothing is sent as it changes. The shapes in
// `drawnOver` draw the gauge's progress over it and are left out of what a reader sees.
void presentAsGauge(Shape &bar, const QString &name, int minimum, int maximum, std::function<int()> value,
                    std::initializer_list<QWidget *> drawnOver);

// `caption` is the caption of `captioned`, both labels: a reader is told they belong together,
// and takes neither for a loose text of the window.
void setCaptionOf(Label &caption, Label &captioned);

// Sends `event` about `object` to the screen readers, when one is listening.
void notifyAccessible(QObject *object, QAccessible::Event event);

// Where the events for screen readers go once mended (see installAccessibility): the platform's
// bridge (nullptr, the default), or a test's recorder.
void setAccessibleEventSink(QAccessible::UpdateHandler sink);

} // namespace ui
