// The per-user settings store: the file's parsed view, kept fresh by stat(), and locked, checked saves.
#include "settings/settingsstore.h"

#include "common/descriptor.h"
#include "settings/inidocument.h"
#include "settings/keys.h"
#include "settings/syscalls.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace settings {

namespace {

using common::Descriptor;

// Revisions are unique among all stores of the process, so that a store put in the place of
// another never repeats one of its numbers.
quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Long enough for another process's save (milliseconds), short enough not to hang a dialog.
constexpr std::chrono::milliseconds kLockWait = 3s;
// A lock file that names no live process (its writer was killed while making it, before it wrote
// its name) is taken over once it is this old, within one wait. A live writer's lock is never
// taken: it holds a file lock on it that a taker must get first.
constexpr std::chrono::milliseconds kStaleLock = 2s;
// A temporary file of a killed writer is removed once it is this old, so that no live save of a
// writer on another machine sharing the folder ever loses its file.
constexpr std::chrono::seconds kLeftoverAge = 30s;
// The settings are a few kilobytes; anything far larger is not our file.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
// Our temporary files are "<name>.somira-tmp-" and six random letters and digits: a name nobody
// gives a file of their own, so that every one a killed writer left can be told from theirs.
constexpr char kTemporaryMark[] = "somira-tmp-";

// What one stat() tells about the file: a save replaces the file (new inode) and a change in
// place moves size or times, so an equal identity means the parsed view is still what it holds.
struct FileIdentity {
    int statError = 0; // errno of a failed stat(), e.g. ENOENT when there is no file
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const struct stat &st)
    {
        FileIdentity id;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.mode = st.st_mode;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        id.changed = st.st_ctim;
        return id;
    }
    bool exists() const { return statError == 0; }
    bool operator==(const FileIdentity &o) const
    {
        return statError == o.statError && device == o.device && inode == o.inode && mode == o.mode &&
               size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileIdentity statFile(const QByteArray &path)
{
    struct stat st {};
    if (sys::stat(path.constData(), &st) != 0) {
        FileIdentity id;
        id.statError = errno;
        return id;
    }
    return FileIdentity::of(st);
}

// Errors that say the file is there but can never be used as it is. Any other failure to read it
// (no descriptor free, EIO, EINTR, no memory, a network file system away) may pass: the file is
// kept and read again later.
bool errorIsLasting(int error)
{
    return error == EACCES || error == EPERM || error == ELOOP || error == ENXIO || error == ENODEV ||
           error == EOVERFLOW;
}

// Creates the missing folders of `folder` as private to the user (0700, as XDG asks for the
// config home); 0 or the errno of the failure.
int makeFolders(const QString &folder)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    if (sys::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder) {
        if (const int error = makeFolders(parent))
            return error;
    }
    if (sys::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// The reason for `error` in the user's words, with the system's own text after it.
QString reasonText(int error)
{
    const char16_t *why = nullptr;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        why = u"ディスクの空きが足りません";
        break;
    case EROFS:
        why = u"読み取り専用の場所です";
        break;
    case EACCES:
    case EPERM:
        why = u"アクセスする権限がありません";
        break;
    case ENOTDIR:
        why = u"途中にフォルダではないファイルがあります";
        break;
    case EISDIR:
        why = u"同じ名前のフォルダがあります";
        break;
    case EFBIG:
        why = u"ファイルが大きすぎます";
        break;
    case EMFILE:
    case ENFILE:
        why = u"開いているファイルが多すぎます";
        break;
    case ENOMEM:
        why = u"メモリが足りません";
        break;
    case EIO:
        why = u"ディスクの読み書きに失敗しました";
        break;
    case EAGAIN:
        why = u"ほかのプログラムが書き換えている最中です";
        break;
    case ELOOP:
        why = u"シンボリックリンクが輪になっています";
        break;
    case EBUSY:
        why = u"使用中か、マウントされているため置き換えられません";
        break;
    case EXDEV:
        why = u"別のファイルシステムにあるため置き換えられません";
        break;
    case ENAMETOOLONG:
        why = u"名前が長すぎます";
        break;
    case ENXIO:
    case ENODEV:
        why = u"つながっているはずの装置がありません";
        break;
    default:
        why = u"システムがエラーを返しました";
        break;
    }
    return QStringLiteral("%1（%2）").arg(QStringView(why), QString::fromLocal8Bit(std::strerror(error)));
}

// What a path holds that is no regular file.
QString kindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return u"フォルダ"_s;
    if (S_ISFIFO(mode))
        return u"名前付きパイプ（FIFO）"_s;
    if (S_ISSOCK(mode))
        return u"ソケット"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"デバイス"_s;
    return u"特殊なファイル"_s;
}

// The kind of what stands at `path` when it is there and no regular file, else nothing. An open()
// of a FIFO waits for a writer that may never come: such a path is never opened.
std::optional<QString> notAFile(const QByteArray &path)
{
    struct stat st {};
    if (sys::stat(path.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    return kindText(st.st_mode);
}

QString nativePathText(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// $XDG_CONFIG_HOME/<name>/<name>.ini, else ~/.config/<name>/<name>.ini.
QString defaultFilePath(const QString &applicationName)
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + u'/' + applicationName + u'/' + applicationName + QStringLiteral(".ini");
}

// QLockFile::tryLock(timeout) doubles its pause after each try (100 ms, 200 ms, ...), so a process
// saving many keys in a row starves another one; short, uneven pauses let both take turns.
// 0, or the errno of the last failed try when it was no wait for another holder.
int takeLock(QLockFile &lock)
{
    const QDeadlineTimer deadline(kLockWait);
    for (;;) {
        errno = 0;
        if (lock.tryLock(0ms))
            return 0;
        const int error = errno;
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return error;
        QThread::usleep(1000 + QRandomGenerator::global()->bounded(4000)); // 1 to 5 ms
    }
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Why nothing can be created in `folder`, for a lock that Qt reports only as refused.
int folderWriteError(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs fs {};
    if (sys::statvfs(native.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return EROFS;
        if (fs.f_bavail == 0 || fs.f_favail == 0)
            return ENOSPC;
    }
    if (sys::access(native.constData(), W_OK | X_OK) != 0)
        return errno;
    return 0;
}

WriteResult failure(const QString &message)
{
    return WriteResult{false, message};
}

// The file a save replaces: a settings file that is a symbolic link (to a folder of dotfiles, say)
// stays one, and its target gets the new text.
QString saveTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == 40)
            return path; // a loop: replacing the link itself is all a save can do
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// Makes a rename in `folder` survive a power cut.
void syncFolder(const QString &folder)
{
    const Descriptor fd(
        sys::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    // The new file is in place whatever this says; a folder that cannot be synced has no better way.
    if (fd.valid())
        sys::fsync(fd.get());
}

// Writes `bytes` to `fd` whole, then to the disk, and closes it; 0 or the errno of what failed.
int writeAllAndClose(Descriptor fd, const QByteArray &bytes)
{
    int error = 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = sys::write(fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // A file system that keeps the data back (delayed allocation, network) tells a full disk here.
    if (error == 0 && sys::fdatasync(fd.get()) != 0 && errno != EINVAL)
        error = errno;
    if (sys::close(fd.release()) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

// Whether `name` could be the six random letters and digits of a temporary file that an earlier
// version of the program named "<name>.XXXXXX". A word ("backup", "Backup", "BACKUP") is a name
// someone chose: such a file is never ours to remove.
bool isEarlierRandomPart(QStringView name)
{
    const auto lower = [](QChar c) { return c >= u'a' && c <= u'z'; };
    const auto upper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (name.size() != 6 ||
        !std::all_of(name.begin(), name.end(), [&](QChar c) { return lower(c) || upper(c) || digit(c); }))
        return false;
    const QStringView rest = name.sliced(1);
    const bool word =
        std::all_of(name.begin(), name.end(), upper) || std::all_of(rest.begin(), rest.end(), lower);
    return !word;
}

// Whether `rest`, what follows "<name>." in a file name, names one of our temporary files.
bool isTemporaryPart(QStringView rest)
{
    const QLatin1StringView mark(kTemporaryMark);
    if (!rest.startsWith(mark))
        return isEarlierRandomPart(rest);
    const QStringView random = rest.sliced(mark.size());
    return random.size() == 6 && std::all_of(random.begin(), random.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
           });
}

// Removes our own temporary files that a writer killed during its save left behind: owned by us,
// old, and holding nothing or the start of a file we write.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + u'.';
    const QByteArray header = IniDocument::headerLine();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!name.startsWith(prefix) || !isTemporaryPart(QStringView(name).sliced(prefix.size())))
            continue;
        const QByteArray native = QFile::encodeName(info.absolutePath() + u'/' + name);
        const Descriptor fd(sys::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid())
            continue;
        struct stat st {};
        QByteArray start(header.size(), '\0');
        ssize_t got = -1;
        if (sys::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_nlink == 1 && now - st.st_mtim.tv_sec >= kLeftoverAge.count())
            got = sys::read(fd.get(), start.data(), size_t(start.size()));
        if (got >= 0 && header.startsWith(QByteArrayView(start.constData(), got)))
            sys::unlink(native.constData());
    }
}

// Removes a temporary file on every way out of a save but the one that puts it in place.
class TemporaryFile final {
public:
    explicit TemporaryFile(QByteArray path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_kept)
            sys::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    const char *path() const { return m_path.constData(); }
    void keep() { m_kept = true; }

private:
    QByteArray m_path;
    bool m_kept = false;
};

// Jobs run one after another on a thread of their own, started with the first job. Stopping runs
// every job posted before it.
class Worker final {
public:
    Worker() = default;
    ~Worker() { stop(); }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void post(std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    void run()
    {
        ::pthread_setname_np(::pthread_self(), "somira-settings");
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            try {
                job();
            } catch (...) {
                // A job that ran out of memory is over; the next one may fare better.
            }
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

std::shared_ptr<const IniDocument> emptyDocument()
{
    return std::make_shared<const IniDocument>();
}

} // namespace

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
    Worker worker;

    explicit Impl(const QString &filePath)
        : path(QFileInfo(filePath).absoluteFilePath()), nativePath(QFile::encodeName(path))
    {
        published = View{doc, revision};
    }
    // Saves asked for are done before the store goes; their answers are not delivered any more.
    ~Impl() { worker.stop(); }

    // ---- the reading thread

    // The view a read gives: the batch's, else what the file holds now, or in the background what
    // the last look saw.
    View view()
    {
        if (batch)
            return *batch;
        if (background)
            askForLook();
        else
            lookHere();
        View v = current();
        if (batches > 0)
            batch = v;
        return v;
    }

    View current() const
    {
        const std::lock_guard lock(viewMutex);
        return published;
    }

    void askForLook()
    {
        if (lookAsked.exchange(true))
            return;
        ++outstanding;
        worker.post([this] {
            lookAsked = false;
            try {
                lookHere();
            } catch (...) {
                looked = false;
            }
            --outstanding;
        });
    }

    // ---- the file side

    void lookHere()
    {
        const std::lock_guard lock(fileMutex);
        try {
            refresh();
        } catch (...) {
            looked = false; // out of memory while parsing: the last view stays, and the next look reads again
        }
        publish();
    }

    // Hands the view and what is to be told to the readers.
    void publish()
    {
        noteFindings();
        const std::lock_guard lock(viewMutex);
        published = View{doc, revision};
        notices += std::exchange(toTell, {});
    }

    // A damaged file or one read as Shift_JIS is told about once, when it is first seen.
    void noteFindings()
    {
        const bool tell =
            (found == Found::Damaged || (found == Found::Good && readAsShiftJis)) && told != seen;
        if (tell) {
            told = seen;
            toTell += found == Found::Damaged ? damagedNotice() : shiftJisNotice();
        } else if (found == Found::Nothing || (found == Found::Good && !readAsShiftJis)) {
            told.reset();
        }
    }

    QString asideName(Aside kind) const
    {
        return nativePathText(saveTarget(path)) +
               (kind == Aside::Damaged ? u".damaged-"_s : u".shift_jis-"_s) + u"（保存した日時）"_s;
    }

    QString damagedNotice() const
    {
        return QStringLiteral(
                   "設定ファイル %1 は設定として読めません: %2。既定の設定で動いています。"
                   "このファイルは消さずに、次に設定を保存するとき %3 として同じフォルダに残します。")
            .arg(nativePathText(path), damage, asideName(Aside::Damaged));
    }

    QString shiftJisNotice() const
    {
        return QStringLiteral("設定ファイル %1 は UTF-8 ではなく Shift_JIS で書かれていたので、Shift_JIS "
                              "として読みました。次に設定を保存するときは UTF-8 で書き、元のファイルは %2 "
                              "として同じフォルダに残します。")
            .arg(nativePathText(path), asideName(Aside::ShiftJis));
    }

    void replaceDocument(std::shared_ptr<const IniDocument> next)
    {
        doc = std::move(next);
        revision = nextRevision();
    }

    // Brings the view up to date with the file: one stat(), and a parse only when it changed.
    void refresh()
    {
        const FileIdentity now = statFile(nativePath);
        if (looked && now == seen)
            return;
        if (!now.exists()) {
            if (now.statError == ELOOP)
                return damaged(now, reasonText(ELOOP)); // only moving the links aside lets a save land
            if (now.statError != ENOENT && now.statError != ENOTDIR)
                return unreadable(now.statError);
            // No file: an empty store. A folder in the way reads as empty too; saving says why.
            replaceDocument(emptyDocument());
            found = Found::Nothing;
            readAsShiftJis = false;
            seen = now;
            looked = true;
            return;
        }
        load(now);
    }

    // The file could not be read for now: readers keep the last good view, writers wait for the
    // next look, and nothing is taken for damage.
    void unreadable(int error)
    {
        found = Found::Unreadable;
        readError = error;
        looked = false;
    }

    void damaged(const FileIdentity &id, QString why)
    {
        replaceDocument(emptyDocument());
        found = Found::Damaged;
        damage = std::move(why);
        readAsShiftJis = false;
        seen = id;
        looked = true;
    }

    void load(const FileIdentity &now)
    {
        if (!S_ISREG(now.mode))
            return damaged(now, QStringLiteral("ファイルではなく%1です").arg(kindText(now.mode)));
        // Changed in place while being read (an editor saving into it): read again, a few times.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Never waits: a FIFO put there since the stat() opens at once and is refused below.
            const Descriptor fd(
                sys::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
            if (!fd.valid()) {
                const int error = errno;
                return errorIsLasting(error) ? damaged(now, reasonText(error)) : unreadable(error);
            }
            const std::optional<int> error = readOpened(fd.get());
            if (!error)
                return;
            if (*error != EAGAIN)
                return unreadable(*error);
        }
        unreadable(EAGAIN);
    }

    // Reads and parses the opened file; nullopt when done, else the errno to give up with (EAGAIN:
    // the file changed while being read).
    std::optional<int> readOpened(int fd)
    {
        // Identify what was opened, not what was looked at: the file may have been replaced since.
        struct stat st {};
        if (sys::fstat(fd, &st) != 0)
            return errno;
        const FileIdentity opened = FileIdentity::of(st);
        if (!S_ISREG(st.st_mode)) {
            damaged(opened, QStringLiteral("ファイルではなく%1です").arg(kindText(st.st_mode)));
            return std::nullopt;
        }
        if (st.st_size > kMaxFileSize) {
            damaged(opened,
                    QStringLiteral("%1 バイトあり、設定ファイルとしては大きすぎます").arg(st.st_size));
            return std::nullopt;
        }
        QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = sys::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                break;
            got += n;
        }
        if (got != st.st_size)
            return EAGAIN;
        bytes.truncate(got);
        IniDocument::Encoding encoding = IniDocument::Encoding::Utf8;
        std::optional<IniDocument> parsed = IniDocument::parse(bytes, &encoding);
        if (!parsed) {
            damaged(opened, bytes.contains('\0') ? u"NUL 文字があり、テキストではありません"_s
                                                 : u"UTF-8 でも Shift_JIS でもない文字があります"_s);
            return std::nullopt;
        }
        replaceDocument(std::make_shared<const IniDocument>(*std::move(parsed)));
        found = Found::Good;
        readAsShiftJis = encoding == IniDocument::Encoding::ShiftJis;
        seen = opened;
        looked = true;
        return std::nullopt;
    }

    // Renames the file (or directory) at `target` to a free name beside it, never over another;
    // the name it got, or the failure.
    std::optional<QString> keepAside(const QString &target, Aside kind, WriteResult &failed)
    {
        const QByteArray nativeTarget = QFile::encodeName(target);
        const QString base = target + (kind == Aside::Damaged ? u".damaged-"_s : u".shift_jis-"_s) +
                             QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss");
        const QString what = kind == Aside::Damaged ? u"壊れた設定ファイル"_s : u"Shift_JIS の設定ファイル"_s;
        for (int n = 1; n < 1000; ++n) {
            const QString aside = n == 1 ? base : base + u'-' + QString::number(n);
            const QByteArray nativeAside = QFile::encodeName(aside);
            if (sys::renameNoReplace(nativeTarget.constData(), nativeAside.constData()) == 0)
                return aside;
            int error = errno;
            if (error == EINVAL || error == ENOSYS) {
                // A file system without RENAME_NOREPLACE; we hold the lock, so no writer of ours races.
                struct stat st {};
                if (sys::lstat(nativeAside.constData(), &st) == 0)
                    continue;
                if (sys::rename(nativeTarget.constData(), nativeAside.constData()) == 0)
                    return aside;
                error = errno;
            }
            if (error != EEXIST) {
                failed = failure(QStringLiteral("%1 %2 を退避できないため、保存できません: %3")
                                     .arg(what, nativePathText(target), reasonText(error)));
                return std::nullopt;
            }
        }
        failed = failure(QStringLiteral("%1 %2 を退避する名前が見つからないため、保存できません。")
                             .arg(what, nativePathText(target)));
        return std::nullopt;
    }

    // Replaces the file by one holding `bytes`: written whole to a temporary file beside it and
    // synced, and only then renamed over it. On any failure the file stays as it was. `keptAs`:
    // where the old file went, when `aside` asked to keep it.
    WriteResult replaceFile(const QByteArray &bytes, Aside aside, QString &keptAs)
    {
        const QString target = saveTarget(path);
        const QByteArray nativeTarget = QFile::encodeName(target);
        const auto cannotSave = [&target](int error) {
            return failure(QStringLiteral("設定ファイル %1 を保存できません: %2")
                               .arg(nativePathText(target), reasonText(error)));
        };
        // The look under the lock found a regular file there (stat() follows a link to it).
        const bool replacing = found == Found::Good;
        // A settings file its user made read-only stays as it is.
        if (replacing && sys::access(nativeTarget.constData(), W_OK) != 0)
            return cannotSave(errno);

        QByteArray name = nativeTarget + '.' + kTemporaryMark + "XXXXXX";
        Descriptor fd(sys::mkostemp(name.data(), O_CLOEXEC));
        if (!fd.valid())
            return cannotSave(errno);
        TemporaryFile temporary(name);
        // The new file gets the old one's permissions: a file its user shares (0644) stays shared.
        const mode_t mode = replacing ? (seen.mode & 07777) : 0600;
        if (sys::fchmod(fd.get(), mode) != 0)
            return failure(
                QStringLiteral("設定ファイル %1 に元のアクセス権 %2 を付けられないため、保存できません: %3")
                    .arg(nativePathText(target), QString::number(mode, 8).rightJustified(4, u'0'),
                         reasonText(errno)));
        if (const int error = writeAllAndClose(std::move(fd), bytes))
            return cannotSave(error);
        std::optional<QString> movedTo;
        if (aside != Aside::None) {
            WriteResult failed;
            movedTo = keepAside(target, aside, failed);
            if (!movedTo)
                return failed;
        }
        if (sys::rename(temporary.path(), nativeTarget.constData()) != 0) {
            const int error = errno;
            // The old file goes back where it was: a failed save leaves everything as it found it.
            if (movedTo)
                sys::renameNoReplace(QFile::encodeName(*movedTo).constData(), nativeTarget.constData());
            return cannotSave(error);
        }
        temporary.keep();
        keptAs = movedTo.value_or(QString());
        syncFolder(QFileInfo(target).absolutePath());
        try {
            removeLeftovers(target);
        } catch (...) {
            // Tidying up is no part of the save, which is done.
        }
        return {};
    }

    WriteResult lockFailure(const QLockFile &lock, int error, const QString &folder) const
    {
        const QString lockPath = nativePathText(lock.fileName());
        switch (lock.error()) {
        case QLockFile::LockFailedError: {
            qint64 pid = 0;
            QString host, app;
            if (lock.getLockInfo(&pid, &host, &app) && processRunning(pid)) {
                const QString who = app.isEmpty() ? QStringLiteral("PID %1").arg(pid)
                                                  : QStringLiteral("%1、PID %2").arg(app).arg(pid);
                return failure(
                    QStringLiteral(
                        "設定ファイル %1 を別のプロセス（%2）が保存し続けているため、保存できません。")
                        .arg(nativePathText(path), who));
            }
            // Stale, but it cannot be taken over: nothing in the folder can be removed, say.
            const int why = folderWriteError(folder);
            return failure(QStringLiteral("設定ファイルの古いロック %1 を取り除けないため、保存できません%2")
                               .arg(lockPath, why ? u": "_s + reasonText(why) : u"。"_s));
        }
        case QLockFile::PermissionError: {
            const int why = folderWriteError(folder);
            return failure(QStringLiteral("設定のフォルダ %1 に書き込めないため、保存できません: %2")
                               .arg(nativePathText(folder), reasonText(why ? why : EACCES)));
        }
        default: {
            // Qt tells no reason; errno is what the failed try left, or else what the folder shows.
            if (error == 0 || error == EEXIST || error == ENOENT)
                error = folderWriteError(folder);
            return failure(QStringLiteral("設定ファイルのロック %1 を作れないため、保存できません%2")
                               .arg(lockPath, error ? u": "_s + reasonText(error) : u"。"_s));
        }
        }
    }

    // Looks at the file, saves, and hands the outcome to the readers.
    WriteResult saveHere(std::span<const Change> changes)
    {
        const std::lock_guard lock(fileMutex);
        WriteResult result;
        try {
            result = save(changes);
        } catch (const std::exception &e) {
            looked = false;
            result =
                failure(QStringLiteral("設定を保存できません: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            looked = false;
            result = failure(QStringLiteral("設定を保存できません。"));
        }
        publish();
        return result;
    }

    WriteResult save(std::span<const Change> changes)
    {
        // The file already holds these texts: nothing to save, and no lock to wait for.
        refresh();
        if (found == Found::Good || found == Found::Nothing) {
            const bool stored = std::all_of(changes.begin(), changes.end(), [this](const Change &c) {
                const QString *value = doc->value(c.section, c.key);
                return value && *value == c.value;
            });
            if (stored)
                return {};
        }

        const QString folder = QFileInfo(path).absolutePath();
        if (const int error = makeFolders(folder))
            return failure(QStringLiteral("設定のフォルダ %1 を作れないため、保存できません: %2")
                               .arg(nativePathText(folder), reasonText(error)));

        const QString lockPath = path + QStringLiteral(".lock");
        if (const std::optional<QString> kind = notAFile(QFile::encodeName(lockPath)))
            return failure(
                QStringLiteral("設定ファイルのロック %1 がファイルではなく%2なので、保存できません。"
                               "それを取り除いてから、もう一度保存してください。")
                    .arg(nativePathText(lockPath), *kind));
        QLockFile lock(lockPath);
        lock.setStaleLockTime(kStaleLock);
        if (const int error = takeLock(lock); !lock.isLocked())
            return lockFailure(lock, error, folder);

        // Another process may have saved since we last looked: start from what the file holds now,
        // and take nothing for damage that was not read under the lock.
        if (found != Found::Good && found != Found::Nothing)
            looked = false;
        refresh();
        if (found == Found::Unreadable)
            return failure(QStringLiteral("設定ファイル %1 をいま読めないため、保存できません: %2")
                               .arg(nativePathText(path), reasonText(readError)));
        const Aside aside = found == Found::Damaged                  ? Aside::Damaged
                            : found == Found::Good && readAsShiftJis ? Aside::ShiftJis
                                                                     : Aside::None;
        IniDocument next = *doc;
        bool changed = aside == Aside::Damaged;
        for (const Change &c : changes)
            changed = next.setValue(c.section, c.key, c.value) || changed;
        if (!changed)
            return {};
        const QByteArray bytes = next.toUtf8();
        if (bytes.size() > kMaxFileSize) // it would read back as damaged
            return failure(QStringLiteral("設定が大きすぎるため、%1 に保存できません: %2")
                               .arg(nativePathText(path), reasonText(EFBIG)));

        QString keptAs;
        if (WriteResult saved = replaceFile(bytes, aside, keptAs); !saved) {
            looked = false; // the view must show what the file holds now
            refresh();
            return saved;
        }
        replaceDocument(std::make_shared<const IniDocument>(std::move(next)));
        found = Found::Good;
        readAsShiftJis = false;
        seen = statFile(nativePath); // still ours: nobody else saves while we hold the lock
        looked = true;
        if (!keptAs.isEmpty())
            toTell += aside == Aside::Damaged
                          ? QStringLiteral(
                                "壊れていた設定ファイルを %1 として残し、設定を新しい %2 に保存しました。")
                                .arg(nativePathText(keptAs), nativePathText(path))
                          : QStringLiteral("Shift_JIS の設定ファイルを %1 として残し、設定を UTF-8 で %2 "
                                           "に保存しました。")
                                .arg(nativePathText(keptAs), nativePathText(path));
        return {};
    }
};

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
        return failure(QStringLiteral("設定の保存先がありません。"));
    try {
        WriteResult result = d->saveHere(changes);
        // What this write stored is seen at once, within a batch too.
        if (d->batch)
            d->batch = d->current();
        return result;
    } catch (...) {
        return failure(QStringLiteral("設定を保存できません。"));
    }
}

void Store::writeLater(std::vector<Change> changes, QObject *context,
                       std::function<void(const WriteResult &)> done)
{
    Impl *impl = d.get();
    if (!impl) {
        QMetaObject::invokeMethod(
            context, [done] { done(failure(QStringLiteral("設定の保存先がありません。"))); },
            Qt::QueuedConnection);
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
            result = failure(QStringLiteral("設定を保存できません。"));
        }
        QMetaObject::invokeMethod(
            home,
            [impl, context, done, result] {
                if (context)
                    done(result);
                --impl->outstanding;
            },
            Qt::QueuedConnection);
    });
}

void Store::lookInBackground()
{
    if (!d || d->background)
        return;
    d->lookHere();
    d->background = true;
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
