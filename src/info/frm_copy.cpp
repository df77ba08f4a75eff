// frm_copy: the copyright window, reached from the version window; leads on to the self-introduction.
#include "info/frm_copy.h"

#include "info/frm_infome.h"
#include "info/frm_ver.h"
#include "info/pages.h"
#include "ui/program.h"

#include <QIcon>

frm_copy::frm_copy()
{
    setCaption(QStringLiteral("著作権"));
    setWindowIcon(QIcon()); // none of its own, and not the application's either
    setBorderStyle(Border::FixedSingle);
    setTitleButtons(false, false);
    setGeometryTwips(1284, 1764, 5352, 3504); // covers frm_ver at their design places

    Command1.setObjectName(QStringLiteral("Command1"));
    ui::design(Command1, 1620, 3060, 876, 372, QStringLiteral("OK"));

    Command2.setObjectName(QStringLiteral("Command2"));
    ui::design(Command2, 2880, 3060, 876, 372, QStringLiteral("紹介"));

    OLE1.setObjectName(QStringLiteral("OLE1"));
    OLE1.setGeometryTwips(72, 72, 5196, 2892);
    OLE1.setBackColor(common::rgb(255, 224, 192));
    info::loadPage(OLE1, info::Page::Copyright);

    setTabOrder(&Command1, &Command2);
    setTabOrder(&Command2, &OLE1);

    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
    connect(&Command2, &QPushButton::clicked, this, handler([this] { Command2_Click(); }));
    // Escape closes this page alone, as its close box does; its buttons may close more.
    setEscapeAction([this] { close(); });
}

// Closes the version window it came from too (if that is still open).
void frm_copy::Command1_Click()
{
    ui::unload<frm_ver>();
    ui::unload<frm_copy>();
}

void frm_copy::Command2_Click()
{
    ui::unload<frm_copy>();
    ui::show<frm_infome>();
}
