// A dialog's save on the settings store's own thread: the dialog waits for the answer, the clock ticks on.
#pragma once

#include "settings/settingsstore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QWidget;

namespace ui {
class Form;
}

namespace dialogs {

// While a save is under way the dialog keeps its edits and refuses a second save and its own
// closing (the close box, Cancel); once it has waited a moment it shows that it is busy: a busy
// cursor, and its buttons disabled.
class PendingSave final : public QObject {
    Q_OBJECT
public:
    explicit PendingSave(ui::Form &dialog);
    ~PendingSave() override;

    bool busy() const { return m_busy; }

    // Stores `changes` in one save, all or none. `saved` runs as a handler of the dialog once they
    // are stored; a save that fails is told to the user under `failed` and its reason, and the
    // dialog stays as it was. Does nothing while a save is under way. Once the program ends, the
    // dialog goes with it and the program's end tells of a failure.
    void start(std::vector<settings::Change> changes, QString failed, std::function<void()> saved);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBusy(bool busy);

    ui::Form &m_dialog;
    std::unique_ptr<QObject> m_asker; // what the store answers; gone with the program's end
    QTimer m_busyLook;
    bool m_busy = false;
    std::vector<QPointer<QPushButton>> m_waiting; // the buttons disabled while it waits
    QPointer<QWidget> m_focus;                    // what had the focus when they were
};

} // namespace dialogs
