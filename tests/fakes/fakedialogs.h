// Scripted pickers and message box, and a beep counter, that record how they were used.
#pragma once

#include "desktop/services.h"

#include <QList>

#include <functional>

namespace fakes {

class FakeBeeper final : public desktop::Beeper {
public:
    void beep() override;

    int count = 0;
    std::function<void()> onBeep; // runs at each beep, to look at what was shown before it
};

// Answers are taken in order; a pick with no answer left cancels.
class FakeFontPicker final : public desktop::FontPicker {
public:
    std::optional<desktop::FontChoice> pick(QWidget *parent,
                                            const std::optional<desktop::FontChoice> &preset) override;

    void willChoose(const desktop::FontChoice &choice) { answers.append(choice); }
    void willCancel() { answers.append(std::nullopt); }

    QList<std::optional<desktop::FontChoice>> answers;
    QList<std::optional<desktop::FontChoice>> presets; // one per pick, in order
    QWidget *lastParent = nullptr;
};

class FakeColourPicker final : public desktop::ColourPicker {
public:
    std::optional<common::ColourValue> pick(QWidget *parent, common::ColourValue initial) override;

    void willChoose(common::ColourValue colour) { answers.append(colour); }
    void willCancel() { answers.append(std::nullopt); }

    QList<std::optional<common::ColourValue>> answers;
    QList<common::ColourValue> initials; // one per pick, in order
    QWidget *lastParent = nullptr;
};

// Questions are answered in order; a question with no answer left gets No, the default button.
class FakeMessageBox final : public desktop::MessageBox {
public:
    struct Call {
        enum Kind { Question, Warning, Notice } kind;
        QString title;
        QString text;
        QWidget *parent;
    };

    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    void tell(QWidget *parent, const QString &title, const QString &text) override;
    void notice(QWidget *parent, const QString &title, const QString &text) override;

    void willAnswer(bool yes) { answers.append(yes); }

    QList<bool> answers;
    QList<Call> calls; // questions, warnings and notices, in order
};

} // namespace fakes
