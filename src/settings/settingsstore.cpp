// The per-user settings store: where its file is, and what its readers and writers call. Inside it,
// storelooks.cpp reads the file, storewatch.cpp watches it, storesaves.cpp saves, storenotices.cpp
// says what it found.
#include "settings/settingsstore.h"

#include "settings/keys.h"
#include "settings/reasons.h"
#include "settings/storeimpl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>

namespace settings {

quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

namespace {

// $XDG_CONFIG_HOME/<name>/<name>.ini, else ~/.config/<name>/<name>.ini.
QString defaultFilePath(const QString &applicationName)
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + u'/' + applicationName + u'/' + applicationName + QStringLiteral(".ini");
}

} // namespace

Store::Store(const QString &applicationName) : d(std::make_unique<Impl>(defaultFilePath(applicationName))) {}

Store Store::atPath(const QString &filePath)
{
    return Store(std::make_unique<Impl>(filePath));
}

Store::Store(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Store::Store(Store &&) noexcept = default;
Store &Store::operator=(Store &&) noexcept = default;
Store::~Store() = default;

QString Store::read(QStringView section, QStringView key, const QString &defaultValue) const
{
    if (!d)
        return defaultValue;
    try {
        const Impl::View view = d->view();
        if (const QString *stored = view.doc->value(section, key))
            return *stored;
    } catch (...) {
        // Out of memory: the reader gets its default, as with a damaged file.
    }
    return defaultValue;
}

quint64 Store::revision() const
{
    if (!d)
        return 0;
    try {
        return d->view().revision;
    } catch (...) {
        return d->current().revision;
    }
}

WriteResult Store::write(QStringView section, QStringView key, const QString &value)
{
    const Change change(section, key, value);
    return write(std::span(&change, 1));
}

WriteResult Store::write(std::span<const Change> changes)
{
    if (!d)
        return failure(reasons::text(reasons::kNowhereToSave));
    try {
        WriteResult result = d->saveHere(changes);
        // What this write stored is seen at once, within a batch too.
        if (d->batch)
            d->batch = d->current();
        return result;
    } catch (...) {
        return failure(reasons::text(reasons::kCannotSaveAtAll));
    }
}

void Store::writeLater(std::vector<Change> changes, QObject *context,
                       std::function<void(const WriteResult &)> done)
{
    Impl *impl = d.get();
    if (!impl) {
        QMetaObject::invokeMethod(
            context, [done] { done(failure(reasons::text(reasons::kNowhereToSave))); }, Qt::QueuedConnection);
        return;
    }
    if (!impl->home)
        impl->home = std::make_unique<QObject>();
    ++impl->outstanding;
    impl->worker.post([impl, home = impl->home.get(), context = QPointer<QObject>(context),
                       changes = std::move(changes), done = std::move(done)] {
        WriteResult result;
        try {
            result = impl->saveHere(changes);
        } catch (...) {
            result = failure(reasons::text(reasons::kCannotSaveAtAll));
        }
        QMetaObject::invokeMethod(
            home,
            [impl, context, done, result] {
                if (context)
                    done(result);
                else if (!result)
                    impl->untold += result.error; // the program's end tells the user instead
                --impl->outstanding;
            },
            Qt::QueuedConnection);
    });
}

void Store::lookInBackground()
{
    if (!d || d->background)
        return;
    d->background = true;
    d->startBackground();
}

bool Store::watching() const
{
    return d && d->watched;
}

void Store::onChange(QObject *context, std::function<void()> changed)
{
    if (!d)
        return;
    if (!d->home)
        d->home = std::make_unique<QObject>();
    d->listeners.emplace_back(context, std::move(changed));
}

QStringList Store::takeNotices()
{
    if (!d)
        return {};
    const std::lock_guard lock(d->viewMutex);
    return std::exchange(d->notices, {});
}

bool Store::working() const
{
    return d && d->outstanding > 0;
}

bool Store::finishSaves(std::chrono::milliseconds wait)
{
    if (!d)
        return true;
    if (!d->worker.finish(std::chrono::steady_clock::now() + wait))
        return false;
    // Every answer waits in this thread's event queue by now.
    if (d->home)
        QCoreApplication::sendPostedEvents(d->home.get(), QEvent::MetaCall);
    return true;
}

QStringList Store::takeUntoldFailures()
{
    return d ? std::exchange(d->untold, {}) : QStringList();
}

Store::ReadBatch::ReadBatch(const Store &store) : m_impl(store.d.get())
{
    if (m_impl)
        ++m_impl->batches;
}

Store::ReadBatch::~ReadBatch()
{
    if (m_impl && --m_impl->batches == 0)
        m_impl->batch.reset();
}

QString Store::filePath() const
{
    return d ? d->path : QString();
}

namespace {

std::unique_ptr<Store> &defaultSlot()
{
    static std::unique_ptr<Store> store;
    return store;
}

} // namespace

Store &defaultStore()
{
    std::unique_ptr<Store> &store = defaultSlot();
    if (!store)
        store = std::make_unique<Store>(keys::kApplication.toString());
    return *store;
}

void setDefaultStore(std::unique_ptr<Store> store)
{
    defaultSlot() = std::move(store);
}

} // namespace settings
