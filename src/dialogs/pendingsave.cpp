// A dialog's save on the settings store's own thread: the dialog waits for the answer, the clock ticks on.
#include "dialogs/pendingsave.h"

#include "desktop/services.h"
#include "ui/form.h"
#include "ui/program.h"

#include <QEvent>
#include <QPushButton>

namespace dialogs {

namespace {
// A save takes milliseconds; only one that waits longer (a lock, a slow disk) shows as busy, so
// that an ordinary OK does not flicker.
constexpr int kBusyLookMs = 200;
} // namespace

PendingSave::PendingSave(ui::Form &dialog) : QObject(&dialog), m_dialog(dialog)
{
    m_busyLook.setSingleShot(true);
    m_busyLook.setInterval(kBusyLookMs);
    connect(&m_busyLook, &QTimer::timeout, this, [this] { showBusy(true); });
    dialog.installEventFilter(this);
    // The dialog can tell nobody once the program is ending: the store keeps the failure for the end.
    connect(&ui::Program::current(), &ui::Program::ended, this, [this] { m_asker.reset(); });
}

PendingSave::~PendingSave() = default;

void PendingSave::start(std::vector<settings::Change> changes, QString failed, std::function<void()> saved)
{
    if (m_busy)
        return;
    m_busy = true;
    m_busyLook.start();
    m_asker = std::make_unique<QObject>();
    settings::defaultStore().writeLater(
        std::move(changes), m_asker.get(),
        [this, failed = std::move(failed), saved = std::move(saved)](const settings::WriteResult &result) {
            m_busyLook.stop();
            showBusy(false);
            m_busy = false;
            ui::Program::current().runHandler([&] {
                if (!result)
                    desktop::services().messageBox->tell(&m_dialog, m_dialog.windowTitle(),
                                                         failed + u'\n' + result.error);
                else if (saved)
                    saved();
            });
        });
}

bool PendingSave::eventFilter(QObject *watched, QEvent *event)
{
    // The close box waits for the answer too: a save's failure must reach a dialog that is there.
    if (m_busy && watched == &m_dialog && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PendingSave::showBusy(bool busy)
{
    if (busy) {
        m_dialog.setCursor(Qt::BusyCursor);
        m_focus = m_dialog.focusWidget();
        for (QPushButton *button : m_dialog.findChildren<QPushButton *>()) {
            if (button->isEnabled()) {
                button->setEnabled(false);
                m_waiting.emplace_back(button);
            }
        }
        return;
    }
    if (m_waiting.empty())
        return;
    m_dialog.unsetCursor();
    for (const QPointer<QPushButton> &button : m_waiting) {
        if (button)
            button->setEnabled(true);
    }
    m_waiting.clear();
    if (m_focus && m_dialog.isActiveWindow())
        m_focus->setFocus(Qt::OtherFocusReason);
}

} // namespace dialogs
