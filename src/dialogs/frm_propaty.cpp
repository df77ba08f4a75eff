// frm_propaty: design properties, loading, OK, Cancel, the clock's place and the font choices.
#include "dialogs/frm_propaty.h"

#include "clock/frm_clock.h"
#include "common/palette.h"
#include "common/readings.h"
#include "desktop/platform.h"
#include "dialogs/frm_ctrl.h"
#include "settings/keys.h"
#include "settings/reads.h"
#include "settings/settingsstore.h"
#include "ui/accessible.h"
#include "ui/icons.h"
#include "ui/program.h"
#include "ui/units.h"

#include <QLineEdit>

#include <algorithm>

using namespace settings::keys;

namespace {

const QString kTitle = QStringLiteral("プロパティ");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

using ui::design;

// The keys a font choice is stored under.
struct FontKeys {
    const settings::Key &face, &size, &bold, &italic;
};

// A font choice as the values of one save: face, size and style are stored whole or not at all.
std::vector<settings::Change> fontValues(const FontKeys &keys, const desktop::FontChoice &choice,
                                         const QString &sizeText)
{
    return {
        {keys.face, choice.face},
        {keys.size, sizeText},
        {keys.bold, common::booleanText(choice.bold)},
        {keys.italic, common::booleanText(choice.italic)},
    };
}

// A caption that our faces draw wider than its design box ("English") would be cut off: the
// button is widened to its caption, its place kept.
void fitCaption(QAbstractButton &button)
{
    const int needed = button.sizeHint().width();
    if (needed > button.QWidget::width())
        button.resize(needed, button.QWidget::height());
}

// A button's own room for its caption, beyond the caption: 3 pixels a side, as the style draws
// its frame. Its size hint would ask for more, the style's least button width.
void fitMnemonicCaption(QPushButton &button)
{
    const int needed = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width() + 2 * 3;
    if (needed <= button.QWidget::width())
        return;
    button.resize(needed, button.QWidget::height());
    // Grown towards the left where the frame it stands in ends: past the frame's line, the frame
    // would cut the caption (時間　Font(T) in 表示). Pixels: the line and a pixel of air.
    if (const QWidget *frame = button.parentWidget(); frame && frame->parentWidget()) {
        const int overflow = button.geometry().right() + 1 - (frame->width() - 3);
        if (overflow > 0)
            button.move(std::max(0, button.x() - overflow), button.y());
    }
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

void fillHours(ui::ComboBox &c)
{
    // The day as the user plans it: from six in the morning round to five, midnight written "0".
    for (int h = 6; h <= 23; ++h)
        c.addItem(twoDigits(h));
    c.addItem(QStringLiteral("0"));
    for (int h = 1; h <= 5; ++h)
        c.addItem(twoDigits(h));
}

void fillMinutes(ui::ComboBox &c)
{
    for (int m = 0; m <= 59; ++m)
        c.addItem(twoDigits(m));
}

void fillLeads(ui::ComboBox &c)
{
    for (int m = 1; m <= 59; ++m)
        c.addItem(twoDigits(m), m);
}

// Readings of the load handler; a text that does not read leaves its control as designed.
using common::isOne;
using common::notZero;

// Each schedule's week takes two rows below its warning, twips: the frames grow by them and what
// lies below moves down, so the dialog is taller than its design by two such rows a schedule.
constexpr float kWeekRows = 570;

// The week's rows in a schedule frame: the days it rings on, 日 to 土, seven toggles as wide as
// the title box (seven check boxes with their captions are wider than the frame), light cyan as
// the title while on, the Sunday red and the Saturday blue as on a calendar; then 祝日は鳴らさない.
void designWeek(ui::Frame &frame, std::array<ui::ToggleButton, 7> &days, ui::CheckBox &holidays)
{
    for (std::size_t i = 0; i < days.size(); ++i) {
        const QStringView name = common::kJapaneseWeekdays[i];
        design(days[i], 144 + float(i) * 336, 1512, 300, 264, name.first(1).toString());
        days[i].setCheckedColor(common::colours::kLightCyan);
        ui::nameByCaptions(days[i], {frame.title(), name.toString()});
    }
    days.front().setForeColor(common::palette(12));
    days.back().setForeColor(common::palette(9));
    design(holidays, 144, 1836, 1860, 228, QStringLiteral("祝日は鳴らさない"));
    ui::nameByCaptions(holidays, {frame.title(), holidays.text()});
    frame.setHeight(frame.height() + kWeekRows);
}

void showWeek(std::array<ui::ToggleButton, 7> &days, ui::CheckBox &holidays, const settings::Key &daysKey,
              const settings::Key &holidaysKey)
{
    // Days that do not read ring every day, as the clock rings them (and says so).
    const common::Weekdays on = common::readWeekdays(settings::read(daysKey)).value_or(common::kEveryDay);
    for (std::size_t i = 0; i < days.size(); ++i)
        days[i].setChecked(on & common::weekdayBit(int(i) + 1));
    holidays.setChecked(isOne(settings::read(holidaysKey)).value_or(false));
}

QString weekText(const std::array<ui::ToggleButton, 7> &days)
{
    common::Weekdays on = 0;
    for (std::size_t i = 0; i < days.size(); ++i)
        on |= days[i].isChecked() ? common::weekdayBit(int(i) + 1) : 0;
    return common::weekdaysText(on);
}

} // namespace

frm_propaty::frm_propaty()
{
    setCaption(kTitle);
    setAccessibleRole(QAccessible::Dialog);
    setWindowIcon(ui::windowIcon(QStringLiteral("properties")));
    setTitleButtons(/*minimise=*/false, /*maximise=*/false);
    setBorderStyle(Border::FixedSingle);
    setGeometryTwips(1260, 1992, 5532, 4536 + 2 * kWeekRows);

    design(fra_lan, 60, 60, 2316, 516, QStringLiteral("言語(&L)"));
    design(opt_lan[0], 72, 216, 948, 228, QStringLiteral("日本語"));
    design(opt_lan[1], 1224, 216, 876, 252, QStringLiteral("English"));
    opt_lan[0].setValue(true);

    design(fra_show, 60, 720, 2316, 3252, QStringLiteral("表示"));
    design(fra_hour, 72, 216, 2172, 516, QStringLiteral("時間表示(&H)"));
    design(opt_hour[0], 72, 216, 1020, 228, QStringLiteral("12時間"));
    design(opt_hour[1], 1152, 216, 948, 228, QStringLiteral("24時間"));
    opt_hour[0].setValue(true);
    design(chk_color, 144, 864, 1092, 300, QStringLiteral("色の変化(&I)"));
    chk_color.setBackColor(common::colours::kLightGrey);
    chk_color.setChecked(true);

    for (ui::TextBox *t : {&Text1, &Text2}) {
        t->setAlignment(ui::Alignment::Centre);
        t->setBackColor(common::colours::kLightGreen);
    }
    for (ui::TextBox *t : {&Text3, &Text4}) {
        t->setAlignment(ui::Alignment::Right);
        t->setBackColor(common::colours::kLightYellow);
    }
    design(Text1, 144, 1296, 2028, 264, QString());
    design(cmd_font, 1080, 1656, 1092, 372, QStringLiteral("日付  Font(&D)"));
    design(Text3, 288, 1728, 444, 264, QStringLiteral("Text3"));
    design(Text2, 144, 2232, 2028, 264, QString());
    design(Command4, 1080, 2592, 1092, 372, QStringLiteral("時間　Font(&T)"));
    design(Text4, 288, 2664, 444, 264, QStringLiteral("Text4"));
    QFont pGothic(QStringLiteral("ＭＳ Ｐゴシック"));
    pGothic.setPointSizeF(10.2);
    for (ui::Label &l : Label5)
        l.setFont(pGothic);
    design(Label5[0], 792, 1800, 228, 300, QStringLiteral("P"));
    design(Label5[1], 792, 2736, 228, 300, QStringLiteral("P"));

    design(fra_scall, 2580, 60, 2820, 3912, QStringLiteral("スケジュール"));
    design(Command6, 1560, 240, 1092, 372, QStringLiteral("予定 Font(&F)"));

    design(fra_sc1, 120, 648, 2604, 1524, QStringLiteral("スケジュール 1(&1)"));
    design(Label1[0], 72, 216, 660, 228, QStringLiteral("ﾀｲﾄﾙ 1"));
    design(chk_sc1use, 1728, 144, 732, 300, QStringLiteral("使用"));
    design(chk_sc1txt, 144, 432, 2316, 264, QString());
    design(cbo_sc1h, 648, 792, 588, 276, QString());
    design(Label2[0], 1296, 864, 228, 228, QStringLiteral("時"));
    design(cbo_sc1m, 1620, 780, 588, 276, QString());
    design(Label3[0], 2232, 864, 228, 228, QStringLiteral("分"));
    design(chk_sc1v, 144, 1224, 732, 228, QStringLiteral("警告"));
    design(cbo_sc1b, 1368, 1152, 588, 276, QString());
    design(Label4[0], 2016, 1224, 516, 228, QStringLiteral("分前"));

    design(fra_sc2, 120, 2280, 2604, 1524, QStringLiteral("スケジュール 2(&2)"));
    design(Label1[1], 72, 216, 732, 228, QStringLiteral("ﾀｲﾄﾙ 2"));
    design(chk_sc2use, 1728, 144, 732, 300, QStringLiteral("使用"));
    design(chk_sc2txt, 144, 432, 2316, 264, QString());
    design(cbo_sc2h, 648, 792, 588, 276, QString());
    design(Label2[1], 1296, 864, 228, 228, QStringLiteral("時"));
    design(cbo_sc2m, 1560, 792, 588, 276, QString());
    design(Label3[1], 2232, 864, 228, 228, QStringLiteral("分"));
    design(chk_sc2v, 144, 1152, 732, 300, QStringLiteral("警告"));
    design(cbo_sc2b, 1368, 1152, 588, 276, QString());
    design(Label4[1], 2016, 1224, 516, 228, QStringLiteral("分前"));

    for (ui::TextBox *t : {&chk_sc1txt, &chk_sc2txt}) {
        t->setAlignment(ui::Alignment::Centre);
        t->setBackColor(common::colours::kLightCyan);
    }
    for (ui::ComboBox *c : {&cbo_sc1h, &cbo_sc2h})
        fillHours(*c);
    for (ui::ComboBox *c : {&cbo_sc1m, &cbo_sc2m})
        fillMinutes(*c);
    for (ui::ComboBox *c : {&cbo_sc1b, &cbo_sc2b})
        fillLeads(*c);
    for (ui::ComboBox *c : {&cbo_sc1h, &cbo_sc1m, &cbo_sc1b, &cbo_sc2h, &cbo_sc2m, &cbo_sc2b})
        c->setText(QString());

    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{&opt_lan[0], &opt_lan[1], &opt_hour[0], &opt_hour[1],
                                                  &chk_color, &chk_sc1use, &chk_sc1v, &chk_sc2use, &chk_sc2v})
        fitCaption(*b);

    design(Command1, 288, 4080, 804, 372, QStringLiteral("&OK"));
    design(Command2, 1296, 4080, 804, 372, QStringLiteral("&Cancel"));
    design(Command3, 3180, 4080, 948, 372, QStringLiteral("詳細(&M)"));
    design(Command5, 4260, 4080, 1092, 372, QStringLiteral("位置の保存(&S)"));
    // A mnemonic makes a caption wider: a button too narrow for it grows just enough.
    for (QPushButton *b : {&cmd_font, &Command4, &Command6, &Command1, &Command2, &Command3, &Command5})
        fitMnemonicCaption(*b);

    designWeek(fra_sc1, chk_sc1day, chk_sc1hol);
    designWeek(fra_sc2, chk_sc2day, chk_sc2hol);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{&chk_sc1hol, &chk_sc2hol})
        fitCaption(*b);
    fra_sc2.setTop(fra_sc2.top() + kWeekRows);
    for (ui::Frame *f : {&fra_scall, &fra_show})
        f->setHeight(f->height() + 2 * kWeekRows);
    for (ui::Button *b : {&Command1, &Command2, &Command3, &Command5})
        b->setTop(b->top() + 2 * kWeekRows);

    // A reader names each field by what labels it on screen: the font button below a face, the
    // "P" beside a size, the frame and the label of a schedule's title, hour, minute and lead.
    using ui::nameByCaptions;
    nameByCaptions(Text1, {cmd_font.text()});
    nameByCaptions(Text3, {cmd_font.text(), Label5[0].text()});
    nameByCaptions(Text2, {Command4.text()});
    nameByCaptions(Text4, {Command4.text(), Label5[1].text()});
    // One schedule's frame and the boxes in it; `row` picks its captions in Label1 to Label4.
    struct ScheduleBoxes {
        int row;
        const ui::Frame &frame;
        ui::TextBox &title;
        ui::ComboBox &hour, &minute;
        const ui::CheckBox &warns;
        ui::ComboBox &lead;
    };
    const auto nameSchedule = [this](const ScheduleBoxes &s) {
        nameByCaptions(s.title, {s.frame.title(), Label1[s.row].text()});
        nameByCaptions(s.hour, {s.frame.title(), Label2[s.row].text()});
        nameByCaptions(s.minute, {s.frame.title(), Label3[s.row].text()});
        nameByCaptions(s.lead, {s.frame.title(), s.warns.text(), Label4[s.row].text()});
    };
    nameSchedule({.row = 0,
                  .frame = fra_sc1,
                  .title = chk_sc1txt,
                  .hour = cbo_sc1h,
                  .minute = cbo_sc1m,
                  .warns = chk_sc1v,
                  .lead = cbo_sc1b});
    nameSchedule({.row = 1,
                  .frame = fra_sc2,
                  .title = chk_sc2txt,
                  .hour = cbo_sc2h,
                  .minute = cbo_sc2m,
                  .warns = chk_sc2v,
                  .lead = cbo_sc2b});

    // OK is the default button, as in any dialog; the title boxes keep Enter, which starts a new
    // line of a title there. The other boxes hold one line each.
    ui::setDefaultButton(this, &Command1);
    chk_sc1txt.setKeepsEnter(true);
    chk_sc2txt.setKeepsEnter(true);
    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
    connect(&Command2, &QPushButton::clicked, this, handler([this] { Command2_Click(); }));
    connect(&Command3, &QPushButton::clicked, this, handler([this] { Command3_Click(); }));
    connect(&Command5, &QPushButton::clicked, this, handler([this] { Command5_Click(); }));
    connect(&cmd_font, &QPushButton::clicked, this, handler([this] { cmd_font_Click(); }));
    connect(&Command4, &QPushButton::clicked, this, handler([this] { Command4_Click(); }));
    connect(&Command6, &QPushButton::clicked, this, handler([this] { Command6_Click(); }));
    // Escape leaves the dialog as Cancel does, so that the keyboard alone can back out of it.
    setEscapeAction([this] { Command2.click(); });
}

frm_propaty::~frm_propaty() = default;

void frm_propaty::Form_Load()
{
    readSettings();
    ui::Program::current().show(*this);
}

// Fills the fields from the store, which looks at its file once for all of them.
void frm_propaty::readSettings()
{
    const settings::Store::ReadBatch batch(settings::defaultStore());
    if (const auto on = notZero(settings::read(kColour)))
        chk_color.setChecked(*on);
    if (const auto english = notZero(settings::read(kLanguage)))
        opt_lan[*english ? 1 : 0].setValue(true);
    if (const auto hours24 = notZero(settings::read(kHourMode)))
        opt_hour[*hours24 ? 1 : 0].setValue(true);

    dfname = settings::read(kDateFace);
    Text1.setText(dfname.toString());
    dfsize = settings::read(kDateSize);
    Text3.setText(dfsize.toString());
    hfname = settings::read(kTimeFace);
    Text2.setText(hfname);
    if (const auto size = common::readByte(settings::read(kTimeSize))) {
        hfsize = *size;
        Text4.setText(common::numberText(int(hfsize)));
    }

    // Only 1 checks "使用"; anything else keeps its cleared design state.
    if (isOne(settings::read(kUse1)).value_or(false))
        chk_sc1use.setChecked(true);
    if (isOne(settings::read(kUse2)).value_or(false))
        chk_sc2use.setChecked(true);
    chk_sc1txt.setText(settings::read(kTitle1));
    chk_sc2txt.setText(settings::read(kTitle2));
    cbo_sc1h.setText(settings::read(kHour1));
    cbo_sc1m.setText(settings::read(kMinute1));
    cbo_sc1b.setText(settings::read(kLead1));
    cbo_sc2h.setText(settings::read(kHour2));
    cbo_sc2m.setText(settings::read(kMinute2));
    cbo_sc2b.setText(settings::read(kLead2));
    if (const auto on = isOne(settings::read(kWarn1)))
        chk_sc1v.setChecked(*on);
    if (const auto on = isOne(settings::read(kWarn2)))
        chk_sc2v.setChecked(*on);
    showWeek(chk_sc1day, chk_sc1hol, kDays1, kHolidaysOff1);
    showWeek(chk_sc2day, chk_sc2hol, kDays2, kHolidaysOff2);
}

void frm_propaty::tell(const QString &text)
{
    desktop::services().messageBox->tell(this, kTitle, text);
}

void frm_propaty::store(std::vector<settings::Change> changes, std::function<void()> saved)
{
    m_save.start(std::move(changes), QStringLiteral("設定を保存できませんでした。"), std::move(saved));
}

// An hour, minute or lead that the clock cannot read as a time would switch its schedule off for
// good, so OK names the first such field and stores nothing.
bool frm_propaty::schedulesReadAsTimes()
{
    struct Field {
        ui::ComboBox *box;
        int schedule;
        enum { Hour, Minute, Lead } kind;
    };
    const Field fields[] = {
        {&cbo_sc1h, 1, Field::Hour}, {&cbo_sc1m, 1, Field::Minute}, {&cbo_sc1b, 1, Field::Lead},
        {&cbo_sc2h, 2, Field::Hour}, {&cbo_sc2m, 2, Field::Minute}, {&cbo_sc2b, 2, Field::Lead},
    };
    for (const Field &f : fields) {
        const QString text = f.box->text();
        bool reads = false;
        QString message;
        switch (f.kind) {
        case Field::Hour:
            reads = common::timeOfDay(text, u"00").has_value();
            message = QStringLiteral("スケジュール %1 の「時」は 0 から 23 の半角数字で入力してください。");
            break;
        case Field::Minute:
            reads = common::timeOfDay(u"0", text).has_value();
            message = QStringLiteral("スケジュール %1 の「分」は 0 から 59 の半角数字で入力してください。");
            break;
        case Field::Lead:
            reads = common::leadAsTimeOfDay(text).has_value();
            message =
                QStringLiteral("スケジュール %1 の警告の「分前」は 0 から 59 の半角数字で入力してください。");
            break;
        }
        if (reads)
            continue;
        tell(message.arg(f.schedule));
        f.box->setFocus(Qt::OtherFocusReason);
        if (QLineEdit *edit = f.box->lineEdit())
            edit->selectAll();
        return false;
    }
    return true;
}

void frm_propaty::Command1_Click()
{
    if (m_save.busy() || !schedulesReadAsTimes())
        return;
    // One save: a disk that fills halfway stores none of them, not the first few.
    std::vector<settings::Change> values = {
        {kColour, flag(chk_color.isChecked())},
        {kLanguage, flag(!opt_lan[0].value())},
        {kHourMode, flag(!opt_hour[0].value())},
        {kUse1, flag(chk_sc1use.isChecked())},
        {kUse2, flag(chk_sc2use.isChecked())},
        {kTitle1, chk_sc1txt.text()},
        {kTitle2, chk_sc2txt.text()},
        {kHour1, cbo_sc1h.text()},
        {kMinute1, cbo_sc1m.text()},
        {kHour2, cbo_sc2h.text()},
        {kMinute2, cbo_sc2m.text()},
        {kWarn1, flag(chk_sc1v.isChecked())},
        {kWarn2, flag(chk_sc2v.isChecked())},
        {kLead1, cbo_sc1b.text()},
        {kLead2, cbo_sc2b.text()},
        {kDays1, weekText(chk_sc1day)},
        {kHolidaysOff1, flag(chk_sc1hol.isChecked())},
        {kDays2, weekText(chk_sc2day)},
        {kHolidaysOff2, flag(chk_sc2hol.isChecked())},
    };
    // A save that fails leaves the dialog open with its edits; OK may be pressed again.
    store(std::move(values), [] {
        ui::unload<frm_propaty>();
        // The clock's activation applies what was stored; a clock the user closed stays closed.
        if (frm_Clock *clock = ui::loaded<frm_Clock>()) {
            clock->schedulesStored();
            ui::Program::current().giveFocus(*clock);
        }
    });
}

void frm_propaty::Command2_Click()
{
    if (m_save.busy())
        return; // the save's answer comes to this dialog
    ui::unload<frm_propaty>();
    if (frm_Clock *clock = ui::loaded<frm_Clock>())
        ui::Program::current().giveFocus(*clock);
}

void frm_propaty::Command3_Click()
{
    ui::show<frm_ctrl>();
}

void frm_propaty::Command5_Click()
{
    const frm_Clock *clock = ui::loaded<frm_Clock>();
    if (!clock) {
        tell(QStringLiteral("時計のウィンドウが開いていないため、位置を保存できません。"));
        return;
    }
    // Where the clock comes up from what is stored: a window dragged partly off the screen, or
    // made larger than it by hand, is stored whole on the screen, so that no start repeats it.
    const QRect kept = clock->fittedOnScreen();
    // One save, so that a stored place never has the size of one save and the edges of another.
    std::vector<settings::Change> values = {
        {kWidth, common::numberText(ui::toTwips(kept.width()))},
        {kHeight, common::numberText(ui::toTwips(kept.height()))},
        {kLeft, common::numberText(ui::toTwips(kept.x()))},
        {kTop, common::numberText(ui::toTwips(kept.y()))},
    };
    // Where the compositor places the windows (Wayland) the clock's place reads as nonsense: the
    // place stored for the X sessions is kept, and only the size is saved.
    if (!desktop::runningPlatformPlacesWindows())
        values.erase(values.begin() + 2, values.end());
    store(std::move(values));
}

std::optional<desktop::FontChoice> frm_propaty::comm_font_Show()
{
    if (m_save.busy())
        return std::nullopt; // a choice now could not be saved
    std::optional<desktop::FontChoice> choice = desktop::services().fontPicker->pick(this, m_lastFont);
    if (choice)
        m_lastFont = choice;
    return choice;
}

bool frm_propaty::refusesFontSize(const settings::Key &key, const QString &what, float chosen,
                                  const std::optional<QString> &sizeText)
{
    // A size the clock would not draw as chosen (past its key's range, or past whole points a byte
    // holds) is refused whole, so that face and size never disagree and the clock shows the choice.
    if (sizeText && !settings::heldToRange(key, *sizeText))
        return false;
    tell(QStringLiteral("%1の文字の大きさは %2 から %3 ポイントまでです。%4 ポイントは選べません。")
             .arg(what, common::numberText(key.range->least), common::numberText(key.range->most),
                  common::numberText(chosen)));
    return true;
}

void frm_propaty::Command4_Click()
{
    const auto choice = comm_font_Show();
    if (!choice)
        return;
    const auto size = common::roundToByte(double(choice->size));
    const std::optional<QString> rounded =
        size ? std::optional(common::numberText(int(*size))) : std::nullopt;
    if (refusesFontSize(kTimeSize, QStringLiteral("時間"), choice->size, rounded))
        return;
    const QString sizeText = *rounded;
    store(fontValues({kTimeFace, kTimeSize, kTimeBold, kTimeItalic}, *choice, sizeText),
          [this, choice = *choice, size = *size, sizeText] {
              hfname = choice.face;
              Text2.setText(hfname);
              hfsize = size;
              Text4.setText(sizeText);
              hfbold = choice.bold;
              hfitalic = choice.italic;
          });
}

void frm_propaty::cmd_font_Click()
{
    const auto choice = comm_font_Show();
    if (!choice)
        return;
    const QString sizeText = common::numberText(choice->size);
    if (refusesFontSize(kDateSize, QStringLiteral("日付"), choice->size, sizeText))
        return;
    store(fontValues({kDateFace, kDateSize, kDateBold, kDateItalic}, *choice, sizeText),
          [this, choice = *choice, sizeText] {
              dfname = choice.face;
              Text1.setText(choice.face);
              dfsize = choice.size;
              Text3.setText(sizeText);
              dfbold = choice.bold;
              dfitalic = choice.italic;
          });
}

void frm_propaty::Command6_Click()
{
    const auto choice = comm_font_Show();
    if (!choice)
        return;
    const QString sizeText = common::numberText(choice->size);
    if (refusesFontSize(kScheduleSize, QStringLiteral("予定"), choice->size, sizeText))
        return;
    store(fontValues({kScheduleFace, kScheduleSize, kScheduleBold, kScheduleItalic}, *choice, sizeText));
}
