// frm_propaty: the properties dialog (options, schedules, the three fonts, the clock's place).
#pragma once

#include "desktop/services.h"
#include "dialogs/pendingsave.h"
#include "settings/settingsstore.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/optionbutton.h"
#include "ui/textbox.h"
#include "ui/togglebutton.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class frm_propaty final : public ui::Form {
    Q_OBJECT
public:
    frm_propaty();
    ~frm_propaty() override;

    // Date (df) and time (hf) fonts as loaded or as last chosen; the text boxes show faces and
    // sizes. Bold and italic are set by a font choice only.
    QVariant dfname; // text
    QString hfname;
    QVariant dfsize;         // text after loading, float (points) after a date-font choice
    std::uint8_t hfsize = 0; // whole points
    QVariant dfbold;         // bool
    bool hfbold = false;
    QVariant dfitalic; // bool
    bool hfitalic = false;

    // Controls, created in this order; places in twips relative to the window or their frame.
    ui::Frame fra_lan{this};
    std::array<ui::OptionButton, 2> opt_lan{ui::OptionButton(&fra_lan), ui::OptionButton(&fra_lan)};
    ui::Frame fra_show{this};
    ui::Frame fra_hour{&fra_show};
    std::array<ui::OptionButton, 2> opt_hour{ui::OptionButton(&fra_hour), ui::OptionButton(&fra_hour)};
    ui::CheckBox chk_color{&fra_show};
    ui::TextBox Text1{&fra_show, ui::TextBox::Lines::Multi}; // date font face
    ui::Button cmd_font{&fra_show};                          // date font choice
    ui::TextBox Text3{&fra_show, ui::TextBox::Lines::Multi}; // date font size
    ui::TextBox Text2{&fra_show, ui::TextBox::Lines::Multi}; // time font face
    ui::Button Command4{&fra_show};                          // time font choice
    ui::TextBox Text4{&fra_show, ui::TextBox::Lines::Multi}; // time font size
    std::array<ui::Label, 2> Label5{ui::Label(&fra_show), ui::Label(&fra_show)};
    ui::Frame fra_scall{this};
    ui::Button Command6{&fra_scall}; // schedule font choice
    ui::Frame fra_sc1{&fra_scall};
    ui::CheckBox chk_sc1use{&fra_sc1};
    ui::TextBox chk_sc1txt{&fra_sc1, ui::TextBox::Lines::Multi}; // title of schedule 1
    ui::ComboBox cbo_sc1h{&fra_sc1};
    ui::ComboBox cbo_sc1m{&fra_sc1};
    ui::CheckBox chk_sc1v{&fra_sc1};
    ui::ComboBox cbo_sc1b{&fra_sc1};
    // The days schedule 1 rings on, 日 (index 0) to 土, and 祝日は鳴らさない.
    std::array<ui::ToggleButton, 7> chk_sc1day{ui::ToggleButton(&fra_sc1), ui::ToggleButton(&fra_sc1),
                                               ui::ToggleButton(&fra_sc1), ui::ToggleButton(&fra_sc1),
                                               ui::ToggleButton(&fra_sc1), ui::ToggleButton(&fra_sc1),
                                               ui::ToggleButton(&fra_sc1)};
    ui::CheckBox chk_sc1hol{&fra_sc1};
    ui::Frame fra_sc2{&fra_scall};
    ui::CheckBox chk_sc2use{&fra_sc2};
    ui::TextBox chk_sc2txt{&fra_sc2, ui::TextBox::Lines::Multi}; // title of schedule 2
    ui::ComboBox cbo_sc2h{&fra_sc2};
    ui::ComboBox cbo_sc2m{&fra_sc2};
    ui::CheckBox chk_sc2v{&fra_sc2};
    ui::ComboBox cbo_sc2b{&fra_sc2};
    std::array<ui::ToggleButton, 7> chk_sc2day{ui::ToggleButton(&fra_sc2), ui::ToggleButton(&fra_sc2),
                                               ui::ToggleButton(&fra_sc2), ui::ToggleButton(&fra_sc2),
                                               ui::ToggleButton(&fra_sc2), ui::ToggleButton(&fra_sc2),
                                               ui::ToggleButton(&fra_sc2)};
    ui::CheckBox chk_sc2hol{&fra_sc2};
    // Label1: "ﾀｲﾄﾙ n"; Label2: "時"; Label3: "分"; Label4: "分前"; index 0 in fra_sc1, 1 in fra_sc2.
    std::array<ui::Label, 2> Label1{ui::Label(&fra_sc1), ui::Label(&fra_sc2)};
    std::array<ui::Label, 2> Label2{ui::Label(&fra_sc1), ui::Label(&fra_sc2)};
    std::array<ui::Label, 2> Label3{ui::Label(&fra_sc1), ui::Label(&fra_sc2)};
    std::array<ui::Label, 2> Label4{ui::Label(&fra_sc1), ui::Label(&fra_sc2)};
    ui::Button Command1{this}; // OK
    ui::Button Command2{this}; // Cancel
    ui::Button Command3{this}; // 詳細: the layout dialog
    ui::Button Command5{this}; // 位置の保存

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command5_Click();
    void cmd_font_Click();
    void Command4_Click();
    void Command6_Click();

protected:
    void Form_Load() override;

private:
    // The font picker shared by the three font buttons; nullopt when it was cancelled. It opens
    // with what it returned last since this dialog was loaded.
    std::optional<desktop::FontChoice> comm_font_Show();
    // Writes the values in one save, all or none, while the dialog waits and the clock ticks on;
    // `saved` runs once they are stored. A save that fails is told to the user.
    void store(std::vector<settings::Change> changes, std::function<void()> saved = {});
    void readSettings();
    bool schedulesReadAsTimes();
    // Tells why a font of `what` ("時間") at `chosen` points is refused, when its size as stored
    // (`sizeText`; none when it cannot be stored at all) lies outside `key`'s range.
    bool refusesFontSize(const settings::Key &key, const QString &what, float chosen,
                         const std::optional<QString> &sizeText);
    void tell(const QString &text);

    std::optional<desktop::FontChoice> m_lastFont;
    dialogs::PendingSave m_save{*this};
};
