// frm_stime: the alarm window, saying which schedule or warning has come.
#pragma once

#include "schedule/tick.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/label.h"

#include <QList>

#include <optional>

class frm_stime final : public ui::Form {
    Q_OBJECT
public:
    frm_stime();

    ui::Label lbl_2{this};     // the kind of the alarm told last
    ui::Label lbl_1{this};     // the messages
    ui::Button Command1{this}; // "確認"

    // Adds an alarm to the window, its kind into lbl_2. Every alarm told stays in the message,
    // newest first, until 確認; a newer one of the same kind takes the older one's place, and a
    // schedule's alarm that of its own warning.
    void tell(const schedule::Raise &raise);
    const QList<schedule::Raise> &told() const { return m_told; }

    // The messages of the alarms told, from the titles as they are stored now; a reader is told
    // of the alarms it has not heard of yet.
    void composeMessage();

    void Command1_Click();

    // Whether the window of ours that had the focus when the first of these alarms came (or none:
    // the user was in another program) gets it back after 確認; a window in this one's place
    // takes it over.
    bool focusWasElsewhere() const { return m_focusWasElsewhere.value_or(false); }
    void setFocusWasElsewhere(bool elsewhere) { m_focusWasElsewhere = elsewhere; }
    void setVisible(bool visible) override;

private:
    // The window as wide as the message, up to its screen; beyond, the message wraps.
    void fitMessageToScreen();
    void centreHorizontally();
    // Tells a screen reader that alarms have come.
    void announce();

    QList<schedule::Raise> m_told; // newest first
    bool m_unannounced = false;
    std::optional<bool> m_focusWasElsewhere;

protected:
    void Form_Activate() override { composeMessage(); }
    void resizeEvent(QResizeEvent *event) override;
};
