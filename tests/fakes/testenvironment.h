// What a window test needs: fake services, a settings store in a temporary folder, a program.
#pragma once

#include "fakes/fakeservicesscope.h"
#include "settings/settingsstore.h"
#include "ui/program.h"

#include <QTemporaryDir>

class QWidget;

namespace fakes {

// Tells the window that the screen shows nothing of it (iconified, unmapped), or shows it again,
// as the window system's expose events do.
void setExposed(QWidget &window, bool exposed);

// Members are torn down in reverse: the program (and its windows) first, then the store.
class TestEnvironment final {
public:
    TestEnvironment();
    ~TestEnvironment();

    FakeServicesScope &fakes() { return m_fakes; }
    FakeClock &clock() { return m_fakes.clock(); }
    settings::Store &store() { return settings::defaultStore(); }
    QString storePath() const;
    // The settings file's bytes, to show that something wrote nothing.
    QByteArray storeBytes() const;
    ui::Program &program() { return m_program; }

    // Writes one setting, failing the test when it cannot be saved.
    void put(QStringView section, QStringView key, const QString &value);
    void put(const settings::Key &key, const QString &value) { put(key.section, key.name, value); }
    QString get(QStringView section, QStringView key)
    {
        return store().read(section, key, QStringLiteral("<absent>"));
    }
    QString get(const settings::Key &key) { return get(key.section, key.name); }

    // Lets queued events (activations, deferred deletions) arrive.
    static void processEvents();
    // Lets the store's own thread finish what it was asked (saves, looks) and their answers arrive.
    static void waitForStore();

private:
    // Installs a store in `dir` as the default store, and takes it away again.
    struct StoreScope {
        explicit StoreScope(const QString &path);
        ~StoreScope();
    };

    FakeServicesScope m_fakes;
    QTemporaryDir m_dir;
    StoreScope m_store;
    ui::Program m_program;
};

} // namespace fakes
