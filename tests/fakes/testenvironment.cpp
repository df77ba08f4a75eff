// What a window test needs: fake services, a settings store in a temporary folder, a program.
#include "fakes/testenvironment.h"

#include "fakes/settleevents.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <private/qwindow_p.h>

namespace fakes {

TestEnvironment::StoreScope::StoreScope(const QString &path)
{
    settings::setDefaultStore(std::make_unique<settings::Store>(settings::Store::atPath(path)));
    settings::defaultStore().lookInBackground(); // as the program reads: never on the ticking thread
}

TestEnvironment::StoreScope::~StoreScope()
{
    settings::setDefaultStore(nullptr);
}

TestEnvironment::TestEnvironment() : m_store(m_dir.filePath(QStringLiteral("Tavrin.ini")))
{
    ui::installDesignFonts();
}

TestEnvironment::~TestEnvironment() = default;

void setExposed(QWidget &window, bool exposed)
{
    // As Qt takes an expose from the window system: the window's state first, then the event. The
    // offscreen platform's own expose events follow its window's visibility alone.
    QWindow *handle = window.windowHandle();
    QWindowPrivate::get(handle)->exposed = exposed;
    QExposeEvent event(exposed ? QRegion(QRect(QPoint(), handle->size())) : QRegion());
    QCoreApplication::sendEvent(handle, &event);
}

QString TestEnvironment::storePath() const
{
    return m_dir.filePath(QStringLiteral("Tavrin.ini"));
}

QByteArray TestEnvironment::storeBytes() const
{
    QFile file(storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void TestEnvironment::put(QStringView section, QStringView key, const QString &value)
{
    const settings::WriteResult r = store().write(section, key, value);
    QVERIFY2(r.ok, qPrintable(r.error));
}

void TestEnvironment::waitForStore()
{
    QTRY_VERIFY_WITH_TIMEOUT(!settings::defaultStore().working(), 30000);
    processEvents();
}

void TestEnvironment::processEvents()
{
    settleEvents();
}

} // namespace fakes
