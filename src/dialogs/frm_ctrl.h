// frm_ctrl: the layout dialog for the places of the clock's date, time and weekday and its gauge.
#pragma once

#include "common/palette.h"
#include "dialogs/pendingsave.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/scrollbar.h"
#include "ui/textbox.h"

#include <array>
#include <optional>

class frm_ctrl final : public ui::Form {
    Q_OBJECT
public:
    frm_ctrl();
    ~frm_ctrl() override;

    // Controls, created in this order (it is also the order of the focus chain).
    ui::Frame Frame2{this}; // the date label
    ui::Frame Frame1{this}; // the time label
    ui::Frame Frame3{this}; // the weekday label
    ui::Frame Frame4{this}; // the seconds gauge
    // Captions "左端" and "上端" of the frames: 0, 1 time; 2, 3 date; 4, 5 weekday; 6, 7 gauge.
    std::array<ui::Label, 8> Label1{ui::Label{&Frame1}, ui::Label{&Frame1}, ui::Label{&Frame2},
                                    ui::Label{&Frame2}, ui::Label{&Frame3}, ui::Label{&Frame3},
                                    ui::Label{&Frame4}, ui::Label{&Frame4}};
    // Places and sizes in twips; Text7 holds the weekday's size in points as its size text.
    ui::TextBox Text3{&Frame2, ui::TextBox::Lines::Multi};  // left of the date
    ui::TextBox Text4{&Frame2, ui::TextBox::Lines::Multi};  // top of the date
    ui::TextBox Text1{&Frame1, ui::TextBox::Lines::Multi};  // left of the time
    ui::TextBox Text2{&Frame1, ui::TextBox::Lines::Multi};  // top of the time
    ui::TextBox Text5{&Frame3, ui::TextBox::Lines::Multi};  // left of the weekday
    ui::TextBox Text6{&Frame3, ui::TextBox::Lines::Multi};  // top of the weekday
    ui::Label Label2{&Frame3};                              // "Font Size"
    ui::TextBox Text7{&Frame3, ui::TextBox::Lines::Multi};  // weekday size text (" 14 ﾎﾟｲﾝﾄ")
    ui::ScrollBar HScroll1{&Frame3};                        // 1 to 50 points
    ui::Label Label3{&Frame4};                              // "横幅"
    ui::TextBox Text8{&Frame4, ui::TextBox::Lines::Multi};  // width of the full gauge bar
    ui::Label Label4{&Frame4};                              // "高さ"
    ui::TextBox Text9{&Frame4, ui::TextBox::Lines::Multi};  // height of the gauge bars
    ui::TextBox Text10{&Frame4, ui::TextBox::Lines::Multi}; // left of the gauge bars
    ui::TextBox Text11{&Frame4, ui::TextBox::Lines::Multi}; // top of the gauge bars
    ui::Label Label5{&Frame4};                              // "色"
    ui::TextBox Text12{&Frame4};                            // colour sample: only its back colour counts
    ui::Button Command3{&Frame4};                           // "Color"
    ui::Button Command1{this};                              // "OK", the default button
    ui::Button Command2{this};                              // "Cancel"
    ui::Button Command4{this};                              // "標準"

    // The size text of a weekday size: a space, the size and " ﾎﾟｲﾝﾄ".
    static QString sizeText(const QString &size);

    void Command1_Click(); // OK: writes the twelve values and closes
    void Command2_Click(); // Cancel: closes, writes nothing
    void Command3_Click(); // Color: picks the gauge colour into the sample
    void Command4_Click(); // 標準: the standard values into the controls, after asking
    void HScroll1_Change();

protected:
    void Form_Load() override;

private:
    // Sets the size bar to the size Text7 shows, in whole points within its range, leaving Text7
    // as it is.
    void showSizeOnBar();
    // The gauge colour into the sample: its back colour, and what a reader hears as its value.
    void setSampleColour(common::ColourValue colour);

    // The colour picker's own current colour: what it returned last while this dialog is
    // loaded; until then it opens with the sample's colour.
    std::optional<common::ColourValue> m_pickerColour;
    dialogs::PendingSave m_save{*this};
};
