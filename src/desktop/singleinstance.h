// One clock per user: a lock in the user's runtime folder and a local socket under a name of no file,
// on which the running program takes a later start's request to bring its clock to the front.
#pragma once

#include "posix/descriptor.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QDeadlineTimer;
class QSocketNotifier;

namespace desktop {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      // no running instance answered: this one goes on (listening when it could)
        HandedOver, // a running instance took the request: end this process at once
        NoAnswer,   // a running instance holds the lock or the name but did not answer: end this process
    };

    // The request a later start sends, and the running instance's answer once it has acted.
    static constexpr char kRequest[] = "somira/raise/1\n";
    static constexpr char kAnswer[] = "ok\n";
    // A connection that has not sent the request by then is dropped (milliseconds).
    static constexpr int kClientTimeoutMs = 2000;
    // Connections held at once; a further one makes the longest-held go, so none waits on them.
    static constexpr int kMaxClients = 16;
    // A clock that has just started answers once its window is up, seconds later on a busy machine:
    // a later start waits that long for it rather than giving up on a clock that is only slow (ms).
    static constexpr int kPatienceMs = 10000;

    // `folder`: the user's private runtime folder, where the lock lives; by default defaultFolder().
    // `patienceMs`: how long a later start waits for the running clock (tests shorten it).
    explicit SingleInstance(QString folder = defaultFolder(), int patienceMs = kPatienceMs,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR, else Qt's fallback); empty when there is none
    // that is this user's alone.
    static QString defaultFolder();
    // The name of the socket (an abstract address: no file), for a folder: the same for every start
    // of this user that uses that folder, whatever its spelling.
    static QByteArray socketName(const QString &folder);

    // Hands the request to a running instance, or becomes the one that listens. Blocks for at most
    // the patience; creates no window and touches no settings.
    Start start();

    bool isListening() const;
    QString lockPath() const;
    QByteArray socketName() const { return m_name; }

Q_SIGNALS:
    // A later start asked for the clock window; the answer goes out once the slots have returned.
    void raiseRequested();

private:
    struct Client;
    // What came of asking the program at the socket.
    enum class Reply {
        Nobody,    // nothing listens under the name (yet, or any more); the reason in m_lastError
        Taken,     // it answered
        Dropped,   // it closed the connection unanswered (ending)
        OtherUser, // another user's process listens under the name; its uid in m_otherUid
        Silent,    // connected, but no answer before the deadline
    };

    void openLock();
    bool takeLock();
    Reply askRunning(const QDeadlineTimer &deadline);
    bool listen();
    void acceptClients();
    void pauseAccepting();
    void readRequest(Client &client);
    void closeClient(Client &client);

    QString m_folder;
    QByteArray m_name;
    int m_patienceMs;
    posix::Descriptor m_lock;     // held (flock) for the life of the clock
    posix::Descriptor m_listener; // the listening socket
    QSocketNotifier *m_incoming = nullptr;
    int m_acceptPauseMs = 0; // the last pause after accept() found no descriptor to give
    int m_lastError = 0;     // errno of the last connection that failed
    uint m_otherUid = 0;
    QList<Client *> m_clients; // the longest-held first
};

} // namespace desktop
