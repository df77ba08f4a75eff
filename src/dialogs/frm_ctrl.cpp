// frm_ctrl: design properties, loading from the store, OK, Cancel, 標準, Color and the size bar.
#include "dialogs/frm_ctrl.h"

#include "common/readings.h"
#include "desktop/services.h"
#include "settings/keys.h"
#include "settings/reads.h"
#include "settings/settingsstore.h"
#include "ui/accessible.h"
#include "ui/program.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>

using namespace settings::keys;

namespace {

const QString kCaption = QStringLiteral("配置の変更");

// 標準 puts in the defaults read at loading, which are what the clock uses while nothing is
// stored: 標準 and OK bring back the clock's own look.
common::ColourValue defaultGaugeColour()
{
    return common::ColourValue(common::readInt32(kGaugeColour.defaultValue).value_or(0));
}

// What OK stores for a box: its number read leniently, so text that holds no number stores "0".
QString lenientNumberText(const ui::TextBox &box)
{
    return common::numberText(common::readLenient(box.text()));
}

// Every label stands in a frame. Transparent, so that it shows the frame's face: the style paints
// frames a shade apart from the window face that an opaque label would be filled with.
void designLabel(ui::Label &label, float left, float top, float width, float height, const QString &caption)
{
    ui::design(label, left, top, width, height, caption);
    label.setBackStyle(ui::BackStyle::Transparent);
}

void designBox(ui::TextBox &box, float left, float top, float width, float height, ui::Alignment alignment)
{
    box.setGeometryTwips(left, top, width, height);
    box.setAlignment(alignment);
}

} // namespace

frm_ctrl::frm_ctrl()
{
    setCaption(kCaption);
    setAccessibleRole(QAccessible::Dialog);
    setBorderStyle(Border::FixedSingle);
    setTitleButtons(/*minimise=*/false, /*maximise=*/false);
    setGeometryTwips(1056, 1656, 3648, 4488);

    const QString left = QStringLiteral("左端");
    const QString top = QStringLiteral("上端");
    constexpr auto right = ui::Alignment::Right;

    ui::design(Frame2, 120, 120, 1512, 1092, QStringLiteral("日付(&D)"));
    designLabel(Label1[2], 120, 360, 492, 252, left);
    designBox(Text3, 660, 300, 672, 264, right);
    designLabel(Label1[3], 120, 720, 492, 252, top);
    designBox(Text4, 660, 660, 672, 264, right);

    ui::design(Frame1, 120, 1320, 1512, 1092, QStringLiteral("時間(&T)"));
    designLabel(Label1[0], 120, 360, 492, 252, left);
    designBox(Text1, 660, 300, 672, 264, right);
    designLabel(Label1[1], 120, 720, 492, 252, top);
    designBox(Text2, 660, 660, 672, 264, right);

    ui::design(Frame3, 1860, 120, 1632, 1932, QStringLiteral("曜日(&W)"));
    designLabel(Label1[5], 120, 360, 492, 252, left);
    designBox(Text5, 660, 300, 732, 264, right);
    designLabel(Label1[4], 120, 660, 492, 252, top);
    designBox(Text6, 660, 660, 732, 264, right);
    designLabel(Label2, 180, 1080, 852, 252, QStringLiteral("Font Size"));
    designBox(Text7, 540, 1380, 852, 264, ui::Alignment::Centre);
    Text7.setForeColor(common::colours::kPureBlue);
    HScroll1.setGeometryTwips(540, 1620, 852, 192);
    HScroll1.setMinimum(1);
    HScroll1.setMaximum(50);
    HScroll1.setValue(1);

    ui::design(Frame4, 300, 2520, 3072, 1392, QStringLiteral("ゲージ(&G)"));
    designLabel(Label3, 120, 300, 492, 252, QStringLiteral("横幅"));
    designBox(Text8, 660, 240, 672, 264, right);
    designLabel(Label4, 120, 660, 432, 252, QStringLiteral("高さ"));
    designBox(Text9, 660, 600, 672, 264, right);
    designLabel(Label1[6], 1560, 300, 492, 252, left);
    designBox(Text10, 2100, 240, 672, 264, right);
    designLabel(Label1[7], 1560, 660, 492, 252, top);
    designBox(Text11, 2100, 600, 672, 264, right);
    designLabel(Label5, 720, 1080, 372, 252, QStringLiteral("色"));
    designBox(Text12, 1080, 1020, 696, 288, ui::Alignment::Left);
    ui::design(Command3, 2040, 960, 780, 372, QStringLiteral("Co&lor"));

    ui::design(Command1, 360, 4080, 852, 360, QStringLiteral("&OK"));
    ui::design(Command2, 1440, 4080, 852, 360, QStringLiteral("&Cancel"));
    ui::design(Command4, 2700, 4080, 852, 372, QStringLiteral("標準(&S)"));
    ui::setDefaultButton(this, &Command1);

    // A reader names each field by the frame and the label it stands with, as it is seen.
    using ui::nameByCaptions;
    nameByCaptions(Text3, {Frame2.title(), Label1[2].text()});
    nameByCaptions(Text4, {Frame2.title(), Label1[3].text()});
    nameByCaptions(Text1, {Frame1.title(), Label1[0].text()});
    nameByCaptions(Text2, {Frame1.title(), Label1[1].text()});
    nameByCaptions(Text5, {Frame3.title(), Label1[5].text()});
    nameByCaptions(Text6, {Frame3.title(), Label1[4].text()});
    nameByCaptions(Text7, {Frame3.title(), Label2.text()});
    nameByCaptions(HScroll1, {Frame3.title(), Label2.text()});
    nameByCaptions(Text8, {Frame4.title(), Label3.text()});
    nameByCaptions(Text9, {Frame4.title(), Label4.text()});
    nameByCaptions(Text10, {Frame4.title(), Label1[6].text()});
    nameByCaptions(Text11, {Frame4.title(), Label1[7].text()});
    nameByCaptions(Text12, {Frame4.title(), Label5.text()});

    // Connected after the design values, so that setting them runs no handler.
    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
    connect(&Command2, &QPushButton::clicked, this, handler([this] { Command2_Click(); }));
    connect(&Command3, &QPushButton::clicked, this, handler([this] { Command3_Click(); }));
    connect(&Command4, &QPushButton::clicked, this, handler([this] { Command4_Click(); }));
    connect(&HScroll1, &ui::ScrollBar::changed, this, handler([this] { HScroll1_Change(); }));
    // Escape leaves the dialog as Cancel does, so that the keyboard alone can back out of it.
    setEscapeAction([this] { Command2.click(); });
}

frm_ctrl::~frm_ctrl() = default;

QString frm_ctrl::sizeText(const QString &size)
{
    return QLatin1Char(' ') + size + QStringLiteral(" ﾎﾟｲﾝﾄ");
}

void frm_ctrl::Form_Load()
{
    // Stored texts go in as the clock uses them (a number beyond its range as the nearer end); OK
    // reads them as numbers. The file is looked at once for all.
    const settings::Store::ReadBatch batch(settings::defaultStore());
    Text3.setText(settings::read(kDateLeft));
    Text4.setText(settings::read(kDateTop));
    Text1.setText(settings::read(kTimeLeft));
    Text2.setText(settings::read(kTimeTop));
    Text5.setText(settings::read(kWeekdayLeft));
    Text6.setText(settings::read(kWeekdayTop));
    Text7.setText(sizeText(settings::read(kWeekdaySize)));
    showSizeOnBar();
    Text8.setText(settings::read(kGaugeWidth));
    Text9.setText(settings::read(kGaugeHeight));
    Text10.setText(settings::read(kGaugeLeft));
    Text11.setText(settings::read(kGaugeTop));

    // A stored colour that is no 24-bit colour value (written by something else) leaves the
    // sample at the default blue; OK then stores that blue.
    const std::optional<std::int32_t> colour = common::readInt32(settings::read(kGaugeColour));
    const bool isColour = colour && *colour >= 0 && *colour <= 0xFFFFFF;
    setSampleColour(isColour ? common::ColourValue(*colour) : defaultGaugeColour());
}

void frm_ctrl::Command1_Click()
{
    // One save: a disk that fills halfway stores none of them, not the first few.
    std::vector<settings::Change> values = {
        {kWeekdaySize, lenientNumberText(Text7)},
        {kDateLeft, lenientNumberText(Text3)},
        {kDateTop, lenientNumberText(Text4)},
        {kTimeLeft, lenientNumberText(Text1)},
        {kTimeTop, lenientNumberText(Text2)},
        {kWeekdayLeft, lenientNumberText(Text5)},
        {kWeekdayTop, lenientNumberText(Text6)},
        {kGaugeColour, common::numberText(std::int64_t(Text12.backColor()))},
        {kGaugeWidth, lenientNumberText(Text8)},
        {kGaugeHeight, lenientNumberText(Text9)},
        {kGaugeLeft, lenientNumberText(Text10)},
        {kGaugeTop, lenientNumberText(Text11)},
    };
    // A save that fails leaves the dialog open with its edits, so that OK can be tried again. The
    // clock is not given the focus: its places and sizes change at its next activation.
    m_save.start(std::move(values), QStringLiteral("配置を保存できませんでした。"),
                 [this] { ui::Program::current().unload(this); });
}

void frm_ctrl::Command2_Click()
{
    if (m_save.busy())
        return; // the save's answer comes to this dialog
    ui::Program::current().unload(this);
}

void frm_ctrl::Command3_Click()
{
    const common::ColourValue initial = m_pickerColour.value_or(Text12.backColor());
    const std::optional<common::ColourValue> chosen = desktop::services().colourPicker->pick(this, initial);
    if (!chosen)
        return; // cancelled: nothing changes
    m_pickerColour = *chosen;
    setSampleColour(*chosen);
}

void frm_ctrl::Command4_Click()
{
    if (!desktop::services().messageBox->askYesNo(this, QStringLiteral("処理の確認"),
                                                  QStringLiteral("標準値に戻しますか？")))
        return;
    // Into the controls only; OK stores them.
    Text3.setText(kDateLeft.defaultValue.toString());
    Text4.setText(kDateTop.defaultValue.toString());
    Text1.setText(kTimeLeft.defaultValue.toString());
    Text2.setText(kTimeTop.defaultValue.toString());
    Text5.setText(kWeekdayLeft.defaultValue.toString());
    Text6.setText(kWeekdayTop.defaultValue.toString());
    Text7.setText(sizeText(kWeekdaySize.defaultValue.toString()));
    showSizeOnBar();
    Text8.setText(kGaugeWidth.defaultValue.toString());
    Text9.setText(kGaugeHeight.defaultValue.toString());
    Text10.setText(kGaugeLeft.defaultValue.toString());
    Text11.setText(kGaugeTop.defaultValue.toString());
    setSampleColour(defaultGaugeColour());
}

void frm_ctrl::showSizeOnBar()
{
    // The bar starts where its box stands, so that its first step goes on from the size shown
    // (12 to 13), not from 1, and a reader hears the size the box says.
    const double size = common::roundHalfEven(common::readLenient(Text7.text()));
    const QSignalBlocker keepsTheText(HScroll1);
    HScroll1.setValue(int(std::clamp(size, double(HScroll1.minimum()), double(HScroll1.maximum()))));
}

void frm_ctrl::setSampleColour(common::ColourValue colour)
{
    Text12.setBackColor(colour);
    // The sample shows its colour only as a colour: a reader gets it in words and digits.
    Text12.editor()->setAccessibleDescription(common::colourText(colour));
}

void frm_ctrl::HScroll1_Change()
{
    Text7.setText(sizeText(common::numberText(HScroll1.value())));
}
