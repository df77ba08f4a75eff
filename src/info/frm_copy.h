// frm_copy: the copyright window, reached from the version window; leads on to the self-introduction.
#pragma once

#include "ui/button.h"
#include "ui/form.h"
#include "ui/richpage.h"

class frm_copy final : public ui::Form {
    Q_OBJECT
public:
    frm_copy();

    // In tab order.
    ui::Button Command1{this};
    ui::Button Command2{this};
    ui::RichPage OLE1{this};

private:
    void Command1_Click();
    void Command2_Click();
};
