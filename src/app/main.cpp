// Start-up of ソミラ: platform, fonts, translations and services, then the clock window.
#include "clock/frm_clock.h"
#include "dialogs/frm_propaty.h"
#include "info/frm_from.h"
#include "info/frm_ver.h"
#include "ui/fonts.h"
#include "ui/program.h"
#include "ui/services.h"

#include <QApplication>

namespace {

// The program places its own windows, which Wayland does not allow: on a Wayland session it runs
// through XWayland when there is one. A platform the user chose wins.
void preferXcbOnWayland()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

int main(int argc, char *argv[])
{
    preferXcbOnWayland();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("somira"));
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installDesignFonts();
    ui::installJapaneseTranslations(app);
    ui::installQtServices();

    int status = 0;
    {
        ui::Program program;
        frm_Clock::setMenuCommands({[] { ui::show<frm_propaty>(); }, [] { ui::show<frm_ver>(); },
                                    [] { ui::show<frm_from>(); }});
        QObject::connect(&program, &ui::Program::ended, &app, [] { QCoreApplication::exit(0); });
        ui::show<frm_Clock>();
        status = QApplication::exec();
    }
    ui::setServices(nullptr);
    return status;
}
