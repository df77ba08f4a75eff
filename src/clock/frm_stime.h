// frm_stime: the alarm window, saying which schedule or warning has come.
#pragma once

#include "schedule/tick.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/label.h"

#include <QList>

class frm_stime final : public ui::Form {
    Q_OBJECT
public:
    frm_stime();

    ui::Label lbl_2{this};     // the kind of the alarm told last
    ui::Label lbl_1{this};     // the messages
    ui::Button Command1{this}; // "確認"

    // Adds an alarm to the window, its kind into lbl_2. Every alarm told stays in the message,
    // newest first, until 確認; a newer one of the same kind takes the older one's place.
    void tell(const schedule::Raise &raise);
    const QList<schedule::Raise> &told() const { return m_told; }

    // The messages of the alarms told, from the titles as they are stored now; a reader is told
    // of the alarms it has not heard of yet.
    void composeMessage();

    void Command1_Click();

private:
    // The window as wide as the message, up to its screen; beyond, the message wraps.
    void fitMessageToScreen();
    void centreHorizontally();
    // Tells a screen reader that alarms have come.
    void announce();

    QList<schedule::Raise> m_told; // newest first
    bool m_unannounced = false;

protected:
    void Form_Activate() override { composeMessage(); }
    void resizeEvent(QResizeEvent *event) override;
};
