// The installed services, the standard set and Qt's Japanese translations.
#include "desktop/services.h"

#include "desktop/qtservices.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace desktop {

namespace {

// The one slot behind services(), hasServices() and setServices(), null until a set is installed.
// Being a function-local static, it is built on first use, whatever the order of static
// initialisation.
std::unique_ptr<Services> &installed()
{
    static std::unique_ptr<Services> current;
    return current;
}

} // namespace

Services &services()
{
    Services *current = installed().get();
    if (!current)
        qFatal("desktop::services() used before installQtServices() or a test's fakes were installed");
    return *current;
}

bool hasServices()
{
    return installed() != nullptr;
}

std::unique_ptr<Services> setServices(std::unique_ptr<Services> next)
{
    // After the swap `next` holds the former set: a caller that drops the result destroys it, and
    // references taken from services() before then dangle.
    std::swap(installed(), next);
    return next;
}

std::unique_ptr<Services> makeQtServices()
{
    auto s = std::make_unique<Services>();
    s->clock = std::make_unique<SystemClock>();
    s->secondTimers = [](QObject *parent) -> std::unique_ptr<SecondTimer> {
        return std::make_unique<PreciseSecondTimer>(parent);
    };
    s->beeper = std::make_unique<BackgroundBeeper>([] { return std::make_unique<CanberraBell>(); });
    s->fontPicker = std::make_unique<DialogFontPicker>();
    s->colourPicker = std::make_unique<DialogColourPicker>();
    s->messageBox = std::make_unique<DialogMessageBox>();
    return s;
}

void installQtServices()
{
    setServices(makeQtServices());
}

bool installJapaneseTranslations(QCoreApplication &app)
{
    const QString name = QStringLiteral("somira_qtbase_ja");
    // The object name marks an earlier success, so a repeated call adds no second translator.
    if (app.findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto translator = std::make_unique<QTranslator>();
    // A failed load leaves nothing under that name, so a later call tries again.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setObjectName(name);
    translator->setParent(&app);
    // installTranslator() takes no ownership; `app` deletes the translator as its parent, so the
    // unique_ptr must let go.
    app.installTranslator(translator.release());
    return true;
}

} // namespace desktop
