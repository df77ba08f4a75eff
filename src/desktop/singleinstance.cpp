// One clock per user: the lock that decides who runs, and the socket on which a later start asks the
// running program for its clock.
#include "desktop/singleinstance.h"

#include "posix/reasons.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace desktop {

namespace {

// The pause before asking again while the lock's holder is not listening yet, or is ending: each
// takes milliseconds (ms).
constexpr int kRetryMs = 100;
// accept() without a descriptor to give (EMFILE, ENFILE) leaves the connection queued, and the
// notifier fires again at once: it rests, longer each time, until one is free (milliseconds).
constexpr int kFirstAcceptPauseMs = 50;
constexpr int kLongestAcceptPauseMs = 1000;

using posix::Descriptor;

// What a start tells on standard error, after "ソミラ: ", with their arguments in order: every
// sentence in one table.
constexpr char16_t kNoPrivateFolder[] = u"ユーザー専用の実行時フォルダ（XDG_RUNTIME_DIR）がないため、"
                                        u"ほかの時計が起動中かを確かめずに起動します。";
// lock, why, socket
constexpr char16_t kLockUnusable[] =
    u"ロックファイル %1 を使えません: %2。ほかの時計が起動中かは、ソケット %3 だけで確かめます。";
// socket, reason
constexpr char16_t kCannotListen[] =
    u"ソケット %1 で待ち受けられないため、あとからの起動でこの時計を前に出せません: %2";
// socket, uid
constexpr char16_t kNameTaken[] = u"ソケット %1 をほかのユーザー（UID %2）のプロセスが使っているため、"
                                  u"あとからの起動でこの時計を前に出せません。";
// socket, uid
constexpr char16_t kOtherUsersAnswer[] =
    u"ソケット %1 にほかのユーザー（UID %2）のプロセスが応答しました。それには頼まずに終わります。";
// seconds, then kReasonTail and the reason, or kNoReasonTail
constexpr char16_t kNoAnswer[] = u"時計はすでに起動していますが、%1 秒待っても応答がないため終わります%2";
constexpr char16_t kReasonTail[] = u": ";
constexpr char16_t kNoReasonTail[] = u"。";
// What is at the lock when it is no file of this user's.
constexpr char16_t kNotAFile[] = u"ファイルではなく%1です";                       // kind
constexpr char16_t kOtherUsersFile[] = u"ほかのユーザー（UID %1）のファイルです"; // uid

QByteArray request()
{
    return QByteArray(SingleInstance::kRequest);
}

QString text(const char16_t *sentence)
{
    return QString::fromUtf16(sentence);
}

void tell(const QString &sentence)
{
    qWarning("ソミラ: %s", qUtf8Printable(sentence));
}

// An abstract name as `ss -x` and /proc/net/unix show it.
QString shown(const QByteArray &name)
{
    return u'@' + QString::fromLatin1(name);
}

constexpr posix::ErrorReason kErrorReasons[] = {
    {ENOENT, u"ありません"},
    {EACCES, u"アクセスする権限がありません"},
    {EPERM, u"アクセスする権限がありません"},
    {EROFS, u"読み取り専用の場所です"},
    {ENOSPC, u"空きが足りません"},
    {EDQUOT, u"空きが足りません"},
    {ENOTDIR, u"途中にフォルダではないファイルがあります"},
    {EMFILE, u"開いているファイルが多すぎます"},
    {ENFILE, u"開いているファイルが多すぎます"},
    {ENOMEM, u"メモリが足りません"},
    {ENOBUFS, u"メモリが足りません"},
    {ECONNREFUSED, u"そのソケットで待ち受けているプロセスがありません"},
    {EAGAIN, u"待ち受けているプロセスが接続を受け取りません"},
    {EADDRINUSE, u"ほかのプロセスが使っています"},
    {ENAMETOOLONG, u"名前が長すぎます"},
    {ELOOP, u"シンボリックリンクです"}, // the lock is opened without following one
};

// The reason for `error` (an errno) in the user's words, with the system's own text after it.
QString reasonOf(int error)
{
    return posix::reasonOf(error, kErrorReasons);
}

// The uid at the other end of a connected local socket, or -1.
qint64 peerUid(int descriptor)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 ? qint64(cred.uid) : -1;
}

// The abstract address `name`: a leading NUL, then the name, its length counted exactly.
socklen_t addressOf(const QByteArray &name, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const size_t size = std::min(size_t(name.size()), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.constData(), size);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

// Waits until `fd` is ready for `events` (or hung up), or the deadline passed.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd ready{fd, events, 0};
        const int n = ::poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

enum class Transfer { Done, Closed, TimedOut };

Transfer sendAll(int fd, QByteArrayView bytes, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return Transfer::Closed;
        if (!waitFor(fd, POLLOUT, deadline))
            return Transfer::TimedOut;
    }
    return Transfer::Done;
}

// Reads what comes, up to `wanted` bytes, into `into`.
Transfer receive(int fd, QByteArray &into, qsizetype wanted, const QDeadlineTimer &deadline)
{
    for (;;) {
        char buffer[64];
        const ssize_t n =
            ::recv(fd, buffer, size_t(std::min<qsizetype>(wanted, qsizetype(sizeof buffer))), 0);
        if (n > 0) {
            into.append(buffer, n);
            return Transfer::Done;
        }
        if (n == 0)
            return Transfer::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Transfer::Closed;
        if (!waitFor(fd, POLLIN, deadline))
            return Transfer::TimedOut;
    }
}

} // namespace

// One connection to the listening program, and what it has sent so far.
struct SingleInstance::Client final : QObject {
    Client(Descriptor descriptor, SingleInstance *owner)
        : QObject(owner), fd(std::move(descriptor)), readable(fd.get(), QSocketNotifier::Read, this)
    {}
    Descriptor fd; // closed after the notifier on it is gone
    QSocketNotifier readable;
    QByteArray received;
    bool answered = false;
};

SingleInstance::SingleInstance(QString folder, int patienceMs, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_name(socketName(m_folder)), m_patienceMs(patienceMs)
{}

SingleInstance::~SingleInstance()
{
    // The connections close with their objects, children of this one; the name goes before the
    // lock, so that a start that takes the lock finds the name free.
    m_clients.clear();
    delete m_incoming;
    m_listener.reset();
    m_lock.reset();
}

QString SingleInstance::defaultFolder()
{
    // Qt only warns about a runtime directory with wrong owner or mode: one that another user may
    // write to could hold anyone's lock under our name, so it is not used.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    struct stat info {};
    if (dir.isEmpty() || ::stat(QFile::encodeName(dir).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return dir;
}

QByteArray SingleInstance::socketName(const QString &folder)
{
    // A name of no file: nothing put in or taken from the folder can stand in for it, and it is gone
    // with the process that listens under it. The folder's real path makes it one per runtime folder.
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(folder);
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256);
    return "somira-" + QByteArray::number(::geteuid()) + '-' + hash.toHex().left(32);
}

QString SingleInstance::lockPath() const
{
    return m_folder + QStringLiteral("/somira-%1.lock").arg(::geteuid());
}

bool SingleInstance::isListening() const
{
    return m_listener.valid();
}

SingleInstance::Start SingleInstance::start()
{
    if (m_folder.isEmpty()) {
        tell(text(kNoPrivateFolder));
        return Start::First;
    }
    openLock();
    const QDeadlineTimer deadline(m_patienceMs);
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 0, kRetryMs)));
        // The lock's holder runs; a lock lost (removed, replaced) is backed by the name, which only
        // one process holds at a time; without a usable lock, the name alone decides.
        const bool ours = !m_lock.valid() || takeLock();
        if (ours && listen())
            return Start::First;
        if (ours && m_lastError != EADDRINUSE) {
            tell(text(kCannotListen).arg(shown(m_name), reasonOf(m_lastError)));
            return Start::First;
        }
        switch (askRunning(deadline)) {
        case Reply::Taken:
            return Start::HandedOver;
        case Reply::OtherUser:
            // Another user's process took the name: it is asked for nothing, and the lock still keeps
            // this user to one clock.
            if (ours) {
                tell(text(kNameTaken).arg(shown(m_name)).arg(m_otherUid));
                return Start::First;
            }
            tell(text(kOtherUsersAnswer).arg(shown(m_name)).arg(m_otherUid));
            return Start::NoAnswer;
        case Reply::Nobody:
        case Reply::Dropped:
        case Reply::Silent:
            break;
        }
        if (deadline.hasExpired()) {
            const QString tail =
                m_lastError != 0 ? text(kReasonTail) + reasonOf(m_lastError) : text(kNoReasonTail);
            tell(text(kNoAnswer).arg(QString::number(m_patienceMs / 1000.0), tail));
            return Start::NoAnswer;
        }
    }
}

void SingleInstance::openLock()
{
    // Opened without following a link, without blocking on a FIFO and without becoming a terminal's;
    // only a regular file of this user's is used.
    const QByteArray path = QFile::encodeName(lockPath());
    Descriptor fd(::open(path.constData(),
                         O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                         S_IRUSR | S_IWUSR));
    QString why;
    struct stat info {};
    if (!fd.valid() && errno == EISDIR)
        why = text(kNotAFile).arg(posix::kindOf(S_IFDIR));
    else if (!fd.valid())
        why = reasonOf(errno);
    else if (::fstat(fd.get(), &info) != 0)
        why = reasonOf(errno);
    else if (!S_ISREG(info.st_mode))
        why = text(kNotAFile).arg(posix::kindOf(info.st_mode));
    else if (info.st_uid != ::geteuid())
        why = text(kOtherUsersFile).arg(info.st_uid);
    if (why.isEmpty()) {
        m_lock = std::move(fd);
        return;
    }
    tell(text(kLockUnusable).arg(lockPath(), why, shown(m_name)));
}

bool SingleInstance::takeLock()
{
    for (;;) {
        if (::flock(m_lock.get(), LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

SingleInstance::Reply SingleInstance::askRunning(const QDeadlineTimer &deadline)
{
    m_lastError = 0;
    sockaddr_un address;
    const socklen_t size = addressOf(m_name, address);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) {
        m_lastError = errno;
        return Reply::Nobody;
    }
    while (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), size) != 0) {
        if (errno == EINTR)
            continue;
        // Nobody under the name, or a listener whose queue is full (EAGAIN): asked again.
        m_lastError = errno;
        return Reply::Nobody;
    }
    const qint64 uid = peerUid(socket.get());
    if (uid != qint64(::geteuid())) {
        m_otherUid = uint(uid);
        return Reply::OtherUser;
    }
    Transfer transfer = sendAll(socket.get(), request(), deadline);
    const QByteArray expected(kAnswer);
    QByteArray answer;
    while (transfer == Transfer::Done && answer.size() < expected.size())
        transfer = receive(socket.get(), answer, expected.size() - answer.size(), deadline);
    if (answer == expected)
        return Reply::Taken;
    return transfer == Transfer::Closed ? Reply::Dropped : Reply::Silent;
}

bool SingleInstance::listen()
{
    sockaddr_un address;
    const socklen_t size = addressOf(m_name, address);
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid() || ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), size) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0) {
        m_lastError = errno;
        return false;
    }
    m_listener = std::move(fd);
    m_incoming = new QSocketNotifier(m_listener.get(), QSocketNotifier::Read, this);
    connect(m_incoming, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return true;
}

void SingleInstance::acceptClients()
{
    // A batch at a time: connections that keep coming cannot hold the event loop.
    for (int batch = 0; batch < kMaxClients; ++batch) {
        Descriptor fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pauseAccepting();
            return; // none waiting
        }
        m_acceptPauseMs = 0;
        // Any user may connect to a name of no file: only this user's requests are read.
        if (peerUid(fd.get()) != qint64(::geteuid()))
            continue; // dropped: closed with `fd`
        // Connections that say nothing keep no later one waiting: the longest-held goes, its request
        // still answered when it has sent it.
        if (m_clients.size() >= kMaxClients) {
            QPointer<Client> oldest(m_clients.front());
            readRequest(*oldest);
            if (oldest && oldest->fd.valid())
                closeClient(*oldest);
        }
        auto *client = new Client(std::move(fd), this);
        m_clients.append(client);
        connect(&client->readable, &QSocketNotifier::activated, client,
                [this, client] { readRequest(*client); });
        // A client that stays silent or stops half-way is dropped; what it sent before the limit
        // still counts, even when the program was too busy to read it in time.
        QTimer::singleShot(kClientTimeoutMs, client, [this, client] {
            QPointer<Client> alive(client);
            if (!client->answered && client->fd.valid())
                readRequest(*client);
            if (alive && client->fd.valid())
                closeClient(*client);
        });
    }
}

void SingleInstance::pauseAccepting()
{
    m_incoming->setEnabled(false);
    m_acceptPauseMs = std::clamp(m_acceptPauseMs * 2, kFirstAcceptPauseMs, kLongestAcceptPauseMs);
    QTimer::singleShot(m_acceptPauseMs, m_incoming, [notifier = m_incoming] { notifier->setEnabled(true); });
}

void SingleInstance::readRequest(Client &client)
{
    const QByteArray expected = request();
    for (;;) {
        char buffer[256];
        const ssize_t n = ::recv(client.fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest is still on its way
        if (n <= 0)
            return closeClient(client); // hung up
        if (client.answered)
            continue; // whatever follows the request is ignored
        // A byte beyond the request, or one that differs, tells it is something else.
        client.received.append(buffer, n);
        if (client.received.size() > expected.size() || !expected.startsWith(client.received))
            return closeClient(client);
        if (client.received.size() < expected.size())
            continue;
        client.answered = true;
        QPointer<Client> alive(&client);
        emit raiseRequested();
        if (!alive)
            return;
        // Three bytes: the connection closes at once, not after the next event.
        ::send(client.fd.get(), kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
        return closeClient(client);
    }
}

void SingleInstance::closeClient(Client &client)
{
    client.readable.setEnabled(false);
    client.fd.reset();
    m_clients.removeOne(&client);
    client.deleteLater();
}

} // namespace desktop
