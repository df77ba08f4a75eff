// frm_from: the window with the author's note, opened from the clock's popup menu.
#pragma once

#include "ui/button.h"
#include "ui/form.h"
#include "ui/richpage.h"

#include <array>

class frm_from final : public ui::Form {
    Q_OBJECT
public:
    frm_from();

    // In tab order. OLE1 is an indexed group of one page.
    ui::Button Command1{this};
    std::array<ui::RichPage, 1> OLE1{{ui::RichPage{this}}};
    ui::Button Command2{this};

private:
    void Command1_Click();
    void Command2_Click();
};
