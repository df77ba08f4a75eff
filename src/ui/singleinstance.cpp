// One clock per user: the local socket on which a later start asks the running program for its clock.
#include "ui/singleinstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace ui {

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

QByteArray request()
{
    return QByteArray(SingleInstance::kRequest);
}

// Whether the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           cred.uid == ::geteuid();
}

} // namespace

// What the program has read so far from one connection.
struct SingleInstance::Client {
    QByteArray received;
    bool answered = false;
};

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{}

SingleInstance::~SingleInstance()
{
    delete m_server; // closes the connections and removes the socket file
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
    return m_server && m_server->isListening();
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
    if (!lock.tryLock(kLockMs))
        qWarning("ソミラ: could not take %s; going on without it", qPrintable(lock.fileName()));

    // A program that is just ending drops the connection unanswered; once it is gone, this one runs.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kRetryMs);
        switch (askRunning()) {
        case Reply::Nobody:
            if (!listen())
                qWarning("ソミラ: a later start will not find this clock: %s",
                         qPrintable(m_server->errorString()));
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
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectMs)) {
        // No socket, or one left by a program that ended without removing it: nobody runs.
        const QLocalSocket::LocalSocketError error = socket.error();
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            return Reply::Nobody;
        qWarning("ソミラ: a clock seems to run, but %s cannot be reached: %s", qPrintable(m_path),
                 qPrintable(socket.errorString()));
        return Reply::NoAnswer;
    }
    if (!peerIsThisUser(socket.socketDescriptor())) {
        qWarning("ソミラ: %s belongs to another user", qPrintable(m_path));
        return Reply::NoAnswer;
    }
    socket.write(request());
    const QByteArray expected(kAnswer);
    QByteArray answer;
    const QDeadlineTimer deadline(kAnswerMs);
    while (answer.size() < expected.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.read(expected.size() - answer.size());
    }
    if (answer == expected)
        return Reply::Taken;
    if (socket.state() != QLocalSocket::ConnectedState)
        return Reply::Dropped;
    qWarning("ソミラ: a clock runs already but did not answer");
    return Reply::NoAnswer;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only a clock that just failed to answer could have left a file there: it is stale.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptClients);
    return true;
}

void SingleInstance::acceptClients()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_clients >= kMaxClients || !peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        connect(socket, &QObject::destroyed, this, [this] { --m_clients; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

        auto client = std::make_shared<Client>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, client] { readRequest(socket, *client); });
        // A client that stays silent or stops half-way is dropped; what it sent before the limit
        // still counts, even when the program was too busy to read it in time.
        QTimer::singleShot(kClientTimeoutMs, socket, [socket, client] {
            QPointer<QLocalSocket> alive(socket);
            if (!client->answered && socket->bytesAvailable() == 0)
                socket->waitForReadyRead(0);
            if (alive)
                socket->abort();
        });
    }
}

void SingleInstance::readRequest(QLocalSocket *socket, Client &client)
{
    const QByteArray expected = request();
    if (client.answered) {
        socket->readAll(); // whatever follows the request is ignored
        return;
    }
    // One byte beyond the request is enough to tell it is something else.
    client.received += socket->read(expected.size() + 1 - client.received.size());
    if (!expected.startsWith(client.received)) {
        socket->abort();
        return;
    }
    if (client.received.size() < expected.size())
        return; // the rest is still on its way
    client.answered = true;
    QPointer<QLocalSocket> alive(socket);
    emit raiseRequested();
    if (!alive)
        return;
    socket->write(kAnswer);
    socket->flush(); // three bytes: the connection closes at once, not after the next event
    socket->disconnectFromServer();
}

} // namespace ui
