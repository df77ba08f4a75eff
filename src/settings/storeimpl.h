// Inside the settings store: what it knows of its file, what it hands its readers, its thread.
#pragma once

#include "posix/filewatch.h"
#include "settings/inidocument.h"
#include "settings/settingsfile.h"
#include "settings/settingsstore.h"
#include "settings/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace settings {

using file::FileIdentity;
using file::statFile;

// The settings are a few kilobytes; anything far larger is not our file.
inline constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Revisions are unique among all stores of the process, so that a store put in the place of
// another never repeats one of its numbers.
quint64 nextRevision();

inline QString nativePathText(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

inline WriteResult failure(const QString &message)
{
    return WriteResult{false, message};
}

inline std::shared_ptr<const IniDocument> emptyDocument()
{
    return std::make_shared<const IniDocument>();
}

struct Store::Impl {
    // What the last look at the file found.
    enum class Found {
        Nothing,    // no file: an empty store
        Good,       // `doc` is what it holds
        Damaged,    // a file (or directory) is there but holds no settings; saving moves it aside
        Unreadable, // it could not be read just now; `doc` is the last good view
    };
    // What a save keeps beside the new file, under the old one's name and a suffix.
    enum class Aside { None, Damaged, ShiftJis };

    // What readers are given: a document that is never changed once published, and its revision.
    struct View {
        std::shared_ptr<const IniDocument> doc = emptyDocument();
        quint64 revision = 0;
    };

    QString path;
    QByteArray nativePath;

    // What the last look found; only the thread holding fileMutex touches it.
    std::mutex fileMutex;
    std::shared_ptr<const IniDocument> doc = emptyDocument();
    quint64 revision = nextRevision(); // a new one each time `doc` is replaced
    FileIdentity seen;
    Found found = Found::Nothing;
    int readError = 0;                // errno of the failure when Unreadable
    QString damage;                   // why the file holds no settings, when Damaged
    bool readAsShiftJis = false;      // `doc` was read from a Shift_JIS file
    bool looked = false;              // `seen` is up to date; false: look again at the next access
    std::optional<FileIdentity> told; // the damaged or Shift_JIS file the user was told about
    QStringList toTell;               // notices not yet handed to the readers

    // Handed from the file side to the readers.
    mutable std::mutex viewMutex;
    View published;
    QStringList notices;

    // The reading thread's own.
    int batches = 0;           // ReadBatches open
    std::optional<View> batch; // the view of the open batches, from their first read on
    bool background = false;   // reads never touch the file (lookInBackground)

    // The store's own thread and what was asked of it.
    std::atomic<bool> lookAsked{false};
    std::atomic<int> outstanding{0};
    std::unique_ptr<QObject> home; // on the thread that asked for saves; their answers go through it
    QStringList untold;            // on that thread: failures whose asker was gone
    // On that thread too: who is told of a change a look found.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    std::atomic<bool> changeTold{false}; // a telling is on its way to `home`
    // Read by the store's own thread alone, once it watches.
    std::unique_ptr<posix::FileWatch> watch;
    std::atomic<bool> watched{false}; // the file system tells the store's thread of changes
    Worker worker;

    explicit Impl(const QString &filePath)
        : path(QFileInfo(filePath).absoluteFilePath()), nativePath(QFile::encodeName(path))
    {
        published = View{doc, revision};
    }
    // Saves asked for are done before the store goes; their answers are not delivered any more.
    ~Impl() { worker.stop(); }

    // ---- the reading thread: the view a read gives (storelooks.cpp)

    // The view a read gives: the batch's, else what the file holds now, or in the background what
    // the last look saw.
    View view();
    View current() const;

    // ---- the store's own thread in the background: the file's watch and the telling of changes
    // (storewatch.cpp)

    void askForLook();

    // Home before the thread can tell anything through it; the first look after the watch, so
    // that no change between the two goes unseen.
    void startBackground();
    void onWatchEvents();

    // Said once: from now on reads ask for looks, as before there were watches.
    void cannotWatch(int error);
    void lookAndTell(bool tellAnyway);

    // The listeners hear once for all the looks made before they are told.
    void tellChange();

    // ---- the file side: looking at the file (storelooks.cpp)

    void lookHere();

    // Hands the view and what is to be told to the readers.
    void publish();
    void replaceDocument(std::shared_ptr<const IniDocument> next);

    // Brings the view up to date with the file: one stat(), and a parse only when it changed.
    void refresh();

    // The file could not be read for now: readers keep the last good view, writers wait for the
    // next look, and nothing is taken for damage.
    void unreadable(int error);
    void damaged(const FileIdentity &id, QString why);
    void load(const FileIdentity &now);
    void parse(const FileIdentity &opened, const QByteArray &bytes);

    // ---- what the user is told of the file (storenotices.cpp)

    // A damaged file or one read as Shift_JIS is told about once, when it is first seen.
    void noteFindings();
    QString asideName(Aside kind) const;
    QString damagedNotice() const;
    QString shiftJisNotice() const;

    // ---- saving (storesaves.cpp)

    // Looks at the file, saves, and hands the outcome to the readers.
    WriteResult saveHere(std::span<const Change> changes);
    WriteResult save(std::span<const Change> changes);
    WriteResult lockFailure(const QLockFile &lock, int error, const QString &folder) const;

    // Replaces the file by one holding `bytes`: written whole to a temporary file beside it and
    // synced, and only then renamed over it. On any failure the file stays as it was. `keptAs`:
    // where the old file went, when `aside` asked to keep it.
    WriteResult replaceFile(const QByteArray &bytes, Aside aside, QString &keptAs);

    // Renames the file (or directory) at `target` to a free name beside it, never over another;
    // the name it got, or the failure.
    std::optional<QString> keepAside(const QString &target, Aside kind, WriteResult &failed);
};

} // namespace settings
