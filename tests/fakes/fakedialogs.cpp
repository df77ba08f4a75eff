// The scripted pickers, message box and beep counter.
#include "fakes/fakedialogs.h"

namespace fakes {

// Each fake notes the call first and then, where a result is due, takes the oldest queued answer,
// so a test queues answers beforehand and checks the records afterwards. Nothing waits for a user.
void FakeBeeper::beep()
{
    ++count;
    // The count already includes this beep when the callback runs.
    if (onBeep)
        onBeep();
}

std::optional<desktop::FontChoice> FakeFontPicker::pick(QWidget *parent,
                                                        const std::optional<desktop::FontChoice> &preset)
{
    presets.append(preset);
    lastParent = parent;
    // A queued cancel and an empty queue both return nullopt; only the queued one is used up.
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

std::optional<common::ColourValue> FakeColourPicker::pick(QWidget *parent, common::ColourValue initial)
{
    initials.append(initial);
    lastParent = parent;
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

bool FakeMessageBox::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    calls.append({Call::Question, title, text, parent});
    // The question is recorded even when no answer was queued.
    return answers.isEmpty() ? false : answers.takeFirst();
}

void FakeMessageBox::tell(QWidget *parent, const QString &title, const QString &text)
{
    calls.append({Call::Warning, title, text, parent});
}

void FakeMessageBox::notice(QWidget *parent, const QString &title, const QString &text)
{
    calls.append({Call::Notice, title, text, parent});
}

} // namespace fakes
