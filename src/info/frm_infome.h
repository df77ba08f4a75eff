// frm_infome: the author's self-introduction, where the version and the author's chains meet.
#pragma once

#include "ui/button.h"
#include "ui/form.h"
#include "ui/richpage.h"

class frm_infome final : public ui::Form {
    Q_OBJECT
public:
    frm_infome();

    // In tab order.
    ui::RichPage OLE1{this};
    ui::Button Command1{this};
    ui::Button Command2{this};

private:
    void Command1_Click();
    void Command2_Click();
};
