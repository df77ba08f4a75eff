// One clock per user: the local socket on which a later start asks the running program for its clock.
#include "desktop/singleinstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace desktop {

namespace {

// Connecting to a live local socket takes microseconds; the running program answers from its event
// loop; another start holds the lock only while it decides (all milliseconds).
constexpr int kConnectMs = 1000;
// A clock that has just started answers once its window is up, seconds later on a busy machine: a
// later start waits for it rather than giving up on a clock that is only slow.
constexpr int kAnswerMs = 10000;
constexpr int kLockMs = 3000;
// Asking again after a dropped request: a program that is ending is gone within milliseconds, and
// clients beyond the limit wait no longer than the ones before them (milliseconds).
constexpr int kAttempts = 10;
constexpr int kRetryMs = 250;
// accept() without a descriptor to give (EMFILE, ENFILE) leaves the connection queued, and the
// notifier fires again at once: it rests, longer each time, until one is free (milliseconds).
constexpr int kFirstAcceptPauseMs = 50;
constexpr int kLongestAcceptPauseMs = 1000;

using common::Descriptor;

QByteArray request()
{
    return QByteArray(SingleInstance::kRequest);
}

// Whether the other end of a connected local socket runs as this user.
bool peerIsThisUser(int descriptor)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::geteuid();
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The address of the socket file `path`; false when the path is too long for one.
bool addressOf(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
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

// A socket connected to the socket file `path` (without blocking for the exchange that follows),
// or -1 with the reason in `error`.
int connectTo(const QByteArray &path, int timeoutMs, int &error)
{
    sockaddr_un address;
    if (!addressOf(path, address)) {
        error = ENAMETOOLONG;
        return -1;
    }
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) {
        error = errno;
        return -1;
    }
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd.release();
        if (errno == EINTR)
            continue;
        // A listener whose queue is full: it takes connections again in a moment.
        if (errno != EAGAIN || deadline.hasExpired()) {
            error = errno == EAGAIN ? ETIMEDOUT : errno;
            return -1;
        }
        QThread::msleep(10);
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

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{}

SingleInstance::~SingleInstance()
{
    // The connections close with their objects, children of this one.
    if (!m_listener.valid())
        return;
    delete m_incoming;
    m_listener.reset();
    // The socket file, unless another clock has put its own in its place since.
    const QByteArray path = QFile::encodeName(m_path);
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0 && quint64(info.st_dev) == m_socketDevice &&
        quint64(info.st_ino) == m_socketInode)
        ::unlink(path.constData());
}

QString SingleInstance::defaultSocketPath()
{
    // Qt only warns about a runtime directory with wrong owner or mode: one that another user may
    // write to could hold anyone's socket under our name, so it is not used.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    struct stat info {};
    if (dir.isEmpty() || ::stat(QFile::encodeName(dir).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return dir + QStringLiteral("/somira-%1.socket").arg(::geteuid());
}

bool SingleInstance::isListening() const
{
    return m_listener.valid();
}

SingleInstance::Start SingleInstance::start()
{
    if (m_path.isEmpty()) {
        qWarning("ソミラ: no private runtime directory; not checking for a clock already running");
        return Start::First;
    }
    // Two starts at once: the lock makes one decide (ask, or clear a stale socket and listen) before
    // the other looks, so the later one finds the listener and becomes its client.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // a lock is stale only when its process is gone
    // QLockFile opens what is there: a FIFO would keep this start waiting for a writer forever.
    struct stat info {};
    if (::stat(QFile::encodeName(lock.fileName()).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        qWarning("ソミラ: %s はファイルではない（FIFO やフォルダなど）ため使えません。"
                 "ほかの時計が起動中かを確かめないまま起動します",
                 qUtf8Printable(lock.fileName()));
    else if (!lock.tryLock(kLockMs))
        qWarning("ソミラ: could not take %s; going on without it", qPrintable(lock.fileName()));

    // A program that is just ending drops the connection unanswered; once it is gone, this one runs.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kRetryMs);
        switch (askRunning()) {
        case Reply::Nobody:
            if (!listen())
                qWarning("ソミラ: a later start will not find this clock: %s", qPrintable(m_listenError));
            return Start::First;
        case Reply::Taken:
            return Start::HandedOver;
        case Reply::Dropped:
            continue;
        case Reply::NoAnswer:
            return Start::NoAnswer;
        }
    }
    qWarning("ソミラ: the running clock keeps dropping the request");
    return Start::NoAnswer;
}

SingleInstance::Reply SingleInstance::askRunning()
{
    int error = 0;
    const Descriptor socket(connectTo(QFile::encodeName(m_path), kConnectMs, error));
    if (socket.get() < 0) {
        // No socket, or one left by a program that ended without removing it: nobody runs.
        if (error == ENOENT || error == ECONNREFUSED)
            return Reply::Nobody;
        qWarning("ソミラ: a clock seems to run, but %s cannot be reached: %s", qPrintable(m_path),
                 qPrintable(errorText(error)));
        return Reply::NoAnswer;
    }
    if (!peerIsThisUser(socket.get())) {
        qWarning("ソミラ: %s belongs to another user", qPrintable(m_path));
        return Reply::NoAnswer;
    }
    const QDeadlineTimer deadline(kAnswerMs);
    Transfer transfer = sendAll(socket.get(), request(), deadline);
    const QByteArray expected(kAnswer);
    QByteArray answer;
    while (transfer == Transfer::Done && answer.size() < expected.size())
        transfer = receive(socket.get(), answer, expected.size() - answer.size(), deadline);
    if (answer == expected)
        return Reply::Taken;
    if (transfer == Transfer::Closed)
        return Reply::Dropped;
    qWarning("ソミラ: a clock runs already but did not answer");
    return Reply::NoAnswer;
}

bool SingleInstance::listen()
{
    const QByteArray path = QFile::encodeName(m_path);
    sockaddr_un address;
    if (!addressOf(path, address)) {
        m_listenError = errorText(ENAMETOOLONG);
        return false;
    }
    // Only a clock that just failed to answer could have left a file there: it is stale.
    ::unlink(path.constData());
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        m_listenError = errorText(errno);
        return false;
    }
    // This user's alone, before anyone can connect: nobody can while it does not listen yet.
    struct stat info {};
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(path.constData(), &info) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0) {
        m_listenError = errorText(errno);
        ::unlink(path.constData());
        return false;
    }
    m_socketDevice = quint64(info.st_dev);
    m_socketInode = quint64(info.st_ino);
    m_listener = std::move(fd);
    m_incoming = new QSocketNotifier(m_listener.get(), QSocketNotifier::Read, this);
    connect(m_incoming, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return true;
}

void SingleInstance::acceptClients()
{
    for (;;) {
        Descriptor fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pauseAccepting();
            return; // none waiting
        }
        m_acceptPauseMs = 0;
        if (m_clients >= kMaxClients || !peerIsThisUser(fd.get()))
            continue; // dropped: closed with `fd`
        ++m_clients;
        auto *client = new Client(std::move(fd), this);
        connect(client, &QObject::destroyed, this, [this] { --m_clients; });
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
    client.deleteLater();
}

} // namespace desktop
