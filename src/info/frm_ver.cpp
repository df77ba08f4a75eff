// frm_ver: the version window, light text on black; leads on to the copyright window.
#include "info/frm_ver.h"

#include "info/frm_copy.h"
#include "info/pages.h"
#include "ui/program.h"

#include <QIcon>

frm_ver::frm_ver()
{
    setCaption(QStringLiteral("バージョン情報"));
    setWindowIcon(QIcon()); // none of its own, and not the application's either
    setBorderStyle(Border::Sizable);
    setTitleButtons(false, false);
    setBackColor(common::rgb(0, 0, 0));
    setGeometryTwips(1320, 2016, 4356, 3012);

    // Wider than the window: its right part lies beyond the window's edge.
    Document1.setObjectName(QStringLiteral("Document1"));
    Document1.setGeometryTwips(60, 60, 5760, 2136);
    Document1.setBackStyle(ui::BackStyle::Transparent); // the window's black shows behind the text
    info::loadPage(Document1, info::Page::Version);

    Command1.setObjectName(QStringLiteral("Command1"));
    ui::design(Command1, 1080, 2340, 912, 432, QStringLiteral("OK"));

    Command2.setObjectName(QStringLiteral("Command2"));
    ui::design(Command2, 2340, 2340, 912, 432, QStringLiteral("著作権"));

    setTabOrder(&Document1, &Command1);
    setTabOrder(&Command1, &Command2);

    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
    connect(&Command2, &QPushButton::clicked, this, handler([this] { Command2_Click(); }));
    // Escape closes this page alone, as its close box does; its buttons may close more.
    setEscapeAction([this] { close(); });
}

void frm_ver::Command1_Click()
{
    ui::unload<frm_ver>();
}

// The copyright window opens over this one, which stays open beneath it.
void frm_ver::Command2_Click()
{
    ui::show<frm_copy>();
}
