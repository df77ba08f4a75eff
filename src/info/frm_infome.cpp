// frm_infome: the author's self-introduction, where the version and the author's chains meet.
#include "info/frm_infome.h"

#include "info/frm_from.h"
#include "info/frm_ver.h"
#include "info/pages.h"
#include "ui/program.h"

#include <QIcon>

frm_infome::frm_infome()
{
    setCaption(QStringLiteral("自己紹介"));
    setWindowIcon(QIcon()); // none of its own, and not the application's either
    setBorderStyle(Border::FixedSingle);
    setTitleButtons(false, false);
    setGeometryTwips(1140, 1692, 5556, 4536);

    // Sized to the page, wider than the window: its right part lies beyond the window's edge.
    OLE1.setObjectName(QStringLiteral("OLE1"));
    OLE1.setGeometryTwips(0, 0, 7104, 3984);
    info::loadPage(OLE1, info::Page::SelfIntroduction);

    Command1.setObjectName(QStringLiteral("Command1"));
    ui::design(Command1, 1680, 4080, 972, 372, QStringLiteral("戻る"));

    Command2.setObjectName(QStringLiteral("Command2"));
    ui::design(Command2, 2880, 4080, 972, 372, QStringLiteral("確認"));

    setTabOrder(&OLE1, &Command1);
    setTabOrder(&Command1, &Command2);

    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
    connect(&Command2, &QPushButton::clicked, this, handler([this] { Command2_Click(); }));
    // Escape closes this page alone, as its close box does; its buttons may close more.
    setEscapeAction([this] { close(); });
}

// Back always leads to the author's note, whichever page led here.
void frm_infome::Command1_Click()
{
    ui::unload<frm_infome>();
    ui::show<frm_from>();
}

// Closes the pages of both chains except the copyright window.
void frm_infome::Command2_Click()
{
    ui::unload<frm_infome>();
    ui::unload<frm_from>();
    ui::unload<frm_ver>();
}
