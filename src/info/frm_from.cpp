// frm_from: the window with the author's note, opened from the clock's popup menu.
#include "info/frm_from.h"

#include "info/frm_infome.h"
#include "info/pages.h"
#include "ui/program.h"

#include <QIcon>

frm_from::frm_from()
{
    setCaption(QStringLiteral("作者より"));
    setWindowIcon(QIcon()); // none of its own, and not the application's either
    setBorderStyle(Border::FixedSingle);
    setTitleButtons(false, false);
    setGeometryTwips(792, 1236, 6156, 5388);

    Command1.setObjectName(QStringLiteral("Command1"));
    ui::design(Command1, 3120, 4920, 876, 372, QStringLiteral("終了"));

    OLE1[0].setObjectName(QStringLiteral("OLE1(0)"));
    OLE1[0].setGeometryTwips(120, 120, 5904, 4692);
    info::loadPage(OLE1[0], info::Page::FromTheAuthor);

    // The forward button stands left of "終了" and is the window's default button.
    Command2.setObjectName(QStringLiteral("Command2"));
    ui::design(Command2, 1920, 4920, 852, 372, QStringLiteral("次へ"));
    ui::setDefaultButton(this, &Command2);

    setTabOrder(&Command1, &OLE1[0]);
    setTabOrder(&OLE1[0], &Command2);

    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
    connect(&Command2, &QPushButton::clicked, this, handler([this] { Command2_Click(); }));
    // Escape closes this page alone, as its close box does; its buttons may close more.
    setEscapeAction([this] { close(); });
}

void frm_from::Command1_Click()
{
    ui::unload<frm_from>();
}

void frm_from::Command2_Click()
{
    ui::unload<frm_from>();
    ui::show<frm_infome>();
}
