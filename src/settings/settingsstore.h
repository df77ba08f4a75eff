// The per-user settings store: text values addressed by section and key, in one UTF-8 file.
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <span>
#include <utility>

namespace settings {

// Outcome of a write. A failed write leaves everything stored before it intact.
struct WriteResult {
    bool ok = true;
    QString error; // the reason when !ok, in Japanese, with the system's own text where there is one
    explicit operator bool() const { return ok; }
};

// One value of a write of several: the names it goes under and its text.
struct Change {
    Change(QStringView section, QStringView key, QString value)
        : section(section.toString()), key(key.toString()), value(std::move(value))
    {}
    QString section;
    QString key;
    QString value;
};

// Used from one thread at a time. Several processes may share one file: every write re-reads
// it under a lock file, and every read notices when the file was replaced (one stat()), except
// within a ReadBatch.
class Store final {
public:
    // Within a batch the store looks at its file once: the first read stat()s it and the later
    // ones use that view, so a handler that reads twenty keys pays one stat(), not twenty. Writes
    // still look at the file first, and what they save is seen at once. Batches nest; once the
    // outermost one ends, reads look at the file again. A batch must not outlive its store.
    class ReadBatch;

    // Opens the store of `applicationName` in the user's XDG config directory
    // ($XDG_CONFIG_HOME, else ~/.config). Nothing is read until the first access.
    explicit Store(const QString &applicationName);
    // Opens the store kept in `filePath` (tests point this at a temporary directory).
    static Store atPath(const QString &filePath);

    Store(Store &&) noexcept;
    Store &operator=(Store &&) noexcept;
    ~Store();

    // The stored text, or `defaultValue` when the key is absent. Never fails, never writes.
    // Section and key names are compared without regard to letter case.
    QString read(QStringView section, QStringView key, const QString &defaultValue) const;

    // A number that changes whenever what reads give may have changed: this process saved, or the
    // file was read anew. It looks at the file as a read does. While it stays the same, every read
    // gives what it gave before, so a caller may keep what it read.
    quint64 revision() const;

    // Stores `value` exactly, saved atomically under a lock before returning.
    [[nodiscard]] WriteResult write(QStringView section, QStringView key, const QString &value);
    // Stores all of `changes` in one save, or none of them (a later change of the same key wins).
    [[nodiscard]] WriteResult write(std::span<const Change> changes);

    // The file behind the store.
    QString filePath() const;

private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

class Store::ReadBatch final {
public:
    explicit ReadBatch(const Store &store);
    ~ReadBatch();
    ReadBatch(const ReadBatch &) = delete;
    ReadBatch &operator=(const ReadBatch &) = delete;

private:
    Store::Impl *m_impl;
};

// The store of the application "Tavrin", shared by every window of the program.
// Tests replace it with setDefaultStore() before any window touches it.
Store &defaultStore();
void setDefaultStore(std::unique_ptr<Store> store);

// A read of the default store, the way the windows' handlers read: afresh, with their own default.
inline QString setting(QStringView section, QStringView key, QStringView defaultValue)
{
    return defaultStore().read(section, key, defaultValue.toString());
}

} // namespace settings
