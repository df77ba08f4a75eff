// frm_stime: the alarm window, saying which schedule or warning has come.
#pragma once

#include "ui/button.h"
#include "ui/form.h"
#include "ui/label.h"

class frm_stime final : public ui::Form {
    Q_OBJECT
public:
    frm_stime();

    ui::Label lbl_2{this};     // the alarm kind, written by the clock's tick before it shows the window
    ui::Label lbl_1{this};     // the message
    ui::Button Command1{this}; // "確認"

    // The message for the kind in lbl_2, from the settings as they are now; then announced.
    void composeMessage();
    // Tells a screen reader that the alarm has come, with the kind and the whole message.
    void announce();

    void Command1_Click();

private:
    // The window as wide as the message, up to its screen; beyond, the message wraps.
    void fitMessageToScreen();

protected:
    void Form_Activate() override { composeMessage(); }
};
