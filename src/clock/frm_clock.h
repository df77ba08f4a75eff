// frm_Clock: the main window with the date, weekday, time, seconds gauge and two schedule rows.
#pragma once

#include "ui/form.h"
#include "ui/label.h"
#include "ui/secondtimer.h"
#include "ui/shape.h"

#include <memory>

class frm_Clock final : public ui::Form {
    Q_OBJECT
public:
    frm_Clock();
    ~frm_Clock() override;

    // Controls, created in this order (later ones are drawn above earlier ones).
    ui::Label lbl_day{this};                    // the date
    ui::Label lbl_hour{this};                   // the time
    ui::Label lbl_youbi{this};                  // the weekday
    ui::Shape shp_long{this};                   // full gauge bar
    ui::Shape shp_short{this};                  // growing gauge bar, above shp_long
    ui::Label lbl_1{this};                      // schedule 1 title
    ui::Label lbl_2{this};                      // schedule 1 countdown
    ui::Label lbl_3{this};                      // schedule 2 title
    ui::Label lbl_4{this};                      // schedule 2 countdown
    ui::Label lbl_5{this};                      // never visible: warning time text of schedule 2
    ui::Label lbl_6{this};                      // never visible: warning time text of schedule 1
    std::unique_ptr<ui::SecondTimer> tmr_tokei; // fires just after every second boundary

    // The one-second tick.
    void tmr_tokei_Timer();

protected:
    void Form_Load() override {}
};
