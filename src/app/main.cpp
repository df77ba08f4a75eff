// Start-up and end of ソミラ: one clock per user, platform, fonts, translations, services, the clock window.
#include "clock/frm_clock.h"
#include "clock/programend.h"
#include "desktop/heap.h"
#include "desktop/platform.h"
#include "desktop/services.h"
#include "desktop/singleinstance.h"
#include "desktop/ximages.h"
#include "dialogs/frm_propaty.h"
#include "info/frm_from.h"
#include "info/frm_ver.h"
#include "settings/settingsstore.h"
#include "ui/fonts.h"
#include "ui/program.h"

#include <QApplication>

#include <csignal>

#include <unistd.h>

int main(int argc, char *argv[])
{
    desktop::keepLargeBlocksOutOfTheHeap();
    // X first, where the windows' places are applied, else Wayland; a platform the user chose wins.
    desktop::choosePlatform();
    desktop::preferXImagesWithoutSharedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("somira"));
    QApplication::setDesktopFileName(QStringLiteral("somira"));
    // A clock already running for this user is asked to come to the front, and this start ends
    // before it makes a window or reads a setting.
    desktop::SingleInstance instance;
    switch (instance.start()) {
    case desktop::SingleInstance::Start::First:
        break;
    case desktop::SingleInstance::Start::HandedOver:
        return 0;
    case desktop::SingleInstance::Start::NoAnswer:
        return 1;
    }
    // Said once, so that nobody takes windows opening elsewhere than they were put for a fault.
    if (!desktop::runningPlatformPlacesWindows())
        qInfo("ソミラ: on Wayland the compositor places the windows; their stored places are not applied");
    QApplication::setQuitOnLastWindowClosed(false);
    // The ticking thread never waits on the settings file: the store's own thread looks at it.
    settings::defaultStore().lookInBackground();
    ui::installDesignFonts();
    desktop::installJapaneseTranslations(app);
    desktop::installQtServices();

    int status = 0;
    ProgramEnd::Saves saves = ProgramEnd::Saves::Landed;
    int endSignal = 0;
    {
        ui::Program program;
        // SIGTERM, SIGHUP and SIGINT end the program as 終了 does, the saves asked for landing first.
        ProgramEnd end(program);
        frm_Clock::setMenuCommands(
            {[] { ui::show<frm_propaty>(); }, [] { ui::show<frm_ver>(); }, [] { ui::show<frm_from>(); }});
        QObject::connect(&program, &ui::Program::ended, &app, [] { QCoreApplication::exit(0); });
        // Loads the clock afresh when it was closed while other windows kept the program running.
        QObject::connect(&instance, &desktop::SingleInstance::raiseRequested, &program,
                         [&program] { program.runHandler([] { ui::show<frm_Clock>(); }); });
        ui::show<frm_Clock>();
        status = QApplication::exec();
        // An OK just before 終了 or a signal is on the disk before the program goes, or told.
        saves = end.finishSaves();
        endSignal = end.endSignal();
    }
    if (saves != ProgramEnd::Saves::Unfinished) {
        desktop::setServices(nullptr);
        settings::setDefaultStore(nullptr);
    }
    // Ended by a signal, the process ends as that signal ends it, so that whoever sent it sees so.
    if (endSignal)
        ::raise(endSignal);
    // A save the wait gave up on is not waited for: the file holds the old settings or the new.
    if (saves == ProgramEnd::Saves::Unfinished)
        ::_exit(1);
    // A save lost at the end is no success.
    return saves == ProgramEnd::Saves::Landed ? status : 1;
}
