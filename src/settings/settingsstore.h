// The per-user settings store: text values addressed by section and key, in one UTF-8 file.
#pragma once

#include "settings/keys.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QObject;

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
    Change(const Key &key, QString value) : Change(key.section, key.name, std::move(value)) {}
    QString section;
    QString key;
    QString value;
};

// Read from one thread at a time. Several processes may share one file: every write re-reads
// it under a lock file, and every read notices when the file was replaced (one stat()), except
// within a ReadBatch. Once lookInBackground() was called, reads do no file work at all: the
// store's own thread looks at the file for them when the file system tells it of a change.
class Store final {
public:
    // Within a batch the store looks at its file once: the first read stat()s it and the later
    // ones use that view, so a handler that reads twenty keys pays one stat(), not twenty, and
    // every read of the batch gives the same view. Writes still look at the file first, and what
    // they save is seen at once. Batches nest; once the outermost one ends, reads look at the file
    // again. A batch must not outlive its store.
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

    // The same save on the store's own thread: the calling thread goes on at once (a lock held by
    // another process or a slow disk can take seconds). `done` runs on the calling thread, through
    // its event loop, once the save is over; not at all when `context` is gone by then (a failure is
    // then kept for takeUntoldFailures()). Saves run in the order they were asked for, and reads
    // see what one stored from the moment it is done. Meant for a store that looks in the
    // background: otherwise a read waits for the save.
    void writeLater(std::vector<Change> changes, QObject *context,
                    std::function<void(const WriteResult &)> done);

    // From now on reads and revision() never touch the file: they give what the store's own thread
    // saw at its last look. That thread looks again when the file system tells of a change to the
    // file (inotify on its folder, the folder a link leads to, or the nearest folder made); nothing
    // wakes it otherwise. Where that cannot be had (inotify's limits reached), it says so once on
    // standard error and each read asks the thread to look again, as watching() tells. Looks at
    // once before it returns, so that the first reads give what the file holds.
    void lookInBackground();
    // Whether the store in the background learns of changes to its file without being asked.
    bool watching() const;
    // Runs `changed` on `context`'s thread, through its event loop, each time a look of the store's
    // own thread found that what reads give changed (another process saved, the file was damaged or
    // mended), and once when watching() turns false. Not once `context` is gone. Call it on the
    // thread that calls lookInBackground(), before or after it.
    void onChange(QObject *context, std::function<void()> changed);

    // What the user should be told about the file, each thing once, in Japanese: a damaged file
    // found (readers get their defaults) or kept aside by a save, a file read as Shift_JIS.
    QStringList takeNotices();

    // Whether saves or looks asked for are still under way, or their `done` has yet to run.
    bool working() const;

    // Waits until every save asked for is done, at most `wait`, and then runs their `done` here (on
    // the thread that asked, which calls this); true when all were. When time runs out the saves go
    // on: a later call, or the store's end, waits for them again.
    bool finishSaves(std::chrono::milliseconds wait);
    // Why saves failed whose `context` was gone when they were done, so that nobody told the user
    // (a dialog closed by the program's end): each once, oldest first, in Japanese.
    QStringList takeUntoldFailures();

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

} // namespace settings
