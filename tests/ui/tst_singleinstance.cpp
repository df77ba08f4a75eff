// The running program's end of the one-clock channel: only the exact request raises the clock,
// however it arrives, and no client, silent or many, keeps later starts from being answered.
#include "ui/singleinstance.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using ui::SingleInstance;

namespace {

const QByteArray kRequest(SingleInstance::kRequest);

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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
