// One clock per user: a local socket, private to the user, on which the running program takes a
// later start's request to bring its clock to the front.
#pragma once

#include "common/descriptor.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace desktop {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,      // no running instance answered: this one goes on (listening when it could)
        HandedOver, // a running instance took the request: end this process at once
        NoAnswer,   // a running instance holds the socket but did not answer: end this process
    };

    // The request a later start sends, and the running instance's answer once it has acted.
    static constexpr char kRequest[] = "somira/raise/1\n";
    static constexpr char kAnswer[] = "ok\n";
    // A connection that has not sent the request by then is dropped (milliseconds).
    static constexpr int kClientTimeoutMs = 2000;
    // Connections served at once; further ones are dropped at once.
    static constexpr int kMaxClients = 8;

    // `socketPath`: where the socket lives; by default defaultSocketPath().
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // somira-<uid>.socket in the user's runtime directory ($XDG_RUNTIME_DIR, else Qt's fallback);
    // empty when there is no private runtime directory.
    static QString defaultSocketPath();

    // Hands the request to a running instance, or becomes the one that listens. Blocks for at most
    // a few seconds; creates no window and touches no settings.
    Start start();

    bool isListening() const;
    QString socketPath() const { return m_path; }

Q_SIGNALS:
    // A later start asked for the clock window; the answer goes out once the slots have returned.
    void raiseRequested();

private:
    struct Client;
    // What came of asking the program at the socket.
    enum class Reply {
        Nobody,   // no socket, or a stale one
        Taken,    // it answered
        Dropped,  // it closed the connection unanswered (ending, or too many clients)
        NoAnswer, // unreachable, another user's, or silent until the deadline
    };

    Reply askRunning();
    bool listen();
    void acceptClients();
    void pauseAccepting();
    void readRequest(Client &client);
    void closeClient(Client &client);

    QString m_path;
    common::Descriptor m_listener; // the listening socket
    QSocketNotifier *m_incoming = nullptr;
    int m_acceptPauseMs = 0; // the last pause after accept() found no descriptor to give
    QString m_listenError;
    quint64 m_socketDevice = 0, m_socketInode = 0; // of the socket file made, to remove only ours
    int m_clients = 0;
};

} // namespace desktop
