// frm_ver: the version window, light text on black; leads on to the copyright window.
#pragma once

#include "ui/button.h"
#include "ui/form.h"
#include "ui/richpage.h"

class frm_ver final : public ui::Form {
    Q_OBJECT
public:
    frm_ver();

    // In tab order.
    ui::RichPage Document1{this};
    ui::Button Command1{this};
    ui::Button Command2{this};

private:
    void Command1_Click();
    void Command2_Click();
};
