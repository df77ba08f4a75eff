// The one-clock channel: only the exact request of this user raises the clock, however it arrives;
// no client, silent, many or refused for want of descriptors, keeps later starts from being
// answered; a later start asks again when its request was dropped.
#include "desktop/singleinstance.h"

#include "fakes/environmentguard.h"
#include "fakes/limitedspace.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using desktop::SingleInstance;

namespace {

const QByteArray kRequest(SingleInstance::kRequest);
// The test binary run again as a client that sends the request and prints the answer (see main()).
constexpr const char *kSendRequest = "--send-request";

// A listening socket at `path` that is not a clock, or -1.
int listenAt(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The next connection to `listener` within ten seconds, or -1.
int acceptWithin(int listener)
{
    pollfd ready{listener, POLLIN, 0};
    return ::poll(&ready, 1, 10000) == 1 ? ::accept(listener, nullptr, nullptr) : -1;
}

// How often the event loop woke while it ran for `ms` milliseconds.
int wakesDuring(int ms)
{
    int wakes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&wakes] { ++wakes; });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return wakes;
}

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A client of the listening program in this process; waits by running the event loop.
struct Client {
    explicit Client(const QString &path)
    {
        socket.connectToServer(path);
        connected = socket.state() == QLocalSocket::ConnectedState || socket.waitForConnected(1000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // Everything the program sent until it hung up, or until `ms` ran out.
    QByteArray answerUntilClosed(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (socket.state() == QLocalSocket::ConnectedState && timer.elapsed() < ms)
            QTest::qWait(10);
        received += socket.readAll();
        return received;
    }
    bool closedByProgram() const { return socket.state() == QLocalSocket::UnconnectedState; }

    QLocalSocket socket;
    QByteArray received;
    bool connected = false;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void onlyTheExactRequestRaises_data();
    void onlyTheExactRequestRaises();
    void manyClientsDoNotWearOutTheChannel();
    void anotherUsersRequestRaisesNothing();
    void noFreeDescriptorPausesTheChannelAndLosesNoRequest();
    void exitRemovesItsOwnSocketAndNoOtherClocks();
    void droppedRequestIsAskedAgain();
    void fifoAtTheLockKeepsNoStartWaiting();
    void runtimeFolderOthersMayWriteToIsNotUsed_data();
    void runtimeFolderOthersMayWriteToIsNotUsed();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SingleInstance> m_instance;
};

void TestSingleInstance::init()
{
    m_instance.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_instance = std::make_unique<SingleInstance>(m_dir->filePath(QStringLiteral("s.socket")));
    QCOMPARE(m_instance->start(), SingleInstance::Start::First);
    QVERIFY(m_instance->isListening());
}

void TestSingleInstance::onlyTheExactRequestRaises_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces"); // written one after another, 50 ms apart
    QTest::addColumn<bool>("raises");

    QTest::newRow("the request") << QList<QByteArray>{kRequest} << true;
    QTest::newRow("the request byte by byte")
        << QList<QByteArray>{kRequest.left(1), kRequest.mid(1, 5), kRequest.mid(6)} << true;
    QTest::newRow("request with more after it") << QList<QByteArray>{kRequest + "x"} << false;
    QTest::newRow("request ending in CR LF") << QList<QByteArray>{kRequest.chopped(1) + "\r\n"} << false;
    QTest::newRow("upper case") << QList<QByteArray>{kRequest.toUpper()} << false;
    QTest::newRow("binary") << QList<QByteArray>{QByteArray("\0\xff\n", 3)} << false;
    QTest::newRow("a megabyte") << QList<QByteArray>{QByteArray(1 << 20, 'a')} << false;
}

void TestSingleInstance::onlyTheExactRequestRaises()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, raises);
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);

    Client client(m_instance->socketPath());
    QVERIFY(client.connected);
    for (const QByteArray &piece : pieces) {
        client.send(piece);
        QTest::qWait(50);
    }
    // Answered or refused at once, not left to the time limit.
    const QByteArray answer = client.answerUntilClosed(SingleInstance::kClientTimeoutMs / 2);
    QVERIFY(client.closedByProgram());
    QCOMPARE(raised.count(), raises ? 1 : 0);
    QCOMPARE(answer, raises ? QByteArray(SingleInstance::kAnswer) : QByteArray());
}

void TestSingleInstance::manyClientsDoNotWearOutTheChannel()
{
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);

    // Silent clients up to the limit are held until their time runs out; one more is dropped at once.
    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < SingleInstance::kMaxClients; ++i) {
        silent.push_back(std::make_unique<Client>(m_instance->socketPath()));
        QVERIFY(silent.back()->connected);
    }
    Client extra(m_instance->socketPath());
    extra.answerUntilClosed(500);
    QVERIFY(extra.closedByProgram());
    QVERIFY(!silent.front()->closedByProgram());

    QElapsedTimer timer;
    timer.start();
    for (auto &client : silent) {
        client->answerUntilClosed(SingleInstance::kClientTimeoutMs * 2);
        QVERIFY(client->closedByProgram());
    }
    QVERIFY2(timer.elapsed() >= SingleInstance::kClientTimeoutMs / 2,
             qPrintable(QStringLiteral("dropped after %1 ms").arg(timer.elapsed())));

    // Served and dropped clients leave no trace: far more requests than the limit are all answered.
    for (int i = 0; i < 3 * SingleInstance::kMaxClients; ++i) {
        Client client(m_instance->socketPath());
        client.send(kRequest);
        QCOMPARE(client.answerUntilClosed(1000), QByteArray(SingleInstance::kAnswer));
    }
    QCOMPARE(raised.count(), 3 * SingleInstance::kMaxClients);
}

// The socket is this user's alone; one that another user could reach (its mode changed) still
// raises nothing for them.
void TestSingleInstance::anotherUsersRequestRaisesNothing()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run a client as another user");
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);
    QVERIFY(QFile::setPermissions(m_dir->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    QCOMPARE(::chmod(QFile::encodeName(m_instance->socketPath()).constData(), 0666), 0);

    QProcess other;
    other.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                            QCoreApplication::applicationFilePath(),
                                            QString::fromLatin1(kSendRequest), m_instance->socketPath()});
    // The event loop runs meanwhile, so that this end can take the connection.
    QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 30000);
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(other.readAllStandardOutput(), QByteArray("closed:"));
    QCOMPARE(raised.count(), 0);
}

// accept() with no descriptor free leaves the connection queued: the channel rests rather than
// spin, and answers the client once descriptors are free again.
void TestSingleInstance::noFreeDescriptorPausesTheChannelAndLosesNoRequest()
{
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);
    Client client(m_instance->socketPath());
    QVERIFY(client.connected);
    // Once with descriptors free: the sanitizer build checks the types of these calls the first
    // time through a pipe, which it could not open later.
    wakesDuring(0);
    int wakes = 0;
    {
        const fakes::DescriptorsUsedUp used;
        QVERIFY(used.usedUp());
        wakes = wakesDuring(500);
    }
    // A spinning loop wakes tens of thousands of times in half a second; a resting one a few.
    QVERIFY2(wakes < 100, qPrintable(QStringLiteral("%1 wake-ups").arg(wakes)));
    client.send(kRequest);
    QCOMPARE(client.answerUntilClosed(10000), QByteArray(SingleInstance::kAnswer));
    QCOMPARE(raised.count(), 1);
}

void TestSingleInstance::exitRemovesItsOwnSocketAndNoOtherClocks()
{
    const QString path = m_instance->socketPath();
    m_instance.reset();
    QVERIFY(!QFile::exists(path));

    // A clock that started since and put its socket in the place of ours keeps it.
    m_instance = std::make_unique<SingleInstance>(path);
    QCOMPARE(m_instance->start(), SingleInstance::Start::First);
    QCOMPARE(::unlink(QFile::encodeName(path).constData()), 0);
    const int other = listenAt(path);
    QVERIFY(other >= 0);
    const ino_t theirs = inodeOf(path);
    m_instance.reset();
    QCOMPARE(inodeOf(path), theirs);
    ::close(other);
}

// A clock that is just ending drops the request unanswered; the later start asks again and is
// answered by the clock that then runs.
void TestSingleInstance::droppedRequestIsAskedAgain()
{
    const QString path = m_dir->filePath(QStringLiteral("ending.socket"));
    const int listener = listenAt(path);
    QVERIFY(listener >= 0);
    std::thread running([listener] {
        ::close(acceptWithin(listener)); // dropped
        const int answering = acceptWithin(listener);
        char request[sizeof SingleInstance::kRequest] = {};
        pollfd readable{answering, POLLIN, 0};
        if (::poll(&readable, 1, 10000) == 1 && ::read(answering, request, sizeof request - 1) > 0)
            ::send(answering, SingleInstance::kAnswer, sizeof SingleInstance::kAnswer - 1, MSG_NOSIGNAL);
        ::close(answering);
    });
    SingleInstance later(path);
    const SingleInstance::Start started = later.start();
    running.join();
    ::close(listener);
    QCOMPARE(started, SingleInstance::Start::HandedOver);
}

// QLockFile would open it, and wait for a writer that never comes.
void TestSingleInstance::fifoAtTheLockKeepsNoStartWaiting()
{
    const QString path = m_dir->filePath(QStringLiteral("fifo.socket"));
    QCOMPARE(::mkfifo(QFile::encodeName(path + QStringLiteral(".lock")).constData(), 0600), 0);
    SingleInstance first(path);
    QCOMPARE(first.start(), SingleInstance::Start::First);
    QVERIFY(first.isListening());
}

void TestSingleInstance::runtimeFolderOthersMayWriteToIsNotUsed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("used");
    QTest::newRow("0700: the user's alone") << 0700 << true;
    QTest::newRow("0770: the group may write") << 0770 << false;
    QTest::newRow("0777: anyone may write") << 0777 << false;
    QTest::newRow("1777: anyone may write (sticky)") << 01777 << false;
}

// In a runtime folder that others may write to, anyone could put a socket under our name.
void TestSingleInstance::runtimeFolderOthersMayWriteToIsNotUsed()
{
    QFETCH(int, mode);
    QFETCH(bool, used);
    QTemporaryDir runtime, temporary;
    QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(mode)), 0);
    const fakes::EnvironmentGuard guard("XDG_RUNTIME_DIR", runtime.path());
    const fakes::EnvironmentGuard fallback("TMPDIR", temporary.path()); // where Qt falls back to
    const QString path = SingleInstance::defaultSocketPath();
    QCOMPARE(path.startsWith(runtime.path() + u'/'), used);
    QVERIFY2(path.isEmpty() || path == QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                                           QStringLiteral("/somira-%1.socket").arg(::geteuid()),
             qPrintable(path));
}

namespace {

// The client run as another user: sends the request, prints "closed:" and what came back.
int sendRequest(const char *path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        std::perror("connect");
        return 1;
    }
    ::send(fd, SingleInstance::kRequest, sizeof SingleInstance::kRequest - 1, MSG_NOSIGNAL);
    std::string answer;
    char buffer[64];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    std::cout << "closed:" << answer;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kSendRequest) == 0)
        return sendRequest(argv[2]);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
