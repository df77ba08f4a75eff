// The one-clock channel: only the exact request of this user raises the clock, however it arrives;
// whatever happens to the files in the runtime folder, a later start is handed over; no client,
// silent, many or refused for want of descriptors, keeps later starts from being answered; a later
// start waits for a slow clock, asks again when its request was dropped, and tells in Japanese why it
// did not hand over.
#include "desktop/singleinstance.h"

#include "fakes/environmentguard.h"
#include "fakes/limitedspace.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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

#include <atomic>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using desktop::SingleInstance;

namespace {

const QByteArray kRequest(SingleInstance::kRequest);
// The test binary run again (see main()): as a later start that prints what came of it; as another
// user's client that sends the request and prints the answer; as another user's process that takes
// the name and answers anyone.
constexpr const char *kLaterStart = "--later-start";
constexpr const char *kSendRequest = "--send-request";
constexpr const char *kTakeName = "--take-name";

socklen_t addressOf(const QByteArray &name, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
}

// A socket listening under the abstract `name` that is not a clock, or -1.
int listenAt(const QByteArray &name)
{
    sockaddr_un address;
    const socklen_t size = addressOf(name, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), size) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A connection to the abstract `name`, or -1.
int connectTo(const QByteArray &name)
{
    sockaddr_un address;
    const socklen_t size = addressOf(name, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), size) != 0) {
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

// Reads the request from `fd` (within ten seconds); true when it came whole.
bool requestCame(int fd)
{
    QByteArray got;
    char buffer[64];
    pollfd readable{fd, POLLIN, 0};
    while (got.size() < kRequest.size() && ::poll(&readable, 1, 10000) == 1) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got == kRequest;
}

void answer(int fd)
{
    ::send(fd, SingleInstance::kAnswer, sizeof SingleInstance::kAnswer - 1, MSG_NOSIGNAL);
}

// The lock of the clock in `folder` taken by this process as a clock would, or -1.
int holdLock(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(SingleInstance(folder).lockPath()).constData(),
                          O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A runtime folder of its own in which this process holds the clock's lock and, if asked, listens
// under the clock's name, but is no clock: it answers only what a test has it answer.
struct FakeClock {
    explicit FakeClock(bool locked = true, bool listening = true)
        : name(SingleInstance::socketName(folder.path())), lock(locked ? holdLock(folder.path()) : -1),
          listener(listening ? listenAt(name) : -1)
    {}
    ~FakeClock()
    {
        ::close(listener);
        ::close(lock);
    }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    QTemporaryDir folder;
    QByteArray name;
    int lock, listener;
};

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

// A client of the listening program in this process; waits by running the event loop.
struct Client {
    explicit Client(const QByteArray &name)
    {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(QString::fromLatin1(name));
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

// A later start of the program, in a process of its own, with the runtime folder `folder`.
struct LaterStart {
    explicit LaterStart(const QString &folder, int patienceMs = SingleInstance::kPatienceMs,
                        const QStringList &asUser = {})
    {
        QStringList command =
            asUser + QStringList{QCoreApplication::applicationFilePath(), QString::fromLatin1(kLaterStart),
                                 folder, QString::number(patienceMs)};
        process.setProgram(command.takeFirst());
        process.setArguments(command);
        process.start();
    }
    // Runs the event loop (for the clock in this process to answer) until the start has ended; what
    // came of it: First, HandedOver or NoAnswer.
    QString result()
    {
        QDeadlineTimer deadline(30000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        told = QString::fromUtf8(process.readAllStandardError());
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }

    QProcess process;
    QString told; // standard error
};

// Connections of this user that say nothing, each opened again at once when the program drops it,
// for as long as this lives.
class IdleClients final {
public:
    IdleClients(const QByteArray &name, int count)
        : m_thread([this, name, count] {
              std::vector<int> fds;
              for (int i = 0; i < count; ++i)
                  fds.push_back(connectTo(name));
              m_ready = true;
              while (!m_stop) {
                  for (int &fd : fds) {
                      pollfd hungUp{fd, POLLIN, 0};
                      char byte;
                      if (fd < 0 || (::poll(&hungUp, 1, 0) == 1 && ::read(fd, &byte, 1) <= 0)) {
                          ::close(fd);
                          fd = connectTo(name);
                          ++m_reopened;
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              for (int fd : fds)
                  ::close(fd);
          })
    {}
    ~IdleClients()
    {
        m_stop = true;
        m_thread.join();
    }
    bool ready() const { return m_ready; }
    int reopened() const { return m_reopened; }

private:
    std::atomic<bool> m_ready{false}, m_stop{false};
    std::atomic<int> m_reopened{0};
    std::thread m_thread;
};

// `setpriv` arguments that run a program as nobody, or empty when this process may not.
QStringList asNobody()
{
    if (::geteuid() != 0)
        return {};
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), QStringLiteral("--")};
}

QString systemsWords(int error)
{
    return QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void onlyTheExactRequestRaises_data();
    void onlyTheExactRequestRaises();
    void laterStartIsHandedOverWhateverHappensToTheLock_data();
    void laterStartIsHandedOverWhateverHappensToTheLock();
    void silentClientsBeyondTheLimitMakeTheLongestHeldGo();
    void idleClientsKeepNoLaterStartFromBeingAnswered();
    void laterStartWaitsForASlowClock();
    void whatAStartThatDidNotHandOverTells_data();
    void whatAStartThatDidNotHandOverTells();
    void anotherUsersRequestRaisesNothing();
    void noFreeDescriptorPausesTheChannelAndLosesNoRequest();
    void exitLeavesTheLockAndTheNameToTheNextStart();
    void droppedRequestIsAskedAgain();
    void runtimeFolderOthersMayWriteToIsNotUsed_data();
    void runtimeFolderOthersMayWriteToIsNotUsed();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SingleInstance> m_instance;
};

void SingleInstanceTest::init()
{
    m_instance.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_instance = std::make_unique<SingleInstance>(m_dir->path());
    QCOMPARE(m_instance->start(), SingleInstance::Start::First);
    QVERIFY(m_instance->isListening());
}

void SingleInstanceTest::onlyTheExactRequestRaises_data()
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

void SingleInstanceTest::onlyTheExactRequestRaises()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, raises);
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);

    Client client(m_instance->socketName());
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

void SingleInstanceTest::laterStartIsHandedOverWhateverHappensToTheLock_data()
{
    QTest::addColumn<QString>("change"); // what is done at the lock's path while the clock runs
    QTest::addColumn<QString>("why");    // what the later start tells of the lock, if anything

    const QString symlink = QStringLiteral("シンボリックリンクです") + systemsWords(ELOOP);
    QTest::newRow("removed") << "rm" << QString();
    QTest::newRow("the runtime folder emptied") << "rm *" << QString();
    QTest::newRow("a regular file in its place") << "file" << QString();
    QTest::newRow("a symlink to a file in its place") << "ln file" << symlink;
    QTest::newRow("a dangling symlink in its place") << "ln nowhere" << symlink;
    QTest::newRow("a FIFO in its place")
        << "mkfifo" << QStringLiteral("ファイルではなく名前付きパイプ（FIFO）です");
    QTest::newRow("a folder in its place") << "mkdir" << QStringLiteral("ファイルではなくフォルダです");
}

// Who runs is decided by the lock and backed by the socket's name, which no file can stand for: a
// later start finds the running clock whatever became of the lock file.
void SingleInstanceTest::laterStartIsHandedOverWhateverHappensToTheLock()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);
    const QString lock = m_instance->lockPath();
    const QByteArray path = QFile::encodeName(lock);
    const QByteArray file = QFile::encodeName(m_dir->filePath(QStringLiteral("file")));
    QFile other(QString::fromLocal8Bit(file));
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("a file of the user's\n") > 0);
    other.close();

    QCOMPARE(::unlink(path.constData()), 0);
    if (change == "rm *") {
        for (const QString &name : QDir(m_dir->path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QVERIFY(QFile::remove(m_dir->filePath(name)));
        QVERIFY(QDir(m_dir->path())
                    .isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    } else if (change == "file") {
        QVERIFY(QFile::copy(QString::fromLocal8Bit(file), lock));
    } else if (change == "ln file") {
        QCOMPARE(::symlink(file.constData(), path.constData()), 0);
    } else if (change == "ln nowhere") {
        QCOMPARE(::symlink("nowhere", path.constData()), 0);
    } else if (change == "mkfifo") {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (change == "mkdir") {
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
    }

    LaterStart later(m_dir->path());
    QCOMPARE(later.result(), QStringLiteral("HandedOver"));
    QCOMPARE(raised.count(), 1);
    const QString told = why.isEmpty()
                             ? QString()
                             : QStringLiteral("ソミラ: ロックファイル %1 を使えません: %2。"
                                              "ほかの時計が起動中かは、ソケット %3 だけで確かめます。\n")
                                   .arg(lock, why, u'@' + QString::fromLatin1(m_instance->socketName()));
    QCOMPARE(later.told, told);
}

void SingleInstanceTest::silentClientsBeyondTheLimitMakeTheLongestHeldGo()
{
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);
    constexpr int kBeyond = 3;

    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < SingleInstance::kMaxClients + kBeyond; ++i) {
        silent.push_back(std::make_unique<Client>(m_instance->socketName()));
        QVERIFY(silent.back()->connected);
        QTest::qWait(5); // taken one after another, so that the order is known
    }
    // The longest-held go at once; the others are held until their time runs out.
    for (int i = 0; i < kBeyond; ++i) {
        silent[size_t(i)]->answerUntilClosed(SingleInstance::kClientTimeoutMs / 2);
        QVERIFY2(silent[size_t(i)]->closedByProgram(), qPrintable(QStringLiteral("client %1").arg(i)));
    }
    QVERIFY(!silent.back()->closedByProgram());
    for (auto &client : silent) {
        client->answerUntilClosed(SingleInstance::kClientTimeoutMs * 2);
        QVERIFY(client->closedByProgram());
    }

    // Served and dropped clients leave no trace: far more requests than the limit are all answered.
    for (int i = 0; i < 3 * SingleInstance::kMaxClients; ++i) {
        Client client(m_instance->socketName());
        client.send(kRequest);
        QCOMPARE(client.answerUntilClosed(1000), QByteArray(SingleInstance::kAnswer));
    }
    QCOMPARE(raised.count(), 3 * SingleInstance::kMaxClients);
}

// Clients that say nothing and come back as soon as they are dropped, more of them than the program
// holds at once. The later start waits less than the program holds a silent client: only a program
// that makes room for it in time answers it.
void SingleInstanceTest::idleClientsKeepNoLaterStartFromBeingAnswered()
{
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);
    const IdleClients idle(m_instance->socketName(), 2 * SingleInstance::kMaxClients);
    QTRY_VERIFY(idle.ready());
    QTRY_VERIFY(idle.reopened() > 0);

    LaterStart later(m_dir->path(), SingleInstance::kClientTimeoutMs / 2);
    QCOMPARE(later.result(), QStringLiteral("HandedOver"));
    QCOMPARE(later.told, QString());
    QCOMPARE(raised.count(), 1);
}

// A clock that answers two and a half seconds late (its window still coming up on a busy machine):
// the later start is still waiting, and is handed over.
void SingleInstanceTest::laterStartWaitsForASlowClock()
{
    const FakeClock clock;
    QVERIFY(clock.lock >= 0 && clock.listener >= 0);

    LaterStart later(clock.folder.path());
    const int client = acceptWithin(clock.listener);
    QVERIFY(client >= 0);
    QVERIFY(requestCame(client));
    QVERIFY2(!later.process.waitForFinished(2500), "the later start gave up on a slow clock");
    answer(client);
    QCOMPARE(later.result(), QStringLiteral("HandedOver"));
    ::close(client);
}

void SingleInstanceTest::whatAStartThatDidNotHandOverTells_data()
{
    QTest::addColumn<QString>("runtime"); // what the runtime folder holds
    QTest::addColumn<bool>("asNobody");   // the name taken by another user's process
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("told"); // %1: the socket's name, as ss shows it; %2: the lock

    const QString noAnswer =
        QStringLiteral("ソミラ: 時計はすでに起動していますが、0.5 秒待っても応答がないため終わります");
    QTest::newRow("no private runtime folder")
        << "none" << false << "First"
        << "ソミラ: ユーザー専用の実行時フォルダ（XDG_RUNTIME_DIR）がないため、"
           "ほかの時計が起動中かを確かめずに起動します。\n";
    QTest::newRow("the lock held, nothing listens")
        << "lock" << false << "NoAnswer"
        << noAnswer + ": そのソケットで待ち受けているプロセスがありません" + systemsWords(ECONNREFUSED) +
               "\n";
    QTest::newRow("the lock held, a listener that never answers")
        << "lock, listener" << false << "NoAnswer" << noAnswer + "。\n";
    // Without a lock the name alone decides: the start runs the clock.
    QTest::newRow("a FIFO at the lock, no clock")
        << "fifo" << false << "First"
        << "ソミラ: ロックファイル %2 を使えません: ファイルではなく名前付きパイプ（FIFO）です。"
           "ほかの時計が起動中かは、ソケット %1 だけで確かめます。\n";
    // A name of no file can be taken by anyone: the later start asks another user's process nothing.
    QTest::newRow("another user's process under the name")
        << "" << true << "First"
        << "ソミラ: ソケット %1 をほかのユーザー（UID 65534）のプロセスが使っているため、"
           "あとからの起動でこの時計を前に出せません。\n";
    QTest::newRow("the lock held, another user's process under the name")
        << "lock" << true << "NoAnswer"
        << "ソミラ: ソケット %1 にほかのユーザー（UID 65534）のプロセスが応答しました。"
           "それには頼まずに終わります。\n";
}

// Every word to the user in Japanese, with the system's own after it.
void SingleInstanceTest::whatAStartThatDidNotHandOverTells()
{
    QFETCH(QString, runtime);
    QFETCH(bool, asNobody);
    QFETCH(QString, result);
    QFETCH(QString, told);
    if (asNobody && ::asNobody().isEmpty())
        QSKIP("needs root to take the name as another user");
    const FakeClock clock(runtime.contains(QStringLiteral("lock")),
                          runtime.contains(QStringLiteral("listener")));
    const QByteArray &name = clock.name;
    const QString lock = SingleInstance(clock.folder.path()).lockPath();
    if (runtime == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    QProcess taker;
    if (asNobody) {
        taker.start(::asNobody().front(),
                    ::asNobody().mid(1) + QStringList{QCoreApplication::applicationFilePath(),
                                                      QString::fromLatin1(kTakeName),
                                                      QString::fromLatin1(name)});
        QVERIFY(taker.waitForReadyRead(10000));
        QCOMPARE(taker.readAllStandardOutput(), QByteArray("listening\n"));
    }

    LaterStart later(runtime == "none" ? QString() : clock.folder.path(), 500);
    QCOMPARE(later.result(), result);
    told.replace(QStringLiteral("%1"), u'@' + QString::fromLatin1(name)).replace(QStringLiteral("%2"), lock);
    QCOMPARE(later.told, told);
    taker.kill();
    taker.waitForFinished();
}

// Any user may connect to the socket; another user's request raises nothing.
void SingleInstanceTest::anotherUsersRequestRaisesNothing()
{
    if (asNobody().isEmpty())
        QSKIP("needs root to run a client as another user");
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);

    QProcess other;
    other.start(asNobody().front(),
                asNobody().mid(1) + QStringList{QCoreApplication::applicationFilePath(),
                                                QString::fromLatin1(kSendRequest),
                                                QString::fromLatin1(m_instance->socketName())});
    // The event loop runs meanwhile, so that this end can take the connection.
    QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 30000);
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(other.readAllStandardOutput(), QByteArray("closed:"));
    QCOMPARE(raised.count(), 0);
}

// accept() with no descriptor free leaves the connection queued: the channel rests rather than
// spin, and answers the client once descriptors are free again.
void SingleInstanceTest::noFreeDescriptorPausesTheChannelAndLosesNoRequest()
{
    QSignalSpy raised(m_instance.get(), &SingleInstance::raiseRequested);
    Client client(m_instance->socketName());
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

void SingleInstanceTest::exitLeavesTheLockAndTheNameToTheNextStart()
{
    m_instance.reset();
    m_instance = std::make_unique<SingleInstance>(m_dir->path(), 500);
    QCOMPARE(m_instance->start(), SingleInstance::Start::First);
    QVERIFY(m_instance->isListening());
}

// A clock that is just ending drops the request unanswered; the later start asks again and is
// answered by the clock that then runs.
void SingleInstanceTest::droppedRequestIsAskedAgain()
{
    const FakeClock clock;
    QVERIFY(clock.lock >= 0 && clock.listener >= 0);
    std::thread running([listener = clock.listener] {
        ::close(acceptWithin(listener)); // dropped
        const int answering = acceptWithin(listener);
        if (requestCame(answering))
            answer(answering);
        ::close(answering);
    });
    SingleInstance later(clock.folder.path());
    const SingleInstance::Start started = later.start();
    running.join();
    QCOMPARE(started, SingleInstance::Start::HandedOver);
}

void SingleInstanceTest::runtimeFolderOthersMayWriteToIsNotUsed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("used");
    QTest::newRow("0700: the user's alone") << 0700 << true;
    QTest::newRow("0770: the group may write") << 0770 << false;
    QTest::newRow("0777: anyone may write") << 0777 << false;
    QTest::newRow("1777: anyone may write (sticky)") << 01777 << false;
}

// In a runtime folder that others may write to, anyone could put a lock under our name.
void SingleInstanceTest::runtimeFolderOthersMayWriteToIsNotUsed()
{
    QFETCH(int, mode);
    QFETCH(bool, used);
    QTemporaryDir runtime, temporary;
    QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), mode_t(mode)), 0);
    const fakes::EnvironmentGuard guard("XDG_RUNTIME_DIR", runtime.path());
    const fakes::EnvironmentGuard fallback("TMPDIR", temporary.path()); // where Qt falls back to
    const QString folder = SingleInstance::defaultFolder();
    QCOMPARE(folder == runtime.path(), used);
    QVERIFY2(folder.isEmpty() || folder == QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
             qPrintable(folder));
}

namespace {

// A later start in `folder`, with a patience of `patienceMs`: prints what came of it.
int laterStart(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance later(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    switch (later.start()) {
    case SingleInstance::Start::First:
        std::cout << "First\n";
        break;
    case SingleInstance::Start::HandedOver:
        std::cout << "HandedOver\n";
        break;
    case SingleInstance::Start::NoAnswer:
        std::cout << "NoAnswer\n";
        break;
    }
    return 0;
}

// The client run as another user: sends the request, prints "closed:" and what came back.
int sendRequest(const char *name)
{
    const int fd = connectTo(name);
    if (fd < 0) {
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

// Another user's process under the name: answers whoever connects as a clock would, until killed.
int takeName(const char *name)
{
    const int listener = listenAt(name);
    if (listener < 0) {
        std::perror("listen");
        return 1;
    }
    std::cout << "listening" << std::endl;
    for (int client; (client = ::accept(listener, nullptr, nullptr)) >= 0; ::close(client))
        answer(client);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], kLaterStart) == 0)
        return laterStart(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], kSendRequest) == 0)
        return sendRequest(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], kTakeName) == 0)
        return takeName(argv[2]);
    QCoreApplication app(argc, argv);
    SingleInstanceTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
